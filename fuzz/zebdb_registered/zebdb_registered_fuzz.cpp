// ZEBIsRegistered over any bytes: the account question.
#include "input_file.h"

#include "zebinfo_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zebfuzz::WriteDatabase(data, size);
    ZEBRESULT result = ZEBIsRegistered(zebfuzz::kDatabase);
    if (result != 0 && result != 1 && result != 2) __builtin_trap();
    return 0;
}
