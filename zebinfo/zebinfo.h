// ZEBINFO: the launcher library for the Zebnet Online client. Hosts, in C or C++, include
// this header (installed as <zebinfo/zebinfo.h>) and call the operations under their
// exported names, or bind them by name or ordinal through GetProcAddress. Every operation answers
// with a ZEBRESULT: 0 is success (and "yes" for the queries); the text for a code c is string 1000
// + c of the library's resources.
#pragma once

#define ZEBINFO_CAPTION_ID 100  // string id of the caption "Zebnet Online"
#define ZEBINFO_MESSAGE_BASE 1000

// Export ordinals, as the module definition gives them.
#define ZEBINFO_ORD_WEP 1
#define ZEBINFO_ORD_ZEBISRUNNING 2
#define ZEBINFO_ORD_LIBMAIN 3
#define ZEBINFO_ORD_ZEBISINSTALLED 4
#define ZEBINFO_ORD_ZEBDBEXTRACT 5
#define ZEBINFO_ORD_ZEBINSTALL 6
#define ZEBINFO_ORD_ZEBISINSTALLEDANDREGISTERED 7
#define ZEBINFO_ORD_EXPORTEDSTUB 8
#define ZEBINFO_ORD_ZEBISREGISTERED 9
#define ZEBINFO_ORD_ZEBGOTO 10
#define ZEBINFO_ORD_ZEBISONLINE 11
#define ZEBINFO_ORD_ZEBLAUNCH 12

#ifndef RC_INVOKED

#include <stdint.h>

// Plain C, for C and C++ hosts alike: on Windows the system's own declarations of the basic
// types, elsewhere winhost's.
#ifdef _WIN32
#include <windows.h>
#else
#include <win/windef.h>
#endif

typedef int16_t ZEBRESULT;

// Only the twelve exports leave the shared library (on Windows the module definition
// names them).
#if defined(__GNUC__) && !defined(_WIN32)
#define ZEBEXPORT __attribute__((visibility("default")))
#else
#define ZEBEXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZEBEXPORT int16_t WINAPI WEP(int16_t nParam);
ZEBEXPORT ZEBRESULT WINAPI ZEBISRUNNING(void);
ZEBEXPORT int16_t WINAPI LIBMAIN(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize,
                                 LPSTR lpszCmdLine);
// 1 when a client directory was found below the recorded one (or below "c:\"), else 0.
ZEBEXPORT int16_t WINAPI ZEBISINSTALLED(void);
// lpszZIVUPath needs room for 13 more characters than it holds; lpszMPM, lpszPhone and
// lpszNetwork need 256 bytes each.
ZEBEXPORT ZEBRESULT WINAPI ZEBDBEXTRACT(LPSTR lpszZIVUPath, LPSTR lpszMPM, LPWORD lpwComPort,
                                        LPWORD lpwSpeed, LPSTR lpszPhone, LPSTR lpszNetwork);
ZEBEXPORT ZEBRESULT WINAPI ZEBINSTALL(LPCSTR lpszPath);
ZEBEXPORT ZEBRESULT WINAPI ZEBISINSTALLEDANDREGISTERED(void);
ZEBEXPORT int16_t WINAPI ___EXPORTEDSTUB(void);
ZEBEXPORT ZEBRESULT WINAPI ZEBISREGISTERED(LPCSTR lpszFileSpec);
ZEBEXPORT ZEBRESULT WINAPI ZEBGOTO(int16_t fAutoSignon, LPCSTR lpScreenName, LPCSTR lpPassword,
                                   LPCSTR lpSetupPath, LPCSTR lpKeyword, LPCSTR lpURL);
ZEBEXPORT ZEBRESULT WINAPI ZEBISONLINE(void);
// The client is started from the directory WIN.INI records (in quotes when it holds a
// blank, so that no program named by the text before the blank starts instead).
ZEBEXPORT ZEBRESULT WINAPI ZEBLAUNCH(LPCSTR lpszPath, int16_t fSignOn, LPCSTR lpszScreenName,
                                     LPCSTR lpszPassword, LPCSTR lpszKeyword, LPCSTR lpszURL);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // RC_INVOKED
