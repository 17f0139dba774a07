// ZEBINFO's exports: the operations under the upper-case names the module definition gives
// them, with C linkage, as hosts bind them by name or ordinal.
#include <cstdint>

#include "zebinfo_private.h"

// Forwards each call, arguments and result unchanged, to the mixed-case function that does the
// work; no state is kept here. WEP has no wrapper because zebinfo.cpp already defines it under its
// exported name. ExportedStub is declared here because zebinfo_private.h does not declare it.
int16_t ExportedStub(void);

extern "C" {

// A direct call stores hInstance in hAppInst again, and later message boxes load their strings
// from that instance.
int16_t WINAPI LIBMAIN(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize, LPSTR lpszCmdLine) {
    return LibMain(hInstance, wDataSeg, wHeapSize, lpszCmdLine);
}

ZEBRESULT WINAPI ZEBISRUNNING(void) {
    return ZEBIsRunning();
}

// Here 1 means found, whereas the queries that return a ZEBRESULT answer 0 for yes.
int16_t WINAPI ZEBISINSTALLED(void) {
    return ZEBIsInstalled();
}

ZEBRESULT WINAPI ZEBDBEXTRACT(LPSTR lpszZIVUPath, LPSTR lpszMPM, LPWORD lpwComPort, LPWORD lpwSpeed,
                              LPSTR lpszPhone, LPSTR lpszNetwork) {
    return ZEBDBExtract(lpszZIVUPath, lpszMPM, lpwComPort, lpwSpeed, lpszPhone, lpszNetwork);
}

ZEBRESULT WINAPI ZEBINSTALL(LPCSTR lpszPath) {
    return ZEBInstall(lpszPath);
}

ZEBRESULT WINAPI ZEBISINSTALLEDANDREGISTERED(void) {
    return ZEBIsInstalledAndRegistered();
}

int16_t WINAPI ___EXPORTEDSTUB(void) {
    return ExportedStub();
}

ZEBRESULT WINAPI ZEBISREGISTERED(LPCSTR lpszFileSpec) {
    return ZEBIsRegistered(lpszFileSpec);
}

// The flag comes first and the setup path fourth; ZEBLAUNCH takes its path first and its flag
// second.
ZEBRESULT WINAPI ZEBGOTO(int16_t fAutoSignon, LPCSTR lpScreenName, LPCSTR lpPassword,
                         LPCSTR lpSetupPath, LPCSTR lpKeyword, LPCSTR lpURL) {
    return ZEBGoTo(fAutoSignon, lpScreenName, lpPassword, lpSetupPath, lpKeyword, lpURL);
}

ZEBRESULT WINAPI ZEBISONLINE(void) {
    return ZEBIsOnline();
}

ZEBRESULT WINAPI ZEBLAUNCH(LPCSTR lpszPath, int16_t fSignOn, LPCSTR lpszScreenName,
                           LPCSTR lpszPassword, LPCSTR lpszKeyword, LPCSTR lpszURL) {
    return ZEBLaunch(lpszPath, fSignOn, lpszScreenName, lpszPassword, lpszKeyword, lpszURL);
}

}  // extern "C"
