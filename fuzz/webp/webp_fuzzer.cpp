// The picture library's WebP decoding on any bytes that begin with the
// format's signature, then the picture drawn.
#include "support/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'R', 'I', 'F', 'F'};
    decoder_fuzzing::RunLibraryDecoder(data, size, kSignature, sizeof kSignature);
    return 0;
}
