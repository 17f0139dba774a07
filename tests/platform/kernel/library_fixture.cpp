// A library that LoadLibrary finds on disk as libuserfix.so ("USERFIX.DLL"): its static
// initialiser registers its image and entry, and it counts its LibMain and WEP calls.
#include <win/windows.h>
#include <winhost/library.h>
#include <winhost/module_registry.h>

extern "C" {

struct UserFixCalls {
    int libMain;
    int wep;
    int lastWep;
    HINSTANCE instance;
};

UserFixCalls userFixCalls;

UserFixCalls* WINAPI USERFIXCALLS() {
    return &userFixCalls;
}
int WINAPI USERFIXANSWER() {
    return 42;
}

}  // extern "C"

namespace {

int WINAPI FixLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
    ++userFixCalls.libMain;
    userFixCalls.instance = instance;
    return 1;
}

int WINAPI FixWep(int how) {
    ++userFixCalls.wep;
    userFixCalls.lastWep = how;
    return 1;
}

const winhost::ExportEntry exports[] = {
    {"USERFIXCALLS", 1, (void (*)()) & USERFIXCALLS},
    {"USERFIXANSWER", 7, (void (*)()) & USERFIXANSWER},
};

const winhost::ModuleImage image = {"USERFIX", "test library", true, exports, 2, nullptr, 0};

struct Register {
    Register() {
        winhost::RegisterModuleImage(&image);
        winhost::SetLibraryEntry(&image, &FixLibMain, &FixWep);
    }
} registerImage;

}  // namespace
