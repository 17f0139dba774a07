// The library's calls: a small table of open packs, each decoded at the chosen resolution
// when a caller first needs its pixels.
#include "pcdlib.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "median_cut.h"
#include "pack_image.h"

namespace {

// A pack that holds no more than the Base picture; nothing past it is read.
constexpr LONG kPackBytesNeeded = 788480;
constexpr int kMaxOpenPacks = 16;
constexpr int kMaxPaletteColours = 254;  // so the display's palette can hold them all
// One block size serves each output kind: a 40-byte header plus 256 entries of 4 bytes, 1064 bytes
// in all. True colour leaves the table zeroed.
constexpr size_t kDescriptionBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// State behind one handle. The bytes and info are set when the pack is opened; resolution, kind
// and abort can change at any time between calls. The picture and colours are caches that
// Picture() and Colours() bring up to date, so other code should reach them through those two.
struct OpenPack {
    std::vector<uint8_t> bytes;
    pcd::PackInfo info;
    uint16_t resolution = PCD_RES_BASE;
    uint16_t kind = PCD_OUTPUT_PALETTE8;
    PCDABORTPROC abort = nullptr;
    // The picture and its colours at `decodedResolution`, made on first need.
    std::optional<pcd::RgbPicture> picture;
    uint16_t decodedResolution = 0;
    std::unique_ptr<pcd::ColourReduction> colours;
};

// Slot i belongs to handle i + 1, which leaves 0 free to mean "no pack". An empty pointer marks a
// free slot.
std::unique_ptr<OpenPack> packs[kMaxOpenPacks];

// Turns a handle into its pack, or null for 0, for a number past the table and for a slot that is
// not in use. The exported calls that take a handle rely on this check before touching the pack.
OpenPack* Find(uint16_t image) {
    if (image == 0 || image > kMaxOpenPacks) return nullptr;
    return packs[image - 1].get();
}

// Returns the cached picture, decoding again only when none exists or the resolution has changed
// since. The reference stays valid until a later call decodes anew or the pack is closed. Changing
// the output kind does not cost a decode, because RGB and luma are kept side by side.
const pcd::RgbPicture& Picture(OpenPack& pack) {
    if (!pack.picture || pack.decodedResolution != pack.resolution) {
        pack.picture = pcd::DecodePicture(pack.bytes.data(), pack.bytes.size(), pack.resolution,
                                          pack.info.rotation);
        pack.decodedResolution = pack.resolution;
        // The palette was drawn from the previous picture's pixels, so it must go with it;
        // Colours() rebuilds it on the next request.
        pack.colours.reset();
    }
    return *pack.picture;
}

// Calls Picture() first, since that call may drop a stale palette; testing `colours` before it
// could return one made for another resolution. The present map is passed along with the pixels.
pcd::ColourReduction& Colours(OpenPack& pack) {
    const pcd::RgbPicture& picture = Picture(pack);
    if (!pack.colours)
        pack.colours = std::make_unique<pcd::ColourReduction>(
            picture.rgb.data(), picture.present.data(),
            static_cast<size_t>(picture.width) * picture.height, kMaxPaletteColours);
    return *pack.colours;
}

int BytesPerPixel(const OpenPack& pack) {
    return pack.kind == PCD_OUTPUT_RGB24 ? 3 : 1;
}

// Adapts the caller's callback to the form WriteUprightRows expects; the context is the OpenPack
// itself. Without a callback the writing goes on, and only a result of exactly 1 stops it.
bool AskAbort(void* context) {
    const OpenPack* pack = static_cast<const OpenPack*>(context);
    return pack->abort && pack->abort(0, 0) == 1;
}

// The bytes of the pack closed last, kept for the next one: a slide show opens one pack
// after another, and fresh memory for each would be faulted in and cleared every time.
std::vector<uint8_t> spareBytes;

// Reads the first bytes of the pack through the platform's file calls.
bool ReadPack(LPCSTR fileName, std::vector<uint8_t>& bytes) {
    HFILE file = _lopen(fileName, OF_READ);
    if (file == HFILE_ERROR) return false;
    // Seeking to the end yields the file length; the second seek must bring the position back to 0
    // before the reads below.
    LONG size = _llseek(file, 0, 2);
    if (size < 0 || _llseek(file, 0, 0) != 0) {
        _lclose(file);
        return false;
    }
    bytes.resize(static_cast<size_t>(size < kPackBytesNeeded ? size : kPackBytesNeeded));
    size_t done = 0;
    while (done < bytes.size()) {
        // Reads at most 32768 bytes at a time: a 70000-byte file takes chunks of 32768, 32768 and
        // 4464.
        UINT chunk = static_cast<UINT>(bytes.size() - done > 0x8000 ? 0x8000 : bytes.size() - done);
        UINT got = _lread(file, bytes.data() + done, chunk);
        // An error or early end keeps what has arrived so far. The buffer is then cut to that
        // length, and the decoder marks the rows it lacks as absent.
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) break;
        done += got;
    }
    bytes.resize(done);
    _lclose(file);
    return true;
}

// Maps quarter turns to the codes callers know: 0, 1, 2, 3 become 0, 4, 3, 7. The codes do not
// follow the turn count, so the two must not be mixed.
uint16_t OrientationCode(int rotation) {
    switch (rotation) {
        case 1:
            return PCD_ORIENT_PORTRAIT_TURN_LEFT;
        case 2:
            return PCD_ORIENT_LANDSCAPE_UPSIDE_DOWN;
        case 3:
            return PCD_ORIENT_PORTRAIT_TURN_RIGHT;
        default:
            return PCD_ORIENT_LANDSCAPE;
    }
}

}  // namespace

extern "C" {

// Fills the lowest free slot. The handle is zeroed first and the pack enters the table only after
// it has been read and recognised, so a failure past the argument check leaves the caller with 0
// and the slot still free.
int16_t WINAPI PCDOPEN(LPCSTR fileName, uint16_t* image) {
    if (!fileName || !image) return PCD_ERR_BAD_ARGUMENT;
    *image = 0;
    int slot = 0;
    while (slot < kMaxOpenPacks && packs[slot]) ++slot;
    if (slot == kMaxOpenPacks) return PCD_ERR_TOO_MANY_OPEN;
    auto pack = std::make_unique<OpenPack>();
    // Takes over the spare buffer's memory; ReadPack then resizes it to this file. If opening
    // fails, that memory is released with the pack.
    pack->bytes.swap(spareBytes);
    if (!ReadPack(fileName, pack->bytes)) return PCD_ERR_CANNOT_READ;
    pack->info = pcd::ReadPackInfo(pack->bytes.data(), pack->bytes.size());
    if (!pack->info.isImagePack) return PCD_ERR_NOT_A_PACK;
    packs[slot] = std::move(pack);
    *image = static_cast<uint16_t>(slot + 1);
    return PCD_OK;
}

int16_t WINAPI PCDCLOSE(uint16_t image) {
    if (!Find(image)) return PCD_ERR_BAD_HANDLE;
    // Must come before the reset, which destroys the pack. The swap keeps this pack's buffer as
    // the spare, and the former spare is freed with the pack.
    packs[image - 1]->bytes.swap(spareBytes);
    packs[image - 1].reset();
    return PCD_OK;
}

// The callback stays in force for this pack until it is replaced or the pack is closed; null turns
// the asking off. The last two arguments are ignored.
int16_t WINAPI PCDSETABORTCALLBACK(uint16_t image, PCDABORTPROC callback, int16_t, int16_t) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    pack->abort = callback;
    return PCD_OK;
}

int16_t WINAPI PCDGETORIENTATION(uint16_t image, uint16_t* orientation) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (!orientation) return PCD_ERR_BAD_ARGUMENT;
    *orientation = OrientationCode(pack->info.rotation);
    return PCD_OK;
}

int16_t WINAPI PCDSETOUTPUTKIND(uint16_t image, uint16_t kind) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (kind != PCD_OUTPUT_GREY && kind != PCD_OUTPUT_RGB24 && kind != PCD_OUTPUT_PALETTE8)
        return PCD_ERR_BAD_ARGUMENT;
    pack->kind = kind;
    return PCD_OK;
}

// Only records the choice. A picture already decoded stays until Picture() notices the mismatch,
// so setting the resolution is cheap even when no pixels are wanted.
int16_t WINAPI PCDSETRESOLUTION(uint16_t image, uint16_t resolution) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (resolution < PCD_RES_BASE16 || resolution > PCD_RES_BASE) return PCD_ERR_BAD_ARGUMENT;
    pack->resolution = resolution;
    return PCD_OK;
}

int16_t WINAPI PCDGETEXTENT(uint16_t image, int16_t* rectangle) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (!rectangle) return PCD_ERR_BAD_ARGUMENT;
    // One or three quarter turns swap the sides: Base is stored as 768 x 512 and reported as 512 x
    // 768. The rectangle is left, top, width, height with the origin at 0.
    bool turned = pack->info.rotation == 1 || pack->info.rotation == 3;
    int w = pcd::StoredWidth(pack->resolution), h = pcd::StoredHeight(pack->resolution);
    rectangle[0] = 0;
    rectangle[1] = 0;
    rectangle[2] = static_cast<int16_t>(turned ? h : w);
    rectangle[3] = static_cast<int16_t>(turned ? w : h);
    return PCD_OK;
}

// Hands the caller a movable block holding a BITMAPINFO for the current resolution and kind, to be
// released through PCDFREEBITMAPBLOCK. Palette output has to decode the picture here, because its
// colours come from the pixels. Changing the resolution afterwards makes the description stale for
// PCDWRITEROWS.
int16_t WINAPI PCDDESCRIBEBITMAP(uint16_t image, int16_t*, HGLOBAL* description) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (!description) return PCD_ERR_BAD_ARGUMENT;
    *description = nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDescriptionBytes);
    if (!block) return PCD_ERR_NO_MEMORY;
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(block));
    if (!info) {
        GlobalFree(block);
        return PCD_ERR_NO_MEMORY;
    }
    int16_t extent[4];
    PCDGETEXTENT(image, extent);
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = extent[2];
    header.biHeight = extent[3];
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(BytesPerPixel(*pack) * 8);
    header.biCompression = BI_RGB;
    // No row padding is added: the widths in use, 128 to 768, are multiples of 4, so a row is
    // already a whole number of four-byte units in either pixel size.
    header.biSizeImage = static_cast<DWORD>(extent[2]) * extent[3] * BytesPerPixel(*pack);
    if (pack->kind == PCD_OUTPUT_GREY) {
        for (int i = 0; i < 256; ++i)
            info->bmiColors[i] =
                RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        header.biClrUsed = 256;
    } else if (pack->kind == PCD_OUTPUT_PALETTE8) {
        const auto& palette = Colours(*pack).palette();
        for (size_t i = 0; i < palette.size(); ++i)
            info->bmiColors[i] = RGBQUAD{palette[i].b, palette[i].g, palette[i].r, 0};
        header.biClrUsed = static_cast<DWORD>(palette.size());
    }
    GlobalUnlock(block);
    *description = block;
    return PCD_OK;
}

int16_t WINAPI PCDFREEBITMAPBLOCK(HGLOBAL description) {
    if (!description) return PCD_ERR_BAD_ARGUMENT;
    GlobalFree(description);
    return PCD_OK;
}

// Two ways lead to the same bottom-up rows: a direct decode for unturned or upside-down packs, and
// the cached picture for quarter turns and palette output. The destination needs stride times
// height bytes, which cannot be checked here. A write stopped by the callback still returns
// PCD_OK.
int16_t WINAPI PCDWRITEROWS(uint16_t image, int16_t, int16_t, BYTE* destination, DWORD stride) {
    OpenPack* pack = Find(image);
    if (!pack) return PCD_ERR_BAD_HANDLE;
    if (!destination) return PCD_ERR_BAD_ARGUMENT;
    const int bytes = BytesPerPixel(*pack);
    // True colour and grey of a picture whose rows stay rows: decoded in one pass straight
    // into the caller's rows, with no picture in between.
    if (pack->kind != PCD_OUTPUT_PALETTE8 &&
        (pack->info.rotation == 0 || pack->info.rotation == 2)) {
        if (stride < static_cast<DWORD>(pcd::StoredWidth(pack->resolution) * bytes))
            return PCD_ERR_BAD_ARGUMENT;
        pcd::WriteUprightRows(pack->bytes.data(), pack->bytes.size(), pack->resolution,
                              pack->info.rotation, pack->kind == PCD_OUTPUT_GREY, destination,
                              stride, AskAbort, pack);
        return PCD_OK;
    }
    const pcd::RgbPicture& picture = Picture(*pack);
    // Colours() asks for the picture again, but the resolution has not changed, so `picture` above
    // stays valid.
    pcd::ColourReduction* colours = pack->kind == PCD_OUTPUT_PALETTE8 ? &Colours(*pack) : nullptr;
    if (stride < static_cast<DWORD>(picture.width * bytes)) return PCD_ERR_BAD_ARGUMENT;

    // Bottom row first, as device-independent bitmaps keep their rows. Pixels the pack did
    // not hold are left as the destination had them.
    for (int row = 0; row < picture.height; ++row) {
        // Destination row 0 takes the last picture row: with 512 rows, row 0 reads y = 511 and row
        // 511 reads y = 0.
        int y = picture.height - 1 - row;
        BYTE* out = destination + static_cast<size_t>(row) * stride;
        size_t at = static_cast<size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x, ++at) {
            if (!picture.present[at]) continue;
            const uint8_t* rgb = &picture.rgb[at * 3];
            switch (pack->kind) {
                case PCD_OUTPUT_RGB24:
                    out[x * 3 + 0] = rgb[2];
                    out[x * 3 + 1] = rgb[1];
                    out[x * 3 + 2] = rgb[0];
                    break;
                case PCD_OUTPUT_GREY:
                    out[x] = picture.luma[at];
                    break;
                default:
                    // The index refers to the same palette PCDDESCRIBEBITMAP copies into the
                    // colour table, as both come from the cached reduction.
                    out[x] = colours->IndexOf(rgb[0], rgb[1], rgb[2]);
                    break;
            }
        }
        if (pack->abort && pack->abort(0, 0) == 1) break;
    }
    return PCD_OK;
}

}  // extern "C"
