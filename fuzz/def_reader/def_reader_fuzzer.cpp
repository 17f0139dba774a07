// A module definition as the build tool reads it: any text ends in a definition or in an
// error naming a line of it, and a definition always makes a source file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "module_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    auto definition = winhost::tools::ParseModuleDefinition(text, "fuzz.def", &message);
    if (!definition) {
        if (message.rfind("fuzz.def:", 0) != 0) std::abort();  // every error names the file
        return 0;
    }
    std::string source =
        winhost::tools::GenerateModuleSource(*definition, {data, data + (size < 64 ? size : 64)});
    if (source.empty()) std::abort();
    return 0;
}
