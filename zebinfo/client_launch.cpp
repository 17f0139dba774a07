// ZEBINFO, starting the client and asking about it: the client's command line
// "DIR\ZIVU.EXE -nNAME -pPASSWORD -sDESTINATION" ("DIR\ZIVU.EXE" in quotes when DIR holds
// a blank), at most 125 characters; the way to a
// keyword or URL through the install offer; whether the client runs and is signed on.
#include <cstdint>
#include <cstring>

#include "zebinfo_private.h"

#define ZEB_COMMAND 125  // longest client command line
#define ZEB_WORK 1024    // the compressed text and the escaped URL
#define ZEB_WINDOW_TITLE "Zebnet  Online"
#define ZEB_SIGN_OFF "Sign Off"
#define ZEB_SESSION_MENU 2

void CompressName(LPSTR lpszDest, LPCSTR lpszSource) {
    for (; *lpszSource; lpszSource++) {
        if (*lpszSource == ' ') continue;
        *lpszDest++ = (*lpszSource >= 'A' && *lpszSource <= 'Z') ? (char)(*lpszSource - 'A' + 'a')
                                                                 : *lpszSource;
    }
    *lpszDest = '\0';
}

static BOOL IsClientSwitch(char c) {
    return c == 'n' || c == 'N' || c == 'p' || c == 'P' || c == 's' || c == 'S' || c == 'u' ||
           c == 'U';
}

void HackURL(LPSTR lpszDest, LPCSTR lpszSource) {
    for (; *lpszSource; lpszSource++) {
        char c = lpszSource[0];
        char next = lpszSource[1];
        if (c == ' ') {
            lstrcpy(lpszDest, "%20");
            lpszDest += 3;
        } else if (c == '-' && IsClientSwitch(next)) {
            lstrcpy(lpszDest, "%2d");
            lpszDest += 3;
        } else if (c == '/' && IsClientSwitch(next)) {
            lstrcpy(lpszDest, "%2f");
            lpszDest += 3;
        } else {
            *lpszDest++ = c;
        }
    }
    *lpszDest = '\0';
}

// The lengths the two forms will have, so that a text from the host is measured before it
// is written into a work buffer of ZEB_WORK characters.
static size_t CompressedLength(LPCSTR lpszSource) {
    size_t n = 0;
    for (; *lpszSource; lpszSource++)
        if (*lpszSource != ' ') n++;
    return n;
}

static size_t EscapedLength(LPCSTR lpszSource) {
    size_t n = 0;
    for (; *lpszSource; lpszSource++) {
        char c = lpszSource[0];
        n += (c == ' ' || ((c == '-' || c == '/') && IsClientSwitch(lpszSource[1]))) ? 3 : 1;
    }
    return n;
}

// Adds one piece (" -n", " -p" or " -s" and its text) to the command line, keeping the
// running length; FALSE when the line would pass its limit.
static BOOL AppendPiece(LPSTR lpszCommand, int16_t* pnLength, LPCSTR lpszSwitch, LPCSTR lpszText) {
    size_t nText = strlen(lpszText);
    if (nText > ZEB_COMMAND || *pnLength + 3 + (int16_t)nText > ZEB_COMMAND) return FALSE;
    *pnLength = (int16_t)(*pnLength + 3 + nText);
    lstrcat(lpszCommand, lpszSwitch);
    lstrcat(lpszCommand, lpszText);
    return TRUE;
}

ZEBRESULT ZEBLaunch(LPCSTR lpszPath, int16_t fSignOn, LPCSTR lpszScreenName, LPCSTR lpszPassword,
                    LPCSTR lpszKeyword, LPCSTR lpszURL) {
    char szDir[ZEB_PATH];
    char szCommand[ZEB_COMMAND + 1];
    char szWork[ZEB_WORK];
    char szURL[ZEB_WORK];
    int16_t nLength;
    BOOL fQuote;

    (void)lpszPath;  // the client directory always comes from WIN.INI

    // Read as it is, cut or not: a directory that fills the buffer makes a base command
    // longer than the client's line, which is refused below, so a cut one is never started.
    GetProfileString(ZEB_SECTION, ZEB_KEY, "c:\\zeb25", szDir, ZEB_PATH);
    if (szDir[0] == '\0') return ZEB_NOT_FOUND;

    // A folder with a blank is quoted, or the start would take the text before the blank for
    // the program ("D:\Zeb Online 2" would start a D:\Zeb.exe). The quotes count in the
    // client's line.
    fQuote = strchr(szDir, ' ') != NULL;
    if (lstrlen(szDir) + 1 + lstrlen(ZEB_PROGRAM) + (fQuote ? 2 : 0) > ZEB_COMMAND)
        return ZEB_TOO_LONG;
    wsprintf(szCommand, fQuote ? "\"%s\\" ZEB_PROGRAM "\"" : "%s\\" ZEB_PROGRAM, (LPCSTR)szDir);
    nLength = (int16_t)lstrlen(szCommand);

    if (lpszKeyword && lpszURL) return ZEB_BOTH_DESTINATIONS;
    if (lpszURL && fSignOn) return ZEB_BOTH_DESTINATIONS;

    if (lpszScreenName) {
        if (CompressedLength(lpszScreenName) > ZEB_WORK - 1) return ZEB_TOO_LONG;
        CompressName(szWork, lpszScreenName);
        if (!AppendPiece(szCommand, &nLength, " -n", szWork)) return ZEB_TOO_LONG;

        // A password goes with a screen name only.
        if (lpszPassword) {
            if (CompressedLength(lpszPassword) > ZEB_WORK - 1) return ZEB_TOO_LONG;
            CompressName(szWork, lpszPassword);
            if (!AppendPiece(szCommand, &nLength, " -p", szWork)) return ZEB_TOO_LONG;
        }
    }

    if (lpszURL) {
        if (EscapedLength(lpszURL) > ZEB_WORK - 1) return ZEB_TOO_LONG;
        HackURL(szURL, lpszURL);
        if (!AppendPiece(szCommand, &nLength, " -s", szURL)) return ZEB_TOO_LONG;
    } else if (lpszKeyword) {
        if (CompressedLength(lpszKeyword) > ZEB_WORK - 1) return ZEB_TOO_LONG;
        CompressName(szWork, lpszKeyword);
        if (!AppendPiece(szCommand, &nLength, " -s", szWork)) return ZEB_TOO_LONG;
    } else if (fSignOn) {
        if (!AppendPiece(szCommand, &nLength, " -s", "")) return ZEB_TOO_LONG;
    }

    return LaunchResult(WinExec(szCommand, SW_SHOW));
}

// The version test on the database of a client directory as it was read (at most
// ZEB_PATH - 1 characters): its database path has room for the longest one.
static ZEBRESULT CheckClientVersion(LPCSTR lpszDir) {
    char szDatabase[ZEB_PATH + sizeof(ZEB_DATABASE)];

    lstrcpyn(szDatabase, lpszDir, ZEB_PATH);
    lstrcat(szDatabase, ZEB_DATABASE);
    return CheckZEBVer(szDatabase);
}

// AppPath as it is, cut or not, as ZEBLaunch reads it: a directory too long for the client's
// command line comes to ZEBLaunch's own test of the base command, which answers 14.
static void ReadClientDirectory(LPSTR lpszDir) {
    GetProfileString(ZEB_SECTION, ZEB_KEY, "c:", lpszDir, ZEB_PATH);
}

ZEBRESULT ZEBGoTo(int16_t fAutoSignon, LPCSTR lpScreenName, LPCSTR lpPassword, LPCSTR lpSetupPath,
                  LPCSTR lpKeyword, LPCSTR lpURL) {
    char szSetup[ZEB_PATH];
    char szDir[ZEB_PATH];
    ZEBRESULT result;

    // The installer's command line is required; one that does not fit is refused, since a
    // cut path could name another program.
    if (!lpSetupPath || lstrlen(lpSetupPath) > ZEB_PATH - 1) return ZEB_NOT_FOUND;
    lstrcpy(szSetup, lpSetupPath);

    // "c:", the default, is exactly 2 characters: more means a directory is recorded.
    ReadClientDirectory(szDir);
    if (lstrlen(szDir) > 2 && CheckClientVersion(szDir) == ZEB_OK)
        return ZEBLaunch(szSetup, fAutoSignon, lpScreenName, lpPassword, lpKeyword, lpURL);

    // Missing, too old, damaged or without a version: offer the installer, which records
    // the directory of the client it installs.
    if ((result = TryToInstall(szSetup)) != ZEB_OK) return result;
    ReadClientDirectory(szDir);
    if ((result = CheckClientVersion(szDir)) != ZEB_OK) return result;
    return ZEBLaunch(szSetup, fAutoSignon, lpScreenName, lpPassword, lpKeyword, lpURL);
}

ZEBRESULT ZEBIsRunning(void) {
    return GetModuleHandle(ZEB_PROGRAM) ? ZEB_OK : ZEB_NO;
}

ZEBRESULT ZEBIsOnline(void) {
    char szItem[256];
    HWND hWnd;
    HMENU hMenu, hSession;
    UINT uId;

    if (ZEBIsRunning() != ZEB_OK) return ZEB_NO;

    szItem[0] = '\0';
    hWnd = FindWindow(NULL, ZEB_WINDOW_TITLE);
    hMenu = hWnd ? GetMenu(hWnd) : NULL;
    hSession = hMenu ? GetSubMenu(hMenu, ZEB_SESSION_MENU) : NULL;
    if (hSession) {
        uId = GetMenuItemID(hSession, 0);
        if (!GetMenuString(hSession, uId, szItem, sizeof(szItem), MF_BYCOMMAND)) szItem[0] = '\0';
    }
    return strcmp(szItem, ZEB_SIGN_OFF) == 0 ? ZEB_OK : ZEB_NO;
}
