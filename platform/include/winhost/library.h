// How a library built with winhost tells the module table its entry and exit procedures.
// A library calls SetLibraryEntry from a static initialiser (after its image is registered):
// - loaded through LoadLibrary, its LibMain runs at the first load and its WEP at the
//   last FreeLibrary (or at program exit when still loaded);
// - linked directly into a host, the library counts as loaded once from the moment its
//   initialiser runs: LibMain runs then, and WEP when the process ends.
#pragma once

#include <string>
#include <vector>

#include <win/user.h>
#include <winhost/module_registry.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

// int FAR PASCAL LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR cmdLine):
// non-zero when the library may be used.
using LibMainProc = int(WINAPI*)(HINSTANCE instance, WORD dataSegment, WORD heapSize,
                                 LPSTR commandLine);
// int FAR PASCAL WEP(int systemExit): WEP_FREE_DLL or WEP_SYSTEM_EXIT.
using WepProc = int(WINAPI*)(int systemExit);

// Records the library's procedures (either may be null). Without a record, LoadLibrary
// looks for exports named "LIBMAIN" and "WEP" in the image.
void SetLibraryEntry(const ModuleImage* image, LibMainProc libMain, WepProc wep);

// Where LoadLibrary looks for "NAME.DLL" as a shared object "libname.so", in this order:
// the folder of the running program, each folder of WINHOST_LIBRARY_PATH (separated by
// ':'), then the dynamic linker's own search (LD_LIBRARY_PATH and the system folders).
std::vector<std::string> LibrarySearchFolders();

// Runs the WEP of every library still loaded (program exit).
void UnloadAllLibraries();

}  // namespace winhost

#pragma GCC visibility pop
