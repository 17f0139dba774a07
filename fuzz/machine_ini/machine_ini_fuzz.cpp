// The input is a machine.ini text; a parse either fails with a line inside the text or
// gives a machine whose drives are distinct letters.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <winhost/machine.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int line = 0;
    std::string error;
    auto config = winhost::ParseMachineIni(text, "/prefix", &line, &error);
    if (!config) {
        size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (line < 1 || static_cast<size_t>(line) > lines || error.empty()) __builtin_trap();
        return 0;
    }
    std::set<char> letters;
    for (const auto& drive : config->drives)
        if (drive.letter < 'A' || drive.letter > 'Z' || !letters.insert(drive.letter).second)
            __builtin_trap();
    if (config->lastDrive < 'A' || config->lastDrive > 'Z') __builtin_trap();
    return 0;
}
