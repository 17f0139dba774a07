// The slide record: construction with the type dispatch by the file's first two bytes, the
// small accessors, and destruction.
#include "slideshow/slide.h"

#include <cstring>

#include "settings/settings.h"

namespace {

// First two bytes of each picture type, read as a little-endian word.
constexpr uint16_t kPcxVersion0 = 0x000A;
constexpr uint16_t kPcxVersion2 = 0x020A;
constexpr uint16_t kPcxVersion3 = 0x030A;
constexpr uint16_t kPcxVersion4 = 0x040A;
constexpr uint16_t kPcxVersion5 = 0x050A;
constexpr uint16_t kGifSignature = 0x4947;     // "GI"
constexpr uint16_t kBitmapSignature = 0x4D42;  // "BM"
constexpr uint16_t kPhotoCdSignature = 0xFFFF;
// Today's formats, read by the picture library, which checks the rest of their signatures.
constexpr uint16_t kJpegSignature = 0xD8FF;          // FF D8
constexpr uint16_t kPngSignature = 0x5089;           // 89 "P"
constexpr uint16_t kWebpSignature = 0x4952;          // "RI" of its RIFF header
constexpr uint16_t kTiffIntelSignature = 0x4949;     // "II"
constexpr uint16_t kTiffMotorolaSignature = 0x4D4D;  // "MM"
// HEIC and AVIF open with an `ftyp` box, whose size is far below 64 KiB.
constexpr uint16_t kIsoMediaSignature = 0x0000;

// The packs of a Photo CD that are no pictures to show: its start-up, information and
// overview packs. Matched as written, case and all.
bool IsPhotoCdServicePack(const char* path) {
    return std::strstr(path, "STARTUP.PCD") != nullptr ||
           std::strstr(path, "INFO.PCD") != nullptr || std::strstr(path, "OVERVIEW.PCD") != nullptr;
}

bool PhotoDiscInDrive() {
    return theSettings != nullptr && theSettings->photoDiscInDrive != 0;
}

bool TodaysFormats() {
    return theSettings != nullptr && theSettings->TodaysFormats != 0;
}

}  // namespace

Slide::Slide(const char* name) : rect{0, 0, 0, 0}, state(SlideFailed) {
    fileName = nullptr;
    if (name != nullptr) {
        size_t length = std::strlen(name) + 1;
        fileName = static_cast<char*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(length)));
        if (fileName != nullptr) std::memcpy(fileName, name, length);
    }

    logPalette = nullptr;
    palette = nullptr;
    bits = nullptr;
    lockedBits = nullptr;
    showUntil = nullptr;
    info = nullptr;
    motion = PlanMotion(MotionOff, false, 0);
    moves = 0;
    half = 0;
    pairWaitStart = -1;

    // Without its name the slide could not be recorded in the history: it fails like a file
    // that cannot be opened.
    if (fileName == nullptr) return;

    HFILE file = _lopen(fileName, OF_READ);
    BYTE signature[2] = {0, 0};
    UINT got = 0;
    if (file != HFILE_ERROR) {
        got = _lread(file, signature, 2);
        _llseek(file, 0, FILE_BEGIN);
    }

    if (got != 2) {
        state = SlideFailed;
    } else {
        uint16_t type = static_cast<uint16_t>(signature[0] | (signature[1] << 8));
        switch (type) {
            case kPcxVersion0:
            case kPcxVersion2:
            case kPcxVersion3:
            case kPcxVersion4:
            case kPcxVersion5:
                state = PhotoDiscInDrive() ? SlideFailed : LoadPcx(file);
                break;
            case kGifSignature:
                state = PhotoDiscInDrive() ? SlideFailed : LoadGif(file);
                break;
            case kBitmapSignature:
                state = PhotoDiscInDrive() ? SlideFailed : LoadBmp(file);
                break;
            case kPhotoCdSignature:
                state = IsPhotoCdServicePack(fileName) ? SlideFailed : LoadPhotoCd(fileName);
                break;
            case kJpegSignature:
            case kPngSignature:
            case kWebpSignature:
            case kTiffIntelSignature:
            case kTiffMotorolaSignature:
            case kIsoMediaSignature:
                state =
                    PhotoDiscInDrive() || !TodaysFormats() ? SlideFailed : LoadPicture(fileName);
                break;
            default:
                state = SlideFailed;
                break;
        }
    }

    if (file != HFILE_ERROR) _lclose(file);
}

Slide::~Slide() {
    if (showUntil != nullptr) LocalFree(showUntil);
    if (lockedBits != nullptr) GlobalUnlock(bits);
    if (bits != nullptr) GlobalFree(bits);
    if (info != nullptr) LocalFree(info);
    if (palette != nullptr) DeleteObject(palette);
    if (logPalette != nullptr) LocalFree(logPalette);
    if (fileName != nullptr) LocalFree(fileName);
}

uint32_t Slide::ColourCount() const {
    return info != nullptr ? info->bmiHeader.biClrUsed : 0;
}

BYTE* Slide::LockBits() {
    lockedBits = static_cast<BYTE*>(GlobalLock(bits));
    return lockedBits;
}

BOOL Slide::UnlockBits() {
    BOOL result = GlobalUnlock(bits);
    lockedBits = nullptr;
    return result;
}
