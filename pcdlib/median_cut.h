// Choosing at most N colours for a picture (median cut over a 15-bit histogram) and
// mapping each pixel to the nearest chosen colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcd {

struct Colour {
    uint8_t r, g, b;
};

class ColourReduction {
  public:
    // `rgb` holds pixel triples R, G, B; only pixels whose `present` byte is set count
    // (`present` may be null: all count).
    ColourReduction(const uint8_t* rgb, const uint8_t* present, size_t pixels, int maxColours);

    const std::vector<Colour>& palette() const { return palette_; }
    // The palette index for a colour.
    uint8_t IndexOf(uint8_t r, uint8_t g, uint8_t b);

  private:
    std::vector<Colour> palette_;
    std::vector<int16_t> nearest_;  // per 15-bit colour: palette index, or -1 not yet known
    std::vector<uint8_t> byGreen_;  // palette indices in the order of their green, for IndexOf
};

}  // namespace pcd
