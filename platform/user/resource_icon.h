// Icons: the decoded form behind an HICON, for the code that draws them.
#pragma once

#include <cstdint>
#include <vector>

#include <win/windef.h>
#include <winhost/visibility.h>

namespace winhost {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first; alpha 0 is transparent
};

// The image of an icon handle made by LoadIcon; null for anything else.
WINHOST_TREE_CALL const IconImage* IconFromHandle(HICON icon);

// Decodes one icon image of an icon resource (a DIB with its AND mask); false when damaged.
WINHOST_TREE_CALL bool DecodeIconImage(const uint8_t* data, size_t size, IconImage* image);

}  // namespace winhost
