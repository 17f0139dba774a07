// The machine's module table: each program and library built with winhost_add_resources
// registers an image (its .def exports and compiled .res resources) when it is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

struct ExportEntry {
    const char* name;   // upper-case export name, as the module definition gives it
    uint16_t ordinal;   // 0 when the definition gives none
    void (*address)();  // the exported function
};

struct ModuleImage {
    const char* name;         // NAME or LIBRARY of the module definition
    const char* description;  // DESCRIPTION, or ""
    bool library;             // LIBRARY rather than NAME
    const ExportEntry* exports;
    size_t exportCount;
    const unsigned char* resources;  // the compiled .res file, or null
    size_t resourceSize;
};

struct Module {
    const ModuleImage* image = nullptr;
    int loadCount = 0;           // LoadLibrary references
    bool initialized = false;    // LibMain has run
    void* hostHandle = nullptr;  // the shared object that brought it, when loaded from disk
};

// Registers an image; returns its instance handle. Registering the same image twice
// returns the first handle.
HINSTANCE RegisterModuleImage(const ModuleImage* image);

// Looks a module up by name (without regard to case, with or without a file extension).
Module* FindModule(const char* name);
Module* ModuleFromHandle(HINSTANCE instance);
HINSTANCE HandleOfModule(const Module* module);

// The program's own module: the first image registered that is not a library.
HINSTANCE ProgramInstance();

// Every registered module, in registration order.
std::vector<Module*> AllModules();

}  // namespace winhost

#pragma GCC visibility pop
