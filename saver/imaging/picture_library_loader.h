// JPEG, PNG, WebP, TIFF, HEIC and AVIF pictures, read by the outside picture library PICLIB.
#pragma once

#include <win/windows.h>

#include "imaging/decoded_picture.h"

// Reads the picture file `name` fitted into targetWidth x targetHeight (never enlarged) as
// upright 24-bit rows with no colour table. kFailed when the library is missing, cannot read
// the file, or input stopped the decode (a picture is not shown half made).
DecodeResult DecodeLibraryPicture(const char* name, int targetWidth, int targetHeight,
                                  InputArrived inputArrived, DecodedPicture& picture);
