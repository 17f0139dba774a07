// A Photo CD image pack on any bytes that begin with its two 0xFF bytes, loaded through the
// slide's own Photo CD loader and the imaging library, then the picture drawn.
#include "slide_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {0xFF, 0xFF};
    slide_fuzzing::LoadAndDraw(data, size, kSignature, sizeof kSignature, "FUZZ.PCD");
    return 0;
}
