// LoadIcon and DrawIcon: the module's icon groups (RT_GROUP_ICON naming RT_ICON images)
// and the system's icons, which are drawn here in the style of the era.
#include <win/dialog.h>
#include <win/gdi.h>

#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "resource_file.h"
#include "resource_icon.h"

namespace winhost {
namespace {

// Turns icon names into handles that are plain pointers to decoded images in one process-wide
// store, and paints those images pixel by pixel. LoadIconA either draws a system icon or picks one
// image of the module's group and decodes its DIB, then caches the result so that a repeated load
// gives the same handle. DrawIcon and DestroyIcon search the store for the handle's address before
// they use it. One lock guards the store, and nothing is ever removed from it, so an image stays
// usable after the lock is released.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before the shift; a top byte of 128 or more would otherwise run
// into the sign bit of an int. Reading by bytes also needs no alignment.
uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The lock covers both containers. The pointers in the map refer to elements of the deque, whose
// push_back leaves existing elements where they are; a vector would move them and break every
// handle.
struct IconStore {
    std::mutex lock;
    std::deque<IconImage> icons;  // stable addresses: the handles point into it
    // The key is the address of the group's table entry, or null for a system icon, together with
    // the name.
    std::map<std::pair<const void*, std::string>, IconImage*> loaded;
};

IconStore& Store() {
    static IconStore store;
    return store;
}

// System icons, 32 x 32: a disc or a sign with a symbol, outlined in black.
IconImage SystemIcon(uint16_t id) {
    IconImage image;
    image.width = image.height = 32;
    image.pixels.assign(32 * 32, 0);
    // Clips to the 32 x 32 square and makes the pixel opaque; pixels never put stay 0, which is
    // transparent.
    auto put = [&](int x, int y, uint32_t colour) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) image.pixels[y * 32 + x] = 0xFF000000 | colour;
    };
    uint32_t fill = 0xFFFFFF;
    switch (id) {
        case 32513:
            fill = 0xFF0000;
            break;  // hand: red
        case 32514:
            fill = 0xFFFFFF;
            break;  // question: white
        case 32515:
            fill = 0xFFFF00;
            break;  // exclamation: yellow
        case 32516:
            fill = 0xFFFFFF;
            break;  // asterisk (information): white
        default:
            fill = 0xFFFFFF;
            break;  // application: a white window
    }
    // The application icon is a square window with a dark blue strip in rows 3 to 7, so it returns
    // before the disc is drawn.
    if (id == 32512) {
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < 30; ++x) {
                bool edge = x == 2 || x == 29 || y == 2 || y == 29;
                put(x, y, edge ? 0x000000 : (y < 8 ? 0x000080 : fill));
            }
        return image;
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The centre lies between pixels 15 and 16, which keeps the disc symmetric. In row 15,
            // column 1 is 14.51 away and stays clear, column 2 at 13.51 is outline, and column 3
            // at 12.51 is fill.
            double dx = x - 15.5, dy = y - 15.5;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r <= 14.5) put(x, y, r > 13.2 ? 0x000000 : fill);
        }
    uint32_t ink = id == 32513 ? 0xFFFFFF : (id == 32516 ? 0x0000FF : 0x000000);
    // Both corners are included: bar(14, 6, 17, 19) is 4 wide and 14 high.
    auto bar = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, ink);
    };
    switch (id) {
        case 32513:  // an X across the stop sign
            // Each row gets two pixels of one stroke and their mirror image about the centre: row
            // 9 fills columns 9 to 10 and 21 to 22.
            for (int i = 9; i <= 22; ++i) {
                bar(i, i, i + 1, i);
                bar(31 - i - 1, i, 31 - i, i);
            }
            break;
        case 32514:  // "?"
            bar(11, 7, 20, 9);
            bar(19, 9, 21, 15);
            bar(15, 15, 20, 17);
            bar(15, 17, 17, 20);
            bar(10, 9, 12, 11);
            bar(15, 23, 17, 25);
            break;
        case 32515:  // "!"
            bar(14, 6, 17, 19);
            bar(14, 22, 17, 25);
            break;
        default:  // "i"
            bar(14, 6, 17, 9);
            bar(14, 12, 17, 25);
            bar(12, 12, 14, 13);
            bar(12, 24, 19, 25);
            break;
    }
    return image;
}

// The caller must hold the store's lock. It is not taken here because LoadIconA already has it and
// std::mutex cannot be locked twice by one thread.
IconImage* Keep(IconImage image) {
    auto& store = Store();
    store.icons.push_back(std::move(image));
    return &store.icons.back();
}

// The icon image of a group that suits a 32 x 32 display best: the size nearest to 32,
// then the most colours.
const ResourceEntry* ChooseGroupImage(HINSTANCE instance, const ResourceEntry& group) {
    if (group.size < 6) return nullptr;
    size_t count = Word(group.data + 4);
    // The count comes from the file, so it is checked against the room after the 6-byte header: 34
    // bytes hold (34 - 6) / 14 = 2 entries, and a count of 3 rejects the whole group.
    if (count > (group.size - 6) / 14) return nullptr;
    const ResourceEntry* best = nullptr;
    // These starting values lose to any real entry, whose distance is at most 256 - 32 = 224.
    int bestDistance = 1 << 30, bestBits = -1;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = group.data + 6 + 14 * i;
        // The width is a single byte, so 256 is stored as 0.
        int width = e[0] ? e[0] : 256;
        int bits = Word(e + 6);
        uint16_t id = Word(e + 12);
        const ResourceEntry* image =
            FindModuleResource(instance, ResourceName{3, ""}, ResourceName{id, ""});
        // An entry whose image is absent from the module is passed over, so another size can still
        // be chosen.
        if (!image) continue;
        int distance = width > 32 ? width - 32 : 32 - width;
        // With a 16-pixel image and two of 32 pixels at 4 and 8 bits, the distances are 16, 0 and
        // 0, and the 8-bit one wins. On a full tie the earlier entry stays.
        if (distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = image;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

}  // namespace

// Every check comes before the first write, so a refused image leaves the output untouched.
bool DecodeIconImage(const uint8_t* data, size_t size, IconImage* image) {
    if (size < 40) return false;
    uint32_t headerSize = Dword(data);
    int32_t width = static_cast<int32_t>(Dword(data + 4));
    // The stored height counts the colour rows and the mask rows together: 64 for an icon 32
    // pixels high.
    int32_t doubledHeight = static_cast<int32_t>(Dword(data + 8));
    uint16_t bits = Word(data + 14);
    uint32_t compression = Dword(data + 16);
    uint32_t coloursUsed = Dword(data + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || width > 256 || doubledHeight <= 0 ||
        doubledHeight > 512 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    int height = doubledHeight / 2;
    if (height == 0) return false;
    // A colour count of zero means the full palette for the depth, such as 16 entries at 4 bits.
    size_t paletteCount = bits <= 8 ? (coloursUsed ? coloursUsed : (1u << bits)) : 0;
    if (paletteCount > 256) return false;
    size_t paletteOffset = headerSize;
    size_t xorOffset = paletteOffset + paletteCount * 4;
    // Rows are padded to 4 bytes. A 32 x 32 image at 4 bits with a 40-byte header and 16 colours
    // has its pixels at 104 in rows of 16 bytes, and its mask at 616 in rows of 4.
    size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t andOffset = xorOffset + xorStride * height;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    if (andOffset > size) return false;
    // Missing or cut-off mask data is tolerated: the image is then decoded without a mask.
    bool haveMask = andOffset + andStride * height <= size;

    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom first, so output row 0 reads the last stored line.
        const uint8_t* line = data + xorOffset + xorStride * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                // The leftmost pixel sits in the highest bits of its byte: the upper half at 4
                // bits, bit 7 at 1 bit.
                unsigned index;
                if (bits == 8)
                    index = line[x];
                else if (bits == 4)
                    index = (line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                else
                    index = (line[x / 8] >> (7 - x % 8)) & 1;
                // An index past a short palette keeps 0 here and ends as opaque black unless the
                // mask hides it.
                if (index < paletteCount) {
                    const uint8_t* q = data + paletteOffset + index * 4;
                    argb = 0xFF000000 | (q[2] << 16) | (q[1] << 8) | q[0];
                }
            } else if (bits == 24) {
                const uint8_t* p = line + x * 3;
                argb = 0xFF000000 | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                const uint8_t* p = line + x * 4;
                argb = (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                if (p[3]) anyAlpha = true;
            }
            image->pixels[static_cast<size_t>(row) * width + x] = argb;
        }
    }
    // The AND mask says which pixels are transparent, unless 32-bit pixels carry alpha.
    if (!(bits == 32 && anyAlpha)) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* mask =
                haveMask ? data + andOffset + andStride * (height - 1 - row) : nullptr;
            for (int x = 0; x < width; ++x) {
                uint32_t& p = image->pixels[static_cast<size_t>(row) * width + x];
                bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
                // Setting full alpha matters for 32-bit images whose alpha bytes are all zero;
                // DrawIcon would skip every pixel of them otherwise.
                p = transparent ? 0 : (p | 0xFF000000);
            }
        }
    }
    return true;
}

// Only addresses are compared, so an unknown handle is never read through. The lock is taken here,
// so a caller must not already hold it.
const IconImage* IconFromHandle(HICON icon) {
    if (!icon) return nullptr;
    auto& store = Store();
    std::lock_guard<std::mutex> hold(store.lock);
    for (const auto& image : store.icons)
        if (reinterpret_cast<const void*>(&image) == reinterpret_cast<const void*>(icon))
            return &image;
    return nullptr;
}

}  // namespace winhost

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    auto& store = winhost::Store();
    winhost::ResourceName wanted = winhost::ResourceNameFrom(name);
    // The "#" form gives a numeric name one key, whether it came as MAKEINTRESOURCE(5) or as "#5".
    std::string key = wanted.IsId() ? "#" + std::to_string(wanted.id) : wanted.text;
    // Held through the lookup and the decoding, so two threads cannot both load the same icon.
    std::lock_guard<std::mutex> hold(store.lock);
    if (!instance) {
        if (!wanted.IsId() || wanted.id < 32512 || wanted.id > 32516) return nullptr;
        auto found = store.loaded.find({nullptr, key});
        if (found != store.loaded.end()) return reinterpret_cast<HICON>(found->second);
        winhost::IconImage* image = winhost::Keep(winhost::SystemIcon(wanted.id));
        store.loaded[{nullptr, key}] = image;
        return reinterpret_cast<HICON>(image);
    }
    const auto* group =
        winhost::FindModuleResource(instance, winhost::ResourceName{14, ""}, wanted);
    if (!group) return nullptr;
    auto found = store.loaded.find({group, key});
    if (found != store.loaded.end()) return reinterpret_cast<HICON>(found->second);
    const auto* chosen = winhost::ChooseGroupImage(instance, *group);
    winhost::IconImage image;
    // A failure is not cached; the next call tries again.
    if (!chosen || !winhost::DecodeIconImage(chosen->data, chosen->size, &image)) return nullptr;
    winhost::IconImage* kept = winhost::Keep(std::move(image));
    store.loaded[{group, key}] = kept;
    return reinterpret_cast<HICON>(kept);
}

// Icons are shared resources of the module: they live as long as the process.
BOOL WINAPI DestroyIcon(HICON icon) {
    // Only reports whether the handle is known. Repeated loads share one image, so freeing it
    // would break the other holders and the cache.
    return winhost::IconFromHandle(icon) ? TRUE : FALSE;
}

}  // extern "C"

// Draws the icon's opaque pixels; the transparent ones leave what is below.
extern "C" BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
    const winhost::IconImage* image = winhost::IconFromHandle(icon);
    if (!image || !dc) return FALSE;
    for (int row = 0; row < image->height; ++row)
        for (int column = 0; column < image->width; ++column) {
            uint32_t argb = image->pixels[static_cast<size_t>(row) * image->width + column];
            // There is no blending: a pixel with alpha of 128 or more is drawn solid, a fainter
            // one is skipped.
            if ((argb >> 24) < 128) continue;
            SetPixel(dc, x + column, y + row,
                     RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
        }
    return TRUE;
}
