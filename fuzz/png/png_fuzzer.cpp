// The picture library's PNG decoding on any bytes that begin with the
// format's signature, then the picture drawn.
#include "support/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    decoder_fuzzing::RunLibraryDecoder(data, size, kSignature, sizeof kSignature);
    return 0;
}
