// The bitmap decoder on any bytes that begin with "BM", then the picture drawn.
#include "support/decoder_fuzzing.h"
#include "imaging/bmp_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'B', 'M'};
    HFILE file = decoder_fuzzing::OpenInput(data, size, kSignature, sizeof kSignature);
    if (file == HFILE_ERROR) return 0;
    DecodedPicture picture;
    // The saver's own limit unless its settings raise it.
    constexpr LONG kLargestBitmapFile = 2000000;
    DecodeResult result = DecodeBmp(file, kLargestBitmapFile, picture);
    _lclose(file);
    decoder_fuzzing::DrawAndFree(picture, result);
    return 0;
}
