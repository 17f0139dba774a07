// The GIF decoder on any bytes that begin with "GIF8", then the picture drawn.
#include "../bmp/slide_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'G', 'I', 'F', '8'};
    slide_fuzzing::LoadAndDraw(data, size, kSignature, sizeof kSignature);
    return 0;
}
