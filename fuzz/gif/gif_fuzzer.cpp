// The GIF decoder on any bytes that begin with "GIF8", then the picture drawn.
#include "decoder_fuzzing.h"
#include "imaging/gif_decoder.h"
#include "imaging/picture_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[] = {'G', 'I', 'F', '8'};
    HFILE file = decoder_fuzzing::OpenInput(data, size, kSignature, sizeof kSignature);
    if (file == HFILE_ERROR) return 0;
    DecodedPicture picture;
    DecodeResult result = DecodeResult::kFailed;
    if (CRTFILE* stream = OpenPictureStream(file)) {
        result = DecodeGif(stream, picture, decoder_fuzzing::NoInput);
        _fclose(stream);
    }
    _lclose(file);
    decoder_fuzzing::DrawAndFree(picture, result);
    return 0;
}
