// JPEG, PNG, WebP, TIFF, HEIC and AVIF pictures, read by the outside picture library PICLIB.
#pragma once

#include <win/windows.h>

#include <string>

#include "imaging/decoded_picture.h"

// The words a photo carries about itself, as the library reads them (UTF-8; empty where the
// file says nothing).
struct PictureText {
    std::string dateTaken;  // "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"
    std::string camera;
    std::string title;
};

// Reads the picture file `name` fitted into targetWidth x targetHeight (never enlarged) as
// upright 24-bit rows with no colour table. kFailed when the library is missing, cannot read
// the file, or input stopped the decode (a picture is not shown half made).
// With `text`, the photo's words are read too, whether or not its rows decode.
DecodeResult DecodeLibraryPicture(const char* name, int targetWidth, int targetHeight,
                                  InputArrived inputArrived, DecodedPicture& picture,
                                  PictureText* text = nullptr);
