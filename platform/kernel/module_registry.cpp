/*
 * Keeps the table of modules and turns its entries into handles and back. A handle is the address
 * of its entry, so entries must neither move nor go away: the table is a deque that grows only at
 * its end. Searches run in registration order and the first match wins.
 */
#include <winhost/module_registry.h>

#include <deque>
#include <string>
#include <utility>

#include "kernel/ansi_case.h"

namespace winhost {
namespace {

// Images are registered by static initialisers of programs and libraries, possibly
// before anything else of winhost runs, so the table is a function-local static.
std::deque<Module>& Table() {
    static std::deque<Module> table;
    return table;
}

std::string BaseName(const char* name) {
    std::string text(name ? name : "");
    size_t slash = text.find_last_of("\\/:");
    if (slash != std::string::npos) text = text.substr(slash + 1);
    // Cut at the first dot, so "A.B.DLL" compares as "A".
    size_t dot = text.find('.');
    if (dot != std::string::npos) text = text.substr(0, dot);
    return UpperAnsi(std::move(text));
}

}  // namespace

HINSTANCE RegisterModuleImage(const ModuleImage* image) {
    auto& table = Table();
    // Registering an image again gives back its first handle.
    for (auto& module : table)
        if (module.image == image) return HandleOfModule(&module);
    table.push_back(Module{image});
    return HandleOfModule(&table.back());
}

Module* FindModule(const char* name) {
    std::string wanted = BaseName(name);
    if (wanted.empty()) return nullptr;
    for (auto& module : Table())
        if (BaseName(module.image->name) == wanted) return &module;
    return nullptr;
}

// The handle is only compared, not followed, so a foreign or stale value simply gives null.
Module* ModuleFromHandle(HINSTANCE instance) {
    for (auto& module : Table())
        if (reinterpret_cast<HINSTANCE>(&module) == instance) return &module;
    return nullptr;
}

HINSTANCE HandleOfModule(const Module* module) {
    return reinterpret_cast<HINSTANCE>(const_cast<Module*>(module));
}

// The program is the first registered image that is not a library.
HINSTANCE ProgramInstance() {
    for (auto& module : Table())
        if (!module.image->library) return HandleOfModule(&module);
    return nullptr;
}

std::vector<Module*> AllModules() {
    std::vector<Module*> all;
    for (auto& module : Table()) all.push_back(&module);
    return all;
}

}  // namespace winhost
