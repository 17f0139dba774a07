// ZEBINFO inside: the functions under their own names, the routines the parts share, and
// the module state. Nothing else lasts from one call to the next.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "zebinfo.h"

#define ZEB_PATH 125  // paths and command lines

#define ZEB_SECTION "ZIVU"
#define ZEB_KEY "AppPath"
#define ZEB_DATABASE "\\idb\\main.idx"
#define ZEB_PROGRAM "ZIVU.EXE"

// Result codes.
#define ZEB_OK 0
#define ZEB_NO 1
#define ZEB_DAMAGED 2
#define ZEB_MISSING 3
#define ZEB_NO_MEMORY 4
#define ZEB_NOT_FOUND 7
#define ZEB_CANCELLED 8
#define ZEB_BOTH_DESTINATIONS 12
#define ZEB_NO_URL_SUPPORT 13
#define ZEB_TOO_LONG 14
#define ZEB_SETUP_NOT_AWAITED 128

// The install question and the disk-space message, under 1000 + these.
#define ZEB_ASK_INSTALL 128
#define ZEB_NO_DISK_SPACE 130

// Module state (zebinfo.cpp, client_location.cpp).
extern HINSTANCE hAppInst;
extern char szMostRecentPath[ZEB_PATH];
extern DWORD dwMostRecentTime;

// Part of the library frame (zebinfo.cpp).
int16_t WINAPI LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize, LPSTR lpszCmdLine);
int16_t AskUser(WORD questionResource);
void LaunchError(ZEBRESULT result);
ZEBRESULT InstallResult(UINT uStarted);
ZEBRESULT LaunchResult(UINT uStarted);
// Reads "AppPath" with the reader's default; FALSE when the value fills the whole buffer,
// which may mean it was cut.
BOOL ReadAppPath(LPCSTR lpszDefault, LPSTR lpszDir);
// The database path of a client directory; FALSE when it does not fit ZEB_PATH characters.
BOOL MakeDatabasePath(LPCSTR lpszDir, LPSTR lpszDatabase);

// Client database (client_database.cpp).
DWORD EndianWiz(const BYTE* lpBuf, WORD wLen);
ZEBRESULT ZEBIsRegistered(LPCSTR lpszFileSpec);
ZEBRESULT CheckZEBVer(LPCSTR lpszFileSpec);
ZEBRESULT ZEBDBExtract(LPSTR lpszZIVUPath, LPSTR lpszMPM, LPWORD lpwComPort, LPWORD lpwSpeed,
                       LPSTR lpszPhone, LPSTR lpszNetwork);

// Client location and installation (client_location.cpp).
int16_t FindZEB(LPSTR lpszFoundPath);
int16_t FindZEBRelative(LPCSTR lpszPath);
int16_t CheckForZEB(LPCSTR lpszPath);
DWORD GetFileTimeStamp(LPCSTR lpszFileSpec);
int16_t PromptForPath(LPSTR lpszFoundPath);
int16_t ZEBIsInstalled(void);
ZEBRESULT ZEBIsInstalledAndRegistered(void);
ZEBRESULT ZEBInstall(LPCSTR lpszPath);
ZEBRESULT TryToInstall(LPCSTR lpSetupPath);
int16_t IsDiskSpaceAvail(int32_t lSpaceNeeded);
int32_t GetFreeDiskSpace(char cDrive);
int16_t WatchSetup(void);
int16_t SetupIsRunning(void);

// Client launch and navigation (client_launch.cpp).
void CompressName(LPSTR lpszDest, LPCSTR lpszSource);
void HackURL(LPSTR lpszDest, LPCSTR lpszSource);
ZEBRESULT ZEBLaunch(LPCSTR lpszPath, int16_t fSignOn, LPCSTR lpszScreenName, LPCSTR lpszPassword,
                    LPCSTR lpszKeyword, LPCSTR lpszURL);
ZEBRESULT ZEBGoTo(int16_t fAutoSignon, LPCSTR lpScreenName, LPCSTR lpPassword, LPCSTR lpSetupPath,
                  LPCSTR lpKeyword, LPCSTR lpURL);
ZEBRESULT ZEBIsRunning(void);
ZEBRESULT ZEBIsOnline(void);
