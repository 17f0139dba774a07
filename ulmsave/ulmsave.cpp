// ULMSAVE: the print driver has written a Ulmar document to a file of its own; ask the user
// where it belongs with the Save As dialog, copy it there and delete the driver's file. The
// driver's file is the user's only copy, so it is deleted only after a good copy.
#include <win/windows.h>

#include <cstdint>
#include <cstring>

#include "ulmsave.h"

#define PATH_BUFFER 260
// How many times a file its driver is still writing is copied before it is left as it is.
#define MAX_COPIES 3

// What the command line gives; on an invalid line: "c:\", an empty source and no runtime flag.
static char szInitialDir[PATH_BUFFER];
static char szSourceFile[PATH_BUFFER];
static BOOL fRuntime;

// Takes the value of /S or /T that starts at lpszValue into lpszDest, unless a value is
// already in force. Returns where the walk goes on (the next "/" or the end), or NULL when
// the value does not fit its buffer: a cut path could name another file.
static LPCSTR TakeValue(LPCSTR lpszValue, LPSTR lpszDest, BOOL* pfSeen) {
    LPCSTR lpszEnd = strchr(lpszValue, '/');
    size_t nLength = lpszEnd ? (size_t)(lpszEnd - lpszValue) : strlen(lpszValue);

    // Before a following switch the value loses its last character, the blank in front of it.
    if (lpszEnd && nLength > 0) nLength--;
    if (nLength > PATH_BUFFER - 1) return NULL;

    if (!*pfSeen) {
        memcpy(lpszDest, lpszValue, nLength);
        lpszDest[nLength] = '\0';
        *pfSeen = TRUE;
    }
    return lpszEnd ? lpszEnd : lpszValue + strlen(lpszValue);
}

static BOOL ReadCommandLine(LPCSTR lpszCmdLine) {
    BOOL fSeenDir = FALSE;
    BOOL fSeenSource = FALSE;
    LPCSTR p = lpszCmdLine;

    while (*p) {
        if (*p != '/') {
            p++;
            continue;
        }
        switch (p[1]) {
            case 'L':
            case 'l':
                p += 2;
                break;
            case 'R':
            case 'r':
                fRuntime = TRUE;
                p += 2;
                break;
            case 'S':
            case 's':
                p = TakeValue(p + 2, szInitialDir, &fSeenDir);
                if (!p) return FALSE;
                break;
            case 'T':
            case 't':
                p = TakeValue(p + 2, szSourceFile, &fSeenSource);
                if (!p) return FALSE;
                break;
            default:  // another letter, or a "/" at the very end
                return FALSE;
        }
    }
    return fSeenDir && fSeenSource;
}

// The start-up code calls WinMain by its C name.
extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine,
                              int nCmdShow) {
    (void)hPrevInstance;
    (void)nCmdShow;

    char szFile[PATH_BUFFER];
    char szFileTitle[PATH_BUFFER];
    char szBuffer[256];
    char szMessage[512];
    OPENFILENAME ofn;
    DWORD dwError;

    if (!ReadCommandLine(lpszCmdLine ? lpszCmdLine : "")) {
        fRuntime = FALSE;
        strcpy(szInitialDir, "c:\\");
        szSourceFile[0] = '\0';
    }

    // The one filter: its description from the string table, then the pattern of the
    // document's own extension, each ended by a NUL, and a NUL after the last.
    memset(szBuffer, 0, sizeof(szBuffer));
    LoadString(hInstance, fRuntime ? IDS_RUNTIME_FILES : IDS_ULMAR_FILES, szBuffer,
               sizeof(szBuffer) - 8);
    strcpy(szBuffer + strlen(szBuffer) + 1, fRuntime ? "*.exe" : "*.ulm");

    szFile[0] = '\0';
    szFileTitle[0] = '\0';
    memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = 76;
    ofn.hwndOwner = NULL;
    ofn.lpstrFilter = szBuffer;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    ofn.lpstrFileTitle = szFileTitle;
    ofn.nMaxFileTitle = sizeof(szFileTitle);
    ofn.lpstrInitialDir = szInitialDir;
    ofn.lpstrTitle = NULL;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = fRuntime ? "exe" : "ulm";

    if (!GetSaveFileName(&ofn)) return 0;

    // The dialog has asked before replacing a file, so an existing one is replaced. A driver
    // still writing its file makes the copy or the delete refuse it as in use: it is copied
    // again, a few times, so that the saved document holds all of it.
    for (int16_t nTry = 1;; ++nTry) {
        if (!CopyFile(szSourceFile, szFile, FALSE)) {
            if (GetLastError() == ERROR_SHARING_VIOLATION && nTry < MAX_COPIES) continue;
            break;
        }
        if (DeleteFile(szSourceFile)) return 0;
        if (GetLastError() == ERROR_SHARING_VIOLATION && nTry < MAX_COPIES) continue;
        // The document is saved either way; a driver's file that stays behind (still in use,
        // or write-protected) is told, so the user knows of the second copy.
        LoadString(hInstance, IDS_NOT_DELETED, szBuffer, sizeof(szBuffer));
        wsprintf(szMessage, szBuffer, szFile);
        LoadString(hInstance, IDS_CAPTION, szBuffer, sizeof(szBuffer));
        MessageBox(NULL, szMessage, szBuffer, MB_OK);
        return 0;
    }

    dwError = GetLastError();
    if (dwError == ERROR_LOCK_VIOLATION) dwError = ERROR_SHARING_VIOLATION;
    if (dwError != ERROR_TOO_MANY_OPEN_FILES && dwError != ERROR_ACCESS_DENIED &&
        dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_DISK_FULL)
        dwError = IDS_UNKNOWN_ERROR;

    LoadString(hInstance, (UINT)dwError, szBuffer, sizeof(szBuffer));
    wsprintf(szMessage, szBuffer, szFile);
    LoadString(hInstance, IDS_CAPTION, szBuffer, sizeof(szBuffer));
    MessageBox(NULL, szMessage, szBuffer, MB_OK);
    return -1;
}
