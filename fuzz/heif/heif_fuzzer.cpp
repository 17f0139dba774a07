// The picture library's HEIC and AVIF decoding on any bytes whose first two, the top of the
// leading box's size, are zero as a picture's are, then the picture drawn.
#include "support/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {0x00, 0x00};
    decoder_fuzzing::RunLibraryDecoder(data, size, kSignature, sizeof kSignature);
    return 0;
}
