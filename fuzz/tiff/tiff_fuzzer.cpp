// The picture library's TIFF decoding on any bytes that begin with either
// byte order's signature, then the picture drawn.
#include "support/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kIntel[] = {'I', 'I', 42, 0};
    static const uint8_t kMotorola[] = {'M', 'M', 0, 42};
    const uint8_t* signature = size > 0 && data[0] == 'M' ? kMotorola : kIntel;
    decoder_fuzzing::RunLibraryDecoder(data, size, signature, sizeof kIntel);
    return 0;
}
