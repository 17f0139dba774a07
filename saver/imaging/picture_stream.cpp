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
    _fseek(stream, 0, SEEK_SET);
    return stream;
}
