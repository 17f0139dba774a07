// ZEBINFO, the library frame: entry and exit, the stub, the two message routines the
// location and launch code share, and the turning of a program start into a result.
#include <cstdint>
#include <cstring>

#include "zebinfo_private.h"

HINSTANCE hAppInst;

int16_t WINAPI LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize, LPSTR lpszCmdLine) {
    (void)wDataSeg;
    (void)lpszCmdLine;
    hAppInst = hInstance;
    // With a local heap (wHeapSize > 0) the data segment is unlocked so that it can move;
    // winhost keeps every segment where it is, so there is nothing to unlock.
    (void)wHeapSize;
    return 1;
}

int16_t WINAPI WEP(int16_t nParam) {
    (void)nParam;
    return 1;
}

int16_t ExportedStub(void) {
    return 0;
}

// The caption of every box the library shows.
static void LoadCaption(LPSTR lpszCaption, int nSize) {
    if (!LoadString(hAppInst, ZEBINFO_CAPTION_ID, lpszCaption, nSize))
        lstrcpy(lpszCaption, "Zebnet Online");
}

int16_t AskUser(WORD questionResource) {
    char szText[512];
    char szCaption[64];

    szText[0] = '\0';
    LoadString(hAppInst, ZEBINFO_MESSAGE_BASE + questionResource, szText, sizeof(szText));
    LoadCaption(szCaption, sizeof(szCaption));
    return MessageBox(NULL, szText, szCaption, MB_ICONQUESTION | MB_YESNO) == IDYES ? 1 : 0;
}

void LaunchError(ZEBRESULT result) {
    char szText[512];
    char szCaption[64];

    if (!LoadString(hAppInst, ZEBINFO_MESSAGE_BASE + result, szText, sizeof(szText)))
        wsprintf(szText, "An unknown error occurred (code %d).", (int)result);
    LoadCaption(szCaption, sizeof(szCaption));
    MessageBox(NULL, szText, szCaption, MB_ICONSTOP | MB_OK);
}

// What WinExec answered, as ZEBInstall reports it.
ZEBRESULT InstallResult(UINT uStarted) {
    if (uStarted >= 32) return ZEB_OK;
    switch (uStarted) {
        case 0:
            return ZEB_NO_MEMORY;
        case 2:
            return ZEB_MISSING;
        case 3:
            return ZEB_NO;
        case 8:
            return ZEB_NO_MEMORY;
        case 11:
            return ZEB_DAMAGED;
        default:
            return ZEB_NO;
    }
}

// The same for ZEBLaunch, which reports a missing folder as a client that cannot be found.
ZEBRESULT LaunchResult(UINT uStarted) {
    if (uStarted == 3) return ZEB_NOT_FOUND;
    return InstallResult(uStarted);
}

BOOL ReadAppPath(LPCSTR lpszDefault, LPSTR lpszDir) {
    GetProfileString(ZEB_SECTION, ZEB_KEY, lpszDefault, lpszDir, ZEB_PATH);
    // A value that reaches the end of the buffer may have been cut, and a cut directory
    // could name another one.
    return lstrlen(lpszDir) < ZEB_PATH - 1;
}

BOOL MakeDatabasePath(LPCSTR lpszDir, LPSTR lpszDatabase) {
    if (lstrlen(lpszDir) + lstrlen(ZEB_DATABASE) > ZEB_PATH - 1) return FALSE;
    lstrcpy(lpszDatabase, lpszDir);
    lstrcat(lpszDatabase, ZEB_DATABASE);
    return TRUE;
}
