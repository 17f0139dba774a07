// The GIF decoder on any bytes that begin with "GIF8", then the picture drawn.
#include "support/decoder_fuzzing.h"
#include "imaging/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'G', 'I', 'F', '8'};
    decoder_fuzzing::RunStreamDecoder(data, size, kSignature, sizeof kSignature, DecodeGif);
    return 0;
}
