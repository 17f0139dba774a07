// ZEBDBExtract over any bytes: the connection settings and the dial string, into buffers of
// exactly the size a host must give, so that a write past them shows under the sanitizers.
#include <cstring>
#include <vector>

#include "support/input_file.h"
#include "zebinfo_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::WriteInputFile("drive_c/ZEB/idb/main.idx", data, size);
    std::vector<char> path(strlen("C:\\ZEB") + 14);
    strcpy(path.data(), "C:\\ZEB");
    std::vector<char> mpm(256), phone(256), network(256);
    WORD port = 0, speed = 0;
    ZEBRESULT result =
        ZEBDBExtract(path.data(), mpm.data(), &port, &speed, phone.data(), network.data());
    if (result != 0 && result != 2) __builtin_trap();
    if (result == 0 && (strlen(mpm.data()) > 255 || strlen(phone.data()) > 255)) __builtin_trap();
    return 0;
}
