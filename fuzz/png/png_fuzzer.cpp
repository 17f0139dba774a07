// The slide's PNG loader (through the picture library) on any bytes that begin with the
// format's signature, then the picture drawn on a small palette screen.
#include "../pcd_slide/slide_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    slide_fuzzing::LoadAndDraw(data, size, kSignature, sizeof kSignature);
    return 0;
}
