// Tells winhost's module table the library's entry and exit, so that LibMain runs with the
// library's instance when a host loads it through LoadLibrary or links it directly, and
// WEP when it is unloaded. This file comes after the module's registration in the link,
// so the image is known when the initialiser below runs.
#include <winhost/library.h>
#include <winhost/module_registry.h>

#include "zebinfo_private.h"

namespace {

int WINAPI RunLibMain(HINSTANCE hInstance, WORD wDataSeg, WORD wHeapSize, LPSTR lpszCmdLine) {
    return LibMain(hInstance, wDataSeg, wHeapSize, lpszCmdLine);
}

int WINAPI RunWEP(int nParam) {
    return WEP((int16_t)nParam);
}

struct LibraryEntry {
    LibraryEntry() {
        if (winhost::Module* module = winhost::FindModule("ZEBINFO"))
            winhost::SetLibraryEntry(module->image, &RunLibMain, &RunWEP);
    }
} libraryEntry;

}  // namespace
