// The slide's WebP loader (through the picture library) on any bytes that begin with the
// format's signature, then the picture drawn on a small palette screen.
#include "../pcd_slide/slide_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'R', 'I', 'F', 'F'};
    slide_fuzzing::LoadAndDraw(data, size, kSignature, sizeof kSignature);
    return 0;
}
