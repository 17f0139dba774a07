// A Windows 3.1 library's entry and exit over DllMain: LibMain when the library is loaded
// (with its instance, no data segment and no command line) and WEP when it is unloaded.
#include <win/windows.h>

#include <cstdint>

int16_t WINAPI LibMain(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize, LPSTR lpszCmdLine);
extern "C" int16_t WINAPI WEP(int16_t nParam);

#define WEP_FREE_DLL 0
#define WEP_SYSTEM_EXIT 1

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(instance);
            return LibMain(instance, 0, 0, NULL) != 0;
        case DLL_PROCESS_DETACH:
            // A non-NULL reserved: the process is ending rather than freeing the library.
            WEP(reserved ? WEP_SYSTEM_EXIT : WEP_FREE_DLL);
            return TRUE;
        default:
            return TRUE;
    }
}
