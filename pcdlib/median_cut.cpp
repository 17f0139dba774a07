#include "median_cut.h"

#include <algorithm>
#include <array>

namespace pcd {
namespace {

constexpr int kBins = 32 * 32 * 32;

inline int BinOf(uint8_t r, uint8_t g, uint8_t b) {
    return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

struct Bin {
    uint32_t count = 0;
    uint64_t r = 0, g = 0, b = 0;  // sums of the full 8-bit values that fell in the bin
};

struct Box {
    std::vector<int> bins;  // indices of occupied bins
    uint64_t weight = 0;
    int lo[3] = {31, 31, 31};
    int hi[3] = {0, 0, 0};
};

int Channel(int bin, int axis) {
    return (bin >> (10 - 5 * axis)) & 31;
}

void Measure(Box& box, const std::vector<Bin>& histogram) {
    box.weight = 0;
    for (int a = 0; a < 3; ++a) box.lo[a] = 31, box.hi[a] = 0;
    for (int bin : box.bins) {
        box.weight += histogram[bin].count;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(box.lo[a], Channel(bin, a));
            box.hi[a] = std::max(box.hi[a], Channel(bin, a));
        }
    }
}

int LongestAxis(const Box& box) {
    int best = 0;
    for (int a = 1; a < 3; ++a)
        if (box.hi[a] - box.lo[a] > box.hi[best] - box.lo[best]) best = a;
    return best;
}

}  // namespace

ColourReduction::ColourReduction(const uint8_t* rgb, const uint8_t* present, size_t pixels,
                                 int maxColours)
    : nearest_(kBins, -1) {
    std::vector<Bin> histogram(kBins);
    for (size_t i = 0; i < pixels; ++i) {
        if (present && !present[i]) continue;
        const uint8_t* p = rgb + i * 3;
        Bin& bin = histogram[BinOf(p[0], p[1], p[2])];
        ++bin.count;
        bin.r += p[0];
        bin.g += p[1];
        bin.b += p[2];
    }
    Box all;
    for (int i = 0; i < kBins; ++i)
        if (histogram[i].count) all.bins.push_back(i);
    if (all.bins.empty()) {
        palette_.push_back({0, 0, 0});
        byGreen_.push_back(0);
        return;
    }
    Measure(all, histogram);
    std::vector<Box> boxes{all};

    // Split the box with the most pixels that can still be split, at the median of its
    // longest side, until there are enough boxes.
    while (static_cast<int>(boxes.size()) < maxColours) {
        int pick = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            if (boxes[i].bins.size() < 2) continue;
            if (pick < 0 || boxes[i].weight > boxes[pick].weight) pick = i;
        }
        if (pick < 0) break;
        Box& box = boxes[pick];
        int axis = LongestAxis(box);
        std::sort(box.bins.begin(), box.bins.end(),
                  [axis](int a, int b) { return Channel(a, axis) < Channel(b, axis); });
        uint64_t half = box.weight / 2, running = 0;
        size_t cut = 0;
        while (cut < box.bins.size() - 1) {
            running += histogram[box.bins[cut]].count;
            ++cut;
            if (running >= half) break;
        }
        Box upper;
        upper.bins.assign(box.bins.begin() + static_cast<std::ptrdiff_t>(cut), box.bins.end());
        box.bins.resize(cut);
        Measure(box, histogram);
        Measure(upper, histogram);
        boxes.push_back(std::move(upper));
    }

    for (const Box& box : boxes) {
        uint64_t n = 0, r = 0, g = 0, b = 0;
        for (int bin : box.bins) {
            n += histogram[bin].count;
            r += histogram[bin].r;
            g += histogram[bin].g;
            b += histogram[bin].b;
        }
        palette_.push_back({static_cast<uint8_t>((r + n / 2) / n),
                            static_cast<uint8_t>((g + n / 2) / n),
                            static_cast<uint8_t>((b + n / 2) / n)});
    }
    for (size_t i = 0; i < palette_.size(); ++i) byGreen_.push_back(static_cast<uint8_t>(i));
    std::stable_sort(byGreen_.begin(), byGreen_.end(),
                     [this](uint8_t a, uint8_t b) { return palette_[a].g < palette_[b].g; });
}

uint8_t ColourReduction::IndexOf(uint8_t r, uint8_t g, uint8_t b) {
    int bin = BinOf(r, g, b);
    if (nearest_[bin] >= 0) return static_cast<uint8_t>(nearest_[bin]);
    // The centre of the bin stands for every colour in it. The nearest colour is looked for
    // outwards from the colours of the same green, in both directions, until the green alone
    // puts every further colour farther than the best one found; of equally near colours the
    // one that comes first in the palette is taken, as a search through the whole palette in
    // its order would.
    const int cr = (r & 0xF8) | 4, cg = (g & 0xF8) | 4, cb = (b & 0xF8) | 4;
    int best = 0;
    int bestDistance = 1 << 30;
    auto consider = [&](int i) {
        int dr = palette_[i].r - cr, dg = palette_[i].g - cg, db = palette_[i].b - cb;
        int distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (distance < bestDistance || (distance == bestDistance && i < best))
            bestDistance = distance, best = i;
    };
    const int n = static_cast<int>(byGreen_.size());
    const int start = static_cast<int>(
        std::lower_bound(byGreen_.begin(), byGreen_.end(), cg,
                         [this](uint8_t i, int green) { return palette_[i].g < green; }) -
        byGreen_.begin());
    for (int k = start; k < n; ++k) {
        int dg = palette_[byGreen_[k]].g - cg;
        if (dg * dg * 4 > bestDistance) break;
        consider(byGreen_[k]);
    }
    for (int k = start - 1; k >= 0; --k) {
        int dg = cg - palette_[byGreen_[k]].g;
        if (dg * dg * 4 > bestDistance) break;
        consider(byGreen_[k]);
    }
    nearest_[bin] = static_cast<int16_t>(best);
    return static_cast<uint8_t>(best);
}

}  // namespace pcd
