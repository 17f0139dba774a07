// The Photo CD loader drives the outside imaging library, which is not linked into the saver
// yet: until it is, an image pack is a picture the saver cannot read.
#include "slideshow/slide.h"

int16_t Slide::LoadPhotoCd(const char* name) {
    (void)name;
    return SlideFailed;
}
