// ZEBIsRegistered over any bytes: the account question.
#include "support/input_file.h"
#include "zebinfo_private.h"

// The host path written and the C: path asked about name the same file; any result but 0, 1 or 2
// traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::WriteInputFile("drive_c/ZEB/idb/main.idx", data, size);
    ZEBRESULT result = ZEBIsRegistered("C:\\ZEB\\idb\\main.idx");
    if (result != 0 && result != 1 && result != 2) __builtin_trap();
    return 0;
}
