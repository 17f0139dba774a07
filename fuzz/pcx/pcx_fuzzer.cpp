// The PCX decoder on any bytes, with the maker byte set and the version byte taken to one of
// the five the saver reads, then the picture drawn.
#include "support/decoder_fuzzing.h"
#include "imaging/pcx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kVersions[] = {0, 2, 3, 4, 5};
    uint8_t signature[2] = {10, kVersions[size > 1 ? data[1] % 5 : 0]};
    // A file's own version stays when the saver reads it, so corpus files keep theirs.
    if (size > 1 && data[1] <= 5 && data[1] != 1) signature[1] = data[1];
    decoder_fuzzing::RunStreamDecoder(data, size, signature, sizeof signature, DecodePcx);
    return 0;
}
