// A rectangle of pixels that a device context draws on: the screen, or a memory bitmap.
// On a palette device the pixels are hardware palette indices, otherwise 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

namespace winhost::gdi {

struct Surface {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;   // indexed: width * height, top row first
    std::vector<uint32_t> colours;  // otherwise: width * height, top row first

    void Resize(int w, int h, bool isIndexed) {
        width = w;
        height = h;
        indexed = isIndexed;
        indices.assign(isIndexed ? size_t(w) * h : 0, 0);
        colours.assign(isIndexed ? 0 : size_t(w) * h, 0);
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // A device pixel: an index on indexed surfaces, 0x00RRGGBB otherwise.
    uint32_t Get(int x, int y) const {
        size_t at = size_t(y) * width + x;
        return indexed ? indices[at] : colours[at];
    }
    void Put(int x, int y, uint32_t pixel) {
        size_t at = size_t(y) * width + x;
        if (indexed)
            indices[at] = uint8_t(pixel);
        else
            colours[at] = pixel;
    }
};

}  // namespace winhost::gdi
