// LoadBmp on any bytes that begin with "BM", then the picture drawn.
#include "slide_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'B', 'M'};
    slide_fuzzing::LoadAndDraw(data, size, kSignature, sizeof kSignature);
    return 0;
}
