// ZEBINFO, finding the client and installing it. The client directory is recorded in
// WIN.INI ("ZIVU", "AppPath"); when it is not, drive C is searched depth first for ZIVU.EXE
// and the directory whose database was written last wins; failing that the user is asked.
// The install offer asks, checks for room, starts the installer and waits for it to end.
#include <cstdint>
#include <cstring>

#include "zebinfo_private.h"

#define FILEINFO_SIZE 44       // the 43-byte _find_t, zero-filled, with a spare byte
#define FIND_DIRECTORIES 0x10  // attribute mask: directories as well as files
#define INSTALL_SPACE 5500000L
#define SETUP_PROGRAM "SETUP.EXE"
#define WATCH_INTERVAL 1000

char szMostRecentPath[ZEB_PATH];
DWORD dwMostRecentTime;

// The disk transfer area that find-first and find-next fill: set before every step, so that
// searches at several depths run interleaved, each in its own record.
static void SetTransferArea(LPVOID lpDest) {
    union REGS regs;
    struct SREGS sregs;

    segread(&sregs);
    regs.h.ah = 0x1A;
    sregs.ds = FP_SEG(lpDest);
    regs.x.dx = FP_OFF(lpDest);
    intdosx(&regs, &regs, &sregs);
}

static int16_t FindFirstFile(LPCSTR lpszPath, LPCSTR lpszMask, WORD wAttr, LPVOID lpDest) {
    union REGS regs;
    struct SREGS sregs;
    HGLOBAL hSpec;
    LPSTR lpszSpec;

    hSpec = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, lstrlen(lpszPath) + lstrlen(lpszMask) + 2);
    if (!hSpec) return 0;
    lpszSpec = (LPSTR)GlobalLock(hSpec);
    // "%s\%s", written without wsprintf's 1024-character limit.
    lstrcpy(lpszSpec, lpszPath);
    lstrcat(lpszSpec, "\\");
    lstrcat(lpszSpec, lpszMask);

    SetTransferArea(lpDest);
    segread(&sregs);
    regs.h.ah = 0x4E;
    regs.x.cx = wAttr;
    sregs.ds = FP_SEG(lpszSpec);
    regs.x.dx = FP_OFF(lpszSpec);
    intdosx(&regs, &regs, &sregs);

    GlobalUnlock(hSpec);
    GlobalFree(hSpec);
    return regs.x.cflag ? 0 : 1;
}

static int16_t FindNextFile(LPVOID lpDest) {
    union REGS regs;

    SetTransferArea(lpDest);
    regs.h.ah = 0x4F;
    intdos(&regs, &regs);
    return regs.x.cflag ? 0 : 1;
}

DWORD GetFileTimeStamp(LPCSTR lpszFileSpec) {
    char szPath[ZEB_PATH];
    HFILE hFile;
    unsigned uDate, uTime;
    unsigned uError;

    // A path that does not fit the buffer cannot be read rather than being read cut short.
    if (lstrlen(lpszFileSpec) > ZEB_PATH - 1) return 0;
    lstrcpy(szPath, lpszFileSpec);

    hFile = _lopen(szPath, OF_READ);
    if (hFile == HFILE_ERROR) return 0;
    uError = _dos_getftime(hFile, &uDate, &uTime);
    _lclose(hFile);
    if (uError) return 0;
    return ((DWORD)(WORD)uDate << 16) + (WORD)uTime;
}

int16_t CheckForZEB(LPCSTR lpszPath) {
    HGLOBAL hDatabase;
    LPSTR lpszDatabase;
    DWORD dwTime;

    hDatabase =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, lstrlen(ZEB_DATABASE) + lstrlen(lpszPath) + 1);
    if (!hDatabase) return 0;
    lpszDatabase = (LPSTR)GlobalLock(hDatabase);
    lstrcpy(lpszDatabase, lpszPath);
    lstrcat(lpszDatabase, ZEB_DATABASE);

    // The newest database wins; on equal stamps the directory met first stays. A directory
    // too long to be recorded is passed over.
    dwTime = GetFileTimeStamp(lpszDatabase);
    if (dwTime != 0 && dwTime > dwMostRecentTime && lstrlen(lpszPath) < ZEB_PATH) {
        dwMostRecentTime = dwTime;
        lstrcpy(szMostRecentPath, lpszPath);
    }

    GlobalUnlock(hDatabase);
    GlobalFree(hDatabase);
    return 1;
}

int16_t FindZEBRelative(LPCSTR lpszPath) {
    HGLOBAL hInfo, hSubdir;
    struct _find_t* lpInfo;
    LPSTR lpszSubdir;
    int16_t fFound;

    hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEINFO_SIZE);
    if (!hInfo) return 0;
    lpInfo = (struct _find_t*)GlobalLock(hInfo);

    for (fFound = FindFirstFile(lpszPath, "*.*", FIND_DIRECTORIES, lpInfo); fFound;
         fFound = FindNextFile(lpInfo)) {
        if (lpInfo->attrib & FIND_DIRECTORIES) {
            if (lpInfo->name[0] == '.') continue;  // ".", ".." and every hidden tree
            hSubdir = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                  lstrlen(lpszPath) + lstrlen(lpInfo->name) + 2);
            if (!hSubdir) continue;
            lpszSubdir = (LPSTR)GlobalLock(hSubdir);
            lstrcpy(lpszSubdir, lpszPath);
            lstrcat(lpszSubdir, "\\");
            lstrcat(lpszSubdir, lpInfo->name);
            FindZEBRelative(lpszSubdir);
            GlobalUnlock(hSubdir);
            GlobalFree(hSubdir);
        } else if (lstrcmpi(lpInfo->name, ZEB_PROGRAM) == 0) {
            CheckForZEB(lpszPath);
        }
    }

    GlobalUnlock(hInfo);
    GlobalFree(hInfo);
    return 1;
}

int16_t FindZEB(LPSTR lpszFoundPath) {
    szMostRecentPath[0] = '\0';
    dwMostRecentTime = 0;

    FindZEBRelative("C:");

    if (dwMostRecentTime != 0) {
        if (lpszFoundPath) lstrcpy(lpszFoundPath, szMostRecentPath);
        return 1;
    }
    if (lpszFoundPath) lpszFoundPath[0] = '\0';
    return 0;
}

int16_t PromptForPath(LPSTR lpszFoundPath) {
    char szFile[ZEB_PATH];
    OPENFILENAME ofn;
    LPSTR lpszCut;
    int nAnswer;

    nAnswer = MessageBox(NULL,
                         "Do you have a copy of Zebnet Online already installed?\n\nIf you "
                         "answer 'Yes' below, you'll be asked to locate your current Zebnet "
                         "Online directory.  It will only be necessary to prompt you for this "
                         "information once.",
                         "Zebnet Online", MB_ICONQUESTION | MB_YESNOCANCEL);
    if (nAnswer == IDCANCEL) return ZEB_CANCELLED;
    if (nAnswer == IDNO) return ZEB_NO;

    lstrcpy(szFile, ZEB_PROGRAM);
    memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = NULL;
    ofn.lpstrFilter = "Applications (*.EXE)\0*.exe\0";
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    ofn.lpstrTitle = "Please Select ZEB";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrInitialDir = "C:\\";
    if (!GetOpenFileName(&ofn)) return ZEB_CANCELLED;

    // The directory of the chosen program, without a trailing backslash.
    lstrcpy(lpszFoundPath, szFile);
    lpszCut = strrchr(lpszFoundPath, '\\');
    if (lpszCut) *lpszCut = '\0';
    return ZEB_OK;
}

int16_t ZEBIsInstalled(void) {
    char szPath[ZEB_PATH];
    int nLength;

    if (!ReadAppPath("c:\\", szPath)) return 0;
    // Paths are joined with a backslash of their own, so "c:\" is searched as "c:".
    nLength = lstrlen(szPath);
    if (nLength > 0 && szPath[nLength - 1] == '\\') szPath[nLength - 1] = '\0';

    // Hosts are told whether a client was found below the directory: the search starts
    // from a clear state so that its outcome is this search's alone.
    szMostRecentPath[0] = '\0';
    dwMostRecentTime = 0;
    if (!FindZEBRelative(szPath)) return 0;
    return dwMostRecentTime != 0 ? 1 : 0;
}

ZEBRESULT ZEBIsInstalledAndRegistered(void) {
    char szPath[ZEB_PATH];
    char szDatabase[ZEB_PATH];
    BOOL fRecorded;
    int16_t nPrompt;

    if (!ReadAppPath("", szPath)) return ZEB_NOT_FOUND;

    fRecorded = szPath[0] != '\0';
    if (!fRecorded && !FindZEB(szPath)) {
        nPrompt = PromptForPath(szPath);
        if (nPrompt == ZEB_CANCELLED) return ZEB_CANCELLED;
        if (nPrompt == ZEB_NO) return ZEB_MISSING;
    }
    // A directory too long for its database path could not be used: it is not recorded.
    if (!MakeDatabasePath(szPath, szDatabase)) return ZEB_NOT_FOUND;
    if (!fRecorded) WriteProfileString(ZEB_SECTION, ZEB_KEY, szPath);
    return ZEBIsRegistered(szDatabase);
}

ZEBRESULT ZEBInstall(LPCSTR lpszPath) {
    if (!lpszPath) return ZEB_NOT_FOUND;
    return InstallResult(WinExec(lpszPath, SW_SHOW));
}

int32_t GetFreeDiskSpace(char cDrive) {
    union REGS regs;
    int16_t nDrive;
    DWORD dwFree;

    if (cDrive == '\0')
        nDrive = 0;
    else
        nDrive = (int16_t)(((cDrive >= 'a' && cDrive <= 'z') ? cDrive - 'a' + 'A' : cDrive) - 64);

    // Only a fixed disk can take the client: removable, network and missing drives have no room.
    if (GetDriveType(nDrive - 1) != DRIVE_FIXED) return 0;

    regs.h.ah = 0x36;
    regs.h.dl = (BYTE)nDrive;
    intdos(&regs, &regs);
    if (regs.x.ax == 0xFFFF) return -1;

    // Sectors per cluster x bytes per sector x free clusters. A disk with more than 2 GB free
    // is given as 2 GB rather than wrapping to a negative number.
    dwFree = (DWORD)regs.x.ax * regs.x.cx;
    if (dwFree != 0 && regs.x.bx > 0x7FFFFFFFUL / dwFree) return 0x7FFFFFFFL;
    return (int32_t)(dwFree * regs.x.bx);
}

int16_t IsDiskSpaceAvail(int32_t lSpaceNeeded) {
    for (char cDrive = 'C'; cDrive <= 'Z'; cDrive++)
        if (GetFreeDiskSpace(cDrive) > lSpaceNeeded) return 1;
    return 0;
}

int16_t SetupIsRunning(void) {
    return GetModuleHandle(SETUP_PROGRAM) ? 1 : 0;
}

int16_t WatchSetup(void) {
    UINT_PTR idTimer;
    MSG msg;

    idTimer = SetTimer(NULL, 0, WATCH_INTERVAL, NULL);
    if (!idTimer) return 0;

    // Any timer of the task is the watch's tick; everything else is dispatched untranslated.
    while (GetMessage(&msg, NULL, 0, 0) > 0) {
        if (msg.message != WM_TIMER) {
            DispatchMessage(&msg);
            continue;
        }
        if (!SetupIsRunning()) {
            KillTimer(NULL, idTimer);
            return 1;
        }
    }
    KillTimer(NULL, idTimer);
    return 0;
}

ZEBRESULT TryToInstall(LPCSTR lpSetupPath) {
    ZEBRESULT result;

    if (!AskUser(ZEB_ASK_INSTALL)) return ZEB_CANCELLED;
    if (!IsDiskSpaceAvail(INSTALL_SPACE)) {
        LaunchError(ZEB_NO_DISK_SPACE);
        return ZEB_NO;
    }
    if ((result = ZEBInstall(lpSetupPath)) != ZEB_OK) {
        LaunchError(result);
        return result;
    }
    return WatchSetup() ? ZEB_OK : ZEB_SETUP_NOT_AWAITED;
}
