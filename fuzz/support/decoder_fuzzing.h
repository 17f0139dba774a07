// What the picture decoder fuzz targets share: the input written as a picture file on drive C
// of a small machine, with the type's first bytes in place, and the picture a decoder gives
// drawn on that machine's screen and freed, so that no header value can make a decoder, or
// the drawing of what it gave, reach outside a block, overflow or hang.
//
// The input's first byte, which the type's signature may then overwrite, chooses the screen
// the picture is drawn on: bits 0-1 give 8 bits with a palette, 16, 24 or 32 bits; bit 2
// draws it stretched to the screen rather than as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include <win/windows.h>

#include "imaging/decoded_picture.h"
#include "imaging/picture_stream.h"

namespace decoder_fuzzing {

// The decoders run as no input ever arrives.
bool NoInput();

// Writes the input as C:\FUZZ.PIC with `signature` over its first bytes, opens it for reading
// and returns the handle (HFILE_ERROR when it cannot be opened).
HFILE OpenInput(const uint8_t* data, size_t size, const uint8_t* signature, size_t signatureSize);

// Draws the picture when the decoder gave one, and frees whatever it made.
void DrawAndFree(DecodedPicture& picture, DecodeResult result);

// The whole run of a decoder that reads through a picture stream (GIF, PCX): the input opened
// as above, decoded as the slide reads it, drawn and freed.
void RunStreamDecoder(const uint8_t* data, size_t size, const uint8_t* signature,
                      size_t signatureSize, StreamDecoder decode);

// The same for the picture library (JPEG, PNG, WebP, TIFF, HEIC, AVIF), which opens the file
// by its name and fits the picture into the screen, and reads the photo's words.
void RunLibraryDecoder(const uint8_t* data, size_t size, const uint8_t* signature,
                       size_t signatureSize);

}  // namespace decoder_fuzzing
