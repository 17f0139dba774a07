// The client database readers under a fuzzer: each input is written as the database file
// of a test machine and read by one reader. The readers must end in a result, never read
// past a buffer or hang, whatever the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include <winhost/testing.h>

namespace zebfuzz {

inline const char* const kDatabase = "C:\\ZEB\\idb\\main.idx";

// One machine for the whole run; the input replaces the database file each time.
inline void WriteDatabase(const uint8_t* data, size_t size) {
    static std::unique_ptr<winhost::testing::TestMachine> machine =
        std::make_unique<winhost::testing::TestMachine>();
    static bool prepared = false;
    if (!prepared) {
        machine->WriteFile("drive_c/ZEB/idb/main.idx", "");
        prepared = true;
    }
    std::ofstream out(machine->driveC() / "ZEB" / "idb" / "main.idx",
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace zebfuzz
