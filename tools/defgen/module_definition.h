// The module definition (.def) of a program or library, as the build reads it: its name,
// description and exports. Lines of 16-bit definitions that only steer a segmented linker
// (HEAPSIZE, STACKSIZE, EXETYPE, CODE, DATA, SEGMENTS, ...) are accepted and ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winhost::tools {

struct DefExport {
    std::string name;  // the exported name, as written
    std::string
        internalName;  // the function it stands for (C linkage); same as name unless "=" gives one
    uint16_t ordinal = 0;  // 0 when no "@n" is given
    bool data = false;     // DATA: an exported variable rather than a function
    int line = 0;
};

struct ModuleDefinition {
    std::string name;  // NAME or LIBRARY; empty when the file gives neither
    bool library = false;
    std::string description;  // DESCRIPTION, without its quotes
    std::vector<DefExport> exports;
};

// Reads a module definition. On an error returns nullopt and sets *message to
// "<file>:<line>: <what is wrong>".
std::optional<ModuleDefinition> ParseModuleDefinition(std::string_view text,
                                                      const std::string& file,
                                                      std::string* message);

// The C++ source that registers the module: its exports and the embedded resource bytes.
std::string GenerateModuleSource(const ModuleDefinition& definition,
                                 const std::vector<unsigned char>& resources);

}  // namespace winhost::tools
