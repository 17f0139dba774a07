// The input of a fuzz target that reads files: one test machine for the whole run, and each
// input written over the same file on it, so that the reader under test opens it as a
// program would. Whatever the bytes, the reader must end in a result, never read past a
// buffer or hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include <winhost/testing.h>

namespace fuzz_support {

// Writes the input as the host file `relative` below the machine's prefix (folders made).
inline void WriteInputFile(const std::filesystem::path& relative, const uint8_t* data,
                           size_t size) {
    static auto machine = std::make_unique<winhost::testing::TestMachine>();
    static std::filesystem::path made;
    if (made != relative) {
        std::filesystem::create_directories((machine->prefix() / relative).parent_path());
        made = relative;
    }
    std::ofstream out(machine->prefix() / relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz_support
