// GetLongPathName: the drive map knows each component's host name; the program sees it in
// its ANSI code page.
#include <win/kernel.h>

#include <cstring>
#include <string>

#include "drive/drive_map.h"
#include "kernel/code_page.h"

namespace winhost::kernel {
namespace {

// UTF-8 host names to UTF-16 units for the code page conversion; a byte that is not part of
// a well-formed sequence stands for itself as Latin-1, as a name written on another system
// would read.
std::string AnsiFromHostName(const std::string& name) {
    std::string units;
    auto unit = [&units](uint32_t u) {
        units.push_back(static_cast<char>(u & 0xFF));
        units.push_back(static_cast<char>(u >> 8));
    };
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    size_t n = name.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        int extra = c >= 0xC2 && c < 0xE0   ? 1
                    : c >= 0xE0 && c < 0xF0 ? 2
                    : c >= 0xF0 && c < 0xF5 ? 3
                                            : 0;
        if (extra > 0 && i + static_cast<size_t>(extra) < n) {
            uint32_t code = c & (0x3Fu >> extra);
            bool good = true;
            for (int k = 1; k <= extra && good; ++k) {
                good = (p[i + k] & 0xC0) == 0x80;
                code = code << 6 | (p[i + k] & 0x3F);
            }
            if (good) {
                unit(code > 0xFFFF ? '?' : code);
                i += static_cast<size_t>(extra) + 1;
                continue;
            }
        }
        unit(c);
        ++i;
    }
    return AnsiFromUtf16(reinterpret_cast<const uint8_t*>(units.data()), units.size() / 2);
}

}  // namespace
}  // namespace winhost::kernel

extern "C" DWORD WINAPI GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size) {
    using namespace winhost::kernel;
    if (!shortPath || !*shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD error = ERROR_PATH_NOT_FOUND;
    auto resolved = Resolve(shortPath, &error);
    if (!resolved || !resolved->exists) {
        SetLastError(resolved ? ERROR_FILE_NOT_FOUND : error);
        return 0;
    }
    std::string full(1, static_cast<char>('A' + resolved->drive));
    full += ":\\";
    std::filesystem::path relative = resolved->host.lexically_relative(resolved->root);
    bool first = true;
    for (const auto& part : relative) {
        if (part == ".") continue;
        if (!first) full += '\\';
        full += AnsiFromHostName(part.string());
        first = false;
    }
    if (!longPath || size <= full.size()) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(longPath, full.c_str(), full.size() + 1);
    return static_cast<DWORD>(full.size());
}
