// Modules: GetModuleHandle, GetModuleFileName, LoadLibrary / FreeLibrary with the library's
// LibMain and WEP, and GetProcAddress over a module's export table.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <winhost/library.h>
#include <winhost/machine.h>
#include <winhost/module_registry.h>
#include <winhost/started_programs.h>

#include "kernel/ansi_case.h"
#include "kernel/foreign_programs.h"

namespace winhost {
namespace {

// Either pointer may be null: Initialize then counts the library as started without a call, and
// Terminate ends it without one.
struct LibraryEntry {
    LibMainProc libMain = nullptr;
    WepProc wep = nullptr;
};

// entries holds what SetLibraryEntry was given; an image without an entry has its procedures
// looked up in its export table by EntryOf. linked keeps registration order, the order in which
// RunLinkedWeps goes through the images.
struct LibraryState {
    std::map<const ModuleImage*, LibraryEntry> entries;
    std::vector<const ModuleImage*> linked;  // linked straight into the host
    bool atExitSet = false;
};

// Reached from the static initialisers of libraries: a function-local static.
LibraryState& Libraries() {
    static LibraryState state;
    return state;
}

// Set around dlopen, which runs the library's static initialisers on this same thread. It tells
// SetLibraryEntry to record the entry and leave LibMain to LoadLibraryA. Being per thread, it does
// not affect a registration made on another one meanwhile.
thread_local bool loadingFromDisk = false;

// "C:\WINDOWS\ZEBINFO.DLL" gives "ZEBINFO.DLL". Null, or a path that ends in a separator, gives an
// empty string, which the callers turn down.
std::string LastComponent(const char* path) {
    std::string text(path ? path : "");
    size_t at = text.find_last_of("\\/:");
    return at == std::string::npos ? text : text.substr(at + 1);
}

template <typename Proc>
Proc ExportNamed(const ModuleImage* image, const char* name) {
    // Exports may have no name, hence the null test. The cast is unchecked, so Proc must match the
    // real signature of the export.
    for (size_t i = 0; i < image->exportCount; ++i)
        if (image->exports[i].name && EqualAnsiNoCase(image->exports[i].name, name))
            return reinterpret_cast<Proc>(image->exports[i].address);
    return nullptr;
}

LibraryEntry EntryOf(const ModuleImage* image) {
    auto& entries = Libraries().entries;
    auto it = entries.find(image);
    // A registered entry is taken whole: a null member in it means no such procedure, and the
    // export table is not asked.
    if (it != entries.end()) return it->second;
    return LibraryEntry{ExportNamed<LibMainProc>(image, "LIBMAIN"),
                        ExportNamed<WepProc>(image, "WEP")};
}

// The first load: LibMain with the library's instance. False when it refuses.
bool Initialize(Module* module) {
    // Further loads of a running library stop here, so LibMain runs once until Terminate clears
    // the flag.
    if (module->initialized) return true;
    LibraryEntry entry = EntryOf(module->image);
    if (entry.libMain) {
        char commandLine[1] = "";
        // A refusal leaves initialized false: the next load calls LibMain again, and Terminate
        // will not run the WEP of a library that never started.
        if (!entry.libMain(HandleOfModule(module), 1, 0, commandLine)) return false;
    }
    module->initialized = true;
    return true;
}

void Terminate(Module* module, int how) {
    if (!module->initialized) return;
    // Cleared before the WEP runs, so a Terminate of the same module from inside it returns at
    // once, and a later load runs LibMain again.
    module->initialized = false;
    LibraryEntry entry = EntryOf(module->image);
    if (entry.wep) entry.wep(how);
}

// Exit handler for the linked libraries. Load counts are not looked at; Terminate skips a library
// whose WEP has already run.
void RunLinkedWeps() {
    for (const ModuleImage* image : Libraries().linked)
        for (Module* module : AllModules())
            if (module->image == image) Terminate(module, WEP_SYSTEM_EXIT);
}

std::string ProgramFolder() {
    char path[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length. On
    // failure the folder is empty and LibrarySearchFolders leaves it out.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(path, static_cast<size_t>(n))).parent_path();
}

// "ZEBINFO.DLL" is the shared object "libzebinfo.so". Only plain names are looked for.
Module* LoadFromDisk(const std::string& name) {
    // Everything from the first dot on is dropped, so "ZEBINFO.DLL" and "ZEBINFO" lead to the same
    // file, and ".DLL" leaves nothing to look for.
    std::string base = name.substr(0, name.find('.'));
    if (base.empty() || base.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                                               "vwxyz0123456789_-") != std::string::npos)
        return nullptr;
    std::string file = "lib";
    for (char c : base) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    file += ".so";
    std::vector<std::string> candidates;
    for (const std::string& folder : LibrarySearchFolders())
        candidates.push_back((std::filesystem::path(folder) / file).string());
    candidates.push_back(file);  // the dynamic linker's own search
    for (const std::string& candidate : candidates) {
        // Only a candidate with a folder can be tested for existence. The bare file name must
        // reach dlopen untested, as the linker alone knows where it will look.
        if (candidate.find('/') != std::string::npos && !std::filesystem::exists(candidate))
            continue;
        loadingFromDisk = true;
        // RTLD_NOW makes a library with unresolved functions fail here rather than at a later
        // call; RTLD_LOCAL keeps its symbols from resolving those of libraries loaded after it.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        loadingFromDisk = false;
        if (!handle) continue;
        // dlopen succeeding is not enough: the library's initialisers must have registered an
        // image, and it is found here by the name that was asked for.
        Module* module = FindModule(name.c_str());
        if (!module || !module->image->library) {
            dlclose(handle);
            continue;
        }
        module->hostHandle = handle;
        return module;
    }
    return nullptr;
}

// The Windows path a module is known by: its file in the Windows directory.
std::string ModulePath(const Module* module) {
    std::string name = module->image->name ? module->image->name : "";
    // The extension follows the kind of image, not the name it was loaded by or the host file it
    // came from.
    return Config().windowsDirectory + "\\" + name + (module->image->library ? ".DLL" : ".EXE");
}

}  // namespace

void SetLibraryEntry(const ModuleImage* image, LibMainProc libMain, WepProc wep) {
    if (!image) return;
    LibraryState& state = Libraries();
    state.entries[image] = LibraryEntry{libMain, wep};
    if (loadingFromDisk) return;  // LoadLibrary runs LibMain once the image is known
    // Linked straight into the host: loaded from now until the process ends.
    HINSTANCE instance = RegisterModuleImage(image);
    Module* module = ModuleFromHandle(instance);
    if (!module) return;
    state.linked.push_back(image);
    // This reference belongs to the host. With it, a program's paired LoadLibrary and FreeLibrary
    // calls go from 1 to 2 and back to 1, and do not run the WEP early.
    if (module->loadCount == 0) module->loadCount = 1;
    Initialize(module);
    if (!state.atExitSet) {
        state.atExitSet = true;
        // Registered once for all linked libraries. The calls above have already constructed the
        // library state and the module table; since exit work runs in reverse order, the handler
        // runs before either is destroyed.
        std::atexit(RunLinkedWeps);
    }
}

// The order matters: LoadFromDisk takes the first folder that yields the library, so the program's
// own folder comes before those of WINHOST_LIBRARY_PATH.
std::vector<std::string> LibrarySearchFolders() {
    std::vector<std::string> folders;
    std::string own = ProgramFolder();
    if (!own.empty()) folders.push_back(own);
    if (const char* path = std::getenv("WINHOST_LIBRARY_PATH"); path && *path) {
        std::string list = path;
        size_t start = 0;
        // "/a::/b" gives "/a" at 0 to 2, an empty piece at 3 that is skipped, then "/b" at 4 to 6.
        // start becomes 7, past the size of 6, and the loop ends.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

void UnloadAllLibraries() {
    // AllModules returns a separate list, so a WEP that registers another module does not disturb
    // this loop.
    for (Module* module : AllModules())
        if (module->image->library && module->loadCount > 0) {
            // Zeroed first, so that a FreeLibrary of this module from within its own WEP returns
            // FALSE.
            module->loadCount = 0;
            Terminate(module, WEP_SYSTEM_EXIT);
        }
}

}  // namespace winhost

using namespace winhost;

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) return winhost::ProgramInstance();
    // A value this small is an integer in place of a pointer and must not be read as a string.
    if (IS_INTRESOURCE(moduleName)) return nullptr;
    std::string name = LastComponent(moduleName);
    if (name.empty()) return nullptr;
    // FindModule ignores extensions, so its match is checked again against the name as given. On a
    // mismatch the search goes on to programs outside this module table.
    if (winhost::Module* module = winhost::FindModule(name.c_str()))
        if (SameProgramName(module->image->name, name)) return winhost::HandleOfModule(module);
    HINSTANCE instance = nullptr;
    if (ForeignProgramRunning(name, &instance)) return instance;
    if (UINT started = winhost::StartedProgramInstance(moduleName))
        return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(started));
    if (winhost::Config().liveComputer) return LiveProgramInstance(name);
    return nullptr;
}

HMODULE WINAPI GetModuleHandle(LPCSTR moduleName) {
    return GetModuleHandleA(moduleName);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (!fileName || size == 0) return 0;
    fileName[0] = '\0';
    if (!module) module = winhost::ProgramInstance();
    std::string path;
    if (winhost::Module* m = winhost::ModuleFromHandle(module))
        path = ModulePath(m);
    else
        path = ForeignProgramFile(module);
    if (path.empty()) return 0;
    // One byte is kept for the NUL. With size 8 and a path of 20 characters, 7 are copied and 7 is
    // returned.
    size_t n = std::min(path.size(), static_cast<size_t>(size - 1));
    std::memcpy(fileName, path.data(), n);
    fileName[n] = '\0';
    return static_cast<DWORD>(n);
}

DWORD WINAPI GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    return GetModuleFileNameA(module, fileName, size);
}

int WINAPI GetModuleUsage(HINSTANCE instance) {
    // Only libraries are counted; a program in the table reports 1 whatever its loadCount.
    if (winhost::Module* m = winhost::ModuleFromHandle(instance))
        return m->image->library ? m->loadCount : 1;
    return ForeignProgramFile(instance).empty() ? 0 : 1;
}

HINSTANCE WINAPI LoadLibraryA(LPCSTR libFileName) {
    if (!libFileName || IS_INTRESOURCE(libFileName)) return nullptr;
    std::string name = LastComponent(libFileName);
    if (name.empty()) return nullptr;
    winhost::Module* module = winhost::FindModule(name.c_str());
    // Dropping a match of the wrong kind lets the disk search below have its turn.
    if (module && !SameProgramName(module->image->name, name)) module = nullptr;
    if (!module) module = LoadFromDisk(name);
    if (!module) return nullptr;
    if (module->image->library) {
        // Returning before the count goes up means a refused load needs no FreeLibrary.
        if (!Initialize(module)) return nullptr;
    }
    ++module->loadCount;
    return winhost::HandleOfModule(module);
}

HINSTANCE WINAPI LoadLibrary(LPCSTR libFileName) {
    return LoadLibraryA(libFileName);
}

// The last reference runs the library's WEP. Its code stays mapped, so that a later
// LoadLibrary finds the same image and runs LibMain again.
BOOL WINAPI FreeLibrary(HINSTANCE library) {
    winhost::Module* module = winhost::ModuleFromHandle(library);
    // A call beyond the number of loads fails here, which keeps the count from going below zero
    // and the WEP from running twice.
    if (!module || module->loadCount <= 0) return FALSE;
    if (--module->loadCount == 0 && module->image->library) Terminate(module, WEP_FREE_DLL);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    winhost::Module* m = winhost::ModuleFromHandle(module);
    if (!m || !procName) return nullptr;
    const winhost::ModuleImage* image = m->image;
    // A small integer in place of the name pointer asks for an export by ordinal and must not be
    // read as text.
    if (IS_INTRESOURCE(procName)) {
        auto ordinal = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(procName));
        if (!ordinal) return nullptr;
        for (size_t i = 0; i < image->exportCount; ++i)
            if (image->exports[i].ordinal == ordinal)
                return reinterpret_cast<FARPROC>(image->exports[i].address);
        return nullptr;
    }
    for (size_t i = 0; i < image->exportCount; ++i)
        if (image->exports[i].name && EqualAnsiNoCase(image->exports[i].name, procName))
            return reinterpret_cast<FARPROC>(image->exports[i].address);
    return nullptr;
}

}  // extern "C"
