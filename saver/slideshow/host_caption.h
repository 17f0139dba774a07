// A front-end run's caption: the caption template's fields filled from the file's host name
// and the photo's own words, in full Unicode, white with a dark outline so that it reads on
// light and dark pictures alike, as tall on the screen in millimetres whatever its pixels,
// and shortened in the middle with "…" to fit.
#pragma once

#include <win/windows.h>

#include <string_view>

#include "slideshow/caption_template.h"

class Slide;

// The fields of the slide's caption under the template; false when its file has no host name.
bool HostCaptionFields(const Slide& slide, std::string_view captionTemplate, CaptionFields& fields);
// The caption's line height in pixels on this screen: a set height in millimetres where the
// screen's size is known, else a share of its height.
int CaptionLineHeight(HDC dc);
// Draws the caption above the picture, or in the screen's corner when there is no room
// above it. False when the file has no host name (the caller draws the classic line).
bool DrawHostCaption(const Slide& slide, HDC dc);
