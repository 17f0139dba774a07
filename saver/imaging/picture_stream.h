// The GIF and PCX decoders read through a buffered stream, which they take over a duplicate
// of the open file's handle so that closing the stream leaves the file open.
#pragma once

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// A read stream of 4096-byte buffers on a duplicate of `file`, at the file's start; null when
// the handle cannot be duplicated or the stream made. Closed with _fclose.
CRTFILE* OpenPictureStream(HFILE file);

// A decoder that reads through such a stream (GIF, PCX).
using StreamDecoder = DecodeResult (*)(CRTFILE*, DecodedPicture&, InputArrived);

// Runs `decode` on the open file through a stream of its own, closed again after; kFailed when
// the stream cannot be made.
DecodeResult DecodeThroughStream(HFILE file, StreamDecoder decode, DecodedPicture& picture,
                                 InputArrived inputArrived);
