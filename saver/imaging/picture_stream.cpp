/*
 * Wraps an already open file in a buffered C stream for one decode: OpenPictureStream builds it on
 * a duplicated handle, and DecodeThroughStream lends it to the decoder and closes it whatever the
 * result.
 */
#include "imaging/picture_stream.h"

namespace {

constexpr size_t kStreamBufferSize = 4096;

}  // namespace

CRTFILE* OpenPictureStream(HFILE file) {
    HFILE duplicate = _dup(file);
    if (duplicate == HFILE_ERROR) return nullptr;
    CRTFILE* stream = _fdopen(duplicate, "rb");
    if (stream == nullptr) {
        _close(duplicate);
        return nullptr;
    }
    _setvbuf(stream, nullptr, _IOFBF, kStreamBufferSize);
    // A duplicated handle shares its file position with `file`, so without this the decoder would
    // start wherever the caller's last read ended.
    _fseek(stream, 0, SEEK_SET);
    return stream;
}

DecodeResult DecodeThroughStream(HFILE file, StreamDecoder decode, DecodedPicture& picture,
                                 InputArrived inputArrived) {
    CRTFILE* stream = OpenPictureStream(file);
    if (stream == nullptr) return DecodeResult::kFailed;
    DecodeResult result = decode(stream, picture, inputArrived);
    _fclose(stream);
    return result;
}
