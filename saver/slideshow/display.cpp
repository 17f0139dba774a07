// Show and Remove: on a palette display the picture is drawn while its palette is black and
// the colours are then brought up by palette animation; without a palette it is drawn
// directly. It is placed centred, through the fit-to-screen table, or wiped in.
#include "slideshow/display.h"

#include <winhost/host_run.h>
#include <winhost/host_text.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "common/saver_globals.h"
#include "imaging/blurred_fill.h"
#include "slideshow/colour_reduction.h"
#include "slideshow/host_caption.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr UINT kInputKinds = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON;

const RGBQUAD* ColourTable(const BITMAPINFO* info) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) +
                                            sizeof(BITMAPINFOHEADER));
}

PALETTEENTRY* Entries(LOGPALETTE* palette) {
    return palette->palPalEntry;
}

// Colour-table entries that the info block really holds, and that the picture can use.
int16_t UsableTableEntries(const BITMAPINFO* info, uint32_t colourCount) {
    UINT blockSize = LocalSize(const_cast<BITMAPINFO*>(info));
    uint32_t held =
        blockSize > sizeof(BITMAPINFOHEADER) ? (blockSize - sizeof(BITMAPINFOHEADER)) / 4 : 0;
    uint32_t usable = std::min(colourCount, held);
    WORD bitCount = info->bmiHeader.biBitCount;
    if (bitCount >= 1 && bitCount <= 8) usable = std::min<uint32_t>(usable, 1u << bitCount);
    return static_cast<int16_t>(std::min<uint32_t>(usable, 256));
}

// New input with a key or mouse message for the window waiting in its queue ends a fade;
// what the queue reported is kept in inputPending, as the other long steps keep it.
bool FadeInterrupted(HWND window) {
    UINT status = LOWORD(GetQueueStatus(kInputKinds));
    if (status == 0) return false;
    MSG message;
    if (!PeekMessage(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
        !PeekMessage(&message, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
        return false;
    }
    inputPending = static_cast<uint16_t>(status);
    return true;
}

// The picture as it is drawn: its own header, colour use and pixels, or the 8-bit copy that
// a true-colour picture gets on a palette display.
struct DrawSource {
    const BITMAPINFO* header = nullptr;
    UINT colourUse = DIB_RGB_COLORS;
    const void* bits = nullptr;
};

// A side of the picture through the fit table, one pixel short as the table has it. The
// loaders give sides of at most 32,767 pixels, which no scale of the table takes past the
// range of an int; anything else draws nothing rather than an unspecified size.
int FittedLength(float scale, int32_t length) {
    float fitted = scale * static_cast<float>(length) - 1.0f;
    constexpr float kLongestFitted = 1 << 20;
    if (!(fitted >= 0.0f && fitted <= kLongestFitted)) return 0;
    return static_cast<int>(fitted);
}

// Everything Show draws once the picture's pixels, header and colour use are known: the
// picture (fit, wipe or plain) and the text line.
void DrawPicture(Slide& slide, HDC dc, const DrawSource& source) {
    Settings* settings = theSettings;
    const BITMAPINFOHEADER& header = slide.info->bmiHeader;
    const int32_t width = header.biWidth, height = header.biHeight;

    // A moving picture: the first view of its way, in its place.
    if (source.bits != nullptr && slide.moves) {
        MotionView view =
            ViewAt(slide.motion, width, height, LargestZoom(settings->more.motion), 0.0f);
        const int16_t placeWidth = static_cast<int16_t>(slide.rect.right - slide.rect.left);
        const int16_t placeHeight = static_cast<int16_t>(slide.rect.bottom - slide.rect.top);
        const int16_t bottom = static_cast<int16_t>(height - view.top - view.height);
        if (settings->Transitions) {
            Wipe(dc, slide.rect.left, slide.rect.top, placeWidth, placeHeight,
                 static_cast<int16_t>(view.width), static_cast<int16_t>(view.height), source.bits,
                 source.header, source.colourUse, &slide, static_cast<int16_t>(view.left), bottom);
        } else {
            StretchDIBits(dc, slide.rect.left, slide.rect.top, placeWidth, placeHeight, view.left,
                          bottom, view.width, view.height, source.bits, source.header,
                          source.colourUse, SRCCOPY);
        }
        return;
    }

    // The picture itself, fitted or at its own size.
    if (source.bits != nullptr) {
        bool fit = settings->FitToScreen && settings->photoCdPicture &&
                   !(theScheduler->screenWidth == 640 && width == 768);
        if (fit) {
            FitPlacement place = FitToScreenPlacement(theScheduler->screenWidth, width, height,
                                                      slide.rect.left, slide.rect.top);
            StretchDIBits(dc, place.x, place.y, FittedLength(place.scale, width),
                          FittedLength(place.scale, height), 0, 0, width, height, source.bits,
                          source.header, source.colourUse, SRCCOPY);
        } else if (settings->Transitions) {
            Wipe(dc, slide.rect.left, slide.rect.top, static_cast<int16_t>(width),
                 static_cast<int16_t>(height), static_cast<int16_t>(width),
                 static_cast<int16_t>(height), source.bits, source.header, source.colourUse,
                 &slide);
        } else {
            StretchDIBits(dc, slide.rect.left, slide.rect.top, width, height, 0, 0, width, height,
                          source.bits, source.header, source.colourUse, SRCCOPY);
        }
    }
}

constexpr int kLongNameSize = 520;

// Where the text line goes: above the picture when there is room, else the screen's corner.
POINT TextLinePlace(const Slide& slide) {
    Settings* settings = theSettings;
    int16_t textHeight = theScheduler->textHeight;
    if (slide.rect.left >= 0 && slide.rect.top >= textHeight &&
        !(settings->FitToScreen && settings->photoCdPicture))
        return {slide.rect.left, slide.rect.top - textHeight};
    // The right one of a pair has its name in the corner of its own half.
    if (slide.half == 2) return {static_cast<LONG>(theScheduler->screenWidth / 2), 0};
    return {0, 0};
}

// The long name drawn through the host's wide text calls: the drive and the file's host name
// from its root, shortened in the middle to fit the screen. False when the file has no
// host name.
bool DrawUnicodeCaption(const Slide& slide, HDC dc) {
    std::optional<std::string> name = winhost::HostNameOnDrive(slide.fileName);
    if (!name || slide.fileName[0] == '\0' || slide.fileName[1] != ':') return false;
    std::string shown = std::string(slide.fileName, 2) + "\\" + *name;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    POINT at = TextLinePlace(slide);
    int indent = winhost::HostTextWidth(dc, "  ");
    return winhost::DrawHostText(dc, at.x + indent, at.y, shown,
                                 theScheduler->screenWidth - at.x - 2 * indent);
}

void DrawTextLine(Slide& slide, HDC dc) {
    Settings* settings = theSettings;
    if (!(settings->ShowFileName || settings->ShowDescription) || slide.fileName == nullptr) {
        return;
    }
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);

    // With long file names the name as the user knows it: a host name that is not 8.3 is
    // shown in full, while the slide keeps the 8.3 path it was found by.
    char longName[kLongNameSize];
    const char* said = slide.fileName;
    if (settings->LongFileNames) {
        DWORD longLength = GetLongPathName(slide.fileName, longName, sizeof longName);
        if (longLength > 0 && longLength < sizeof longName) said = longName;
    }
    const bool description =
        settings->ShowDescription && (settings->photoCdPicture || settings->multimediaDiscInDrive);
    if (!description && frontEndFolders != nullptr && DrawHostCaption(slide, dc)) return;
    if (!description && settings->LongFileNames && settings->UnicodeCaptions &&
        DrawUnicodeCaption(slide, dc))
        return;
    if (description) {
        const char* base = slide.fileName;
        for (const char* c = slide.fileName; *c != '\0'; ++c)
            if (*c == '\\') base = c + 1;
        said = settings->LookUpDescription(base, slide.fileName[0]);
    }
    int length = lstrlen(said) + 2;
    char* line = static_cast<char*>(LocalAlloc(LMEM_FIXED, length + 1));
    if (line == nullptr) return;
    lstrcpy(line, "  ");
    lstrcat(line, said);

    POINT at = TextLinePlace(slide);
    ExtTextOut(dc, at.x, at.y, 0, nullptr, line, static_cast<UINT>(lstrlen(line)), nullptr);
    LocalFree(line);
}

void CentreRect(Slide& slide) {
    const BITMAPINFOHEADER& header = slide.info->bmiHeader;
    int16_t width = static_cast<int16_t>(header.biWidth);
    int16_t height = static_cast<int16_t>(header.biHeight);
    // A moving picture's place is the size of its whole picture at the smallest zoom.
    if (slide.moves) {
        const float largest = LargestZoom(theSettings->more.motion);
        width = static_cast<int16_t>(static_cast<float>(header.biWidth) / largest + 0.5f);
        height = static_cast<int16_t>(static_cast<float>(header.biHeight) / largest + 0.5f);
    }
    // One of a pair stands in the middle of its half.
    const int16_t half = static_cast<int16_t>(theScheduler->screenWidth / 2);
    if (slide.half != 0) {
        slide.rect.left = static_cast<int16_t>((slide.half == 2 ? half : 0) + (half - width) / 2);
    } else {
        slide.rect.left = static_cast<int16_t>((theScheduler->screenWidth - width) / 2);
    }
    slide.rect.top = static_cast<int16_t>((theScheduler->screenHeight - height) / 2);
    slide.rect.right = static_cast<int16_t>(slide.rect.left + width);
    slide.rect.bottom = static_cast<int16_t>(slide.rect.top + height);
}

void WholeScreen(Slide& slide) {
    slide.rect.left = 0;
    slide.rect.top = 0;
    slide.rect.right = theScheduler->screenWidth;
    slide.rect.bottom = theScheduler->screenHeight;
}

void InvalidateSlideRect(HWND window, const Slide& slide) {
    RECT area = {slide.rect.left, slide.rect.top, slide.rect.right, slide.rect.bottom};
    InvalidateRect(window, &area, TRUE);
}

// A header whose colour count the info block cannot back is drawn from a copy that claims
// only the entries it holds.
struct SafeHeader {
    const BITMAPINFO* header = nullptr;
    HLOCAL copy = nullptr;
    ~SafeHeader() {
        if (copy != nullptr) LocalFree(copy);
    }
};

bool PrepareSafeHeader(const Slide& slide, SafeHeader& safe) {
    const BITMAPINFOHEADER& header = slide.info->bmiHeader;
    uint32_t declared = header.biClrUsed;
    int16_t usable = UsableTableEntries(slide.info, declared);
    if (declared <= static_cast<uint32_t>(usable)) {
        safe.header = slide.info;
        return true;
    }
    size_t bytes =
        sizeof(BITMAPINFOHEADER) + 4u * static_cast<size_t>(std::max<int16_t>(usable, 1));
    safe.copy = LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes));
    if (safe.copy == nullptr) return false;
    std::memcpy(safe.copy, slide.info, sizeof(BITMAPINFOHEADER) + 4u * static_cast<size_t>(usable));
    BITMAPINFO* copy = static_cast<BITMAPINFO*>(safe.copy);
    copy->bmiHeader.biClrUsed = static_cast<DWORD>(usable);
    safe.header = copy;
    return true;
}

}  // namespace

FitPlacement FitToScreenPlacement(int16_t screenWidth, int32_t width, int32_t height, int16_t left,
                                  int16_t top) {
    bool landscape = height < width;
    if (landscape) {
        switch (screenWidth) {
            case 640:
                return {1.0f, -64, 0};
            case 800:
                return {1.27f, -88, 0};
            case 1024:
                return {1.6f, -102, 0};
            case 1280:
                return {2.0f, -128, 0};
            default:
                return {1.0f, 0, 0};
        }
    }
    switch (screenWidth) {
        case 640:
            if (width == 512) return {0.61f, 161, 0};
            return {1.0f, left, top};
        case 800:
            return {1.0f, 144, top};
        case 1024:
            return {1.0f, 256, top};
        case 1280:
            return {1.34f, 296, 0};
        default:
            return {1.0f, left, top};
    }
}

int16_t WipePartnerStart(int16_t length) {
    int16_t q = static_cast<int16_t>(length / kWipeStrip);
    int16_t r = static_cast<int16_t>(length % kWipeStrip);
    if (r != 0) return static_cast<int16_t>((q % 2 != 0) ? kWipeStrip * q : kWipeStrip * (q - 1));
    return static_cast<int16_t>((q % 2 != 0) ? length - 2 * kWipeStrip : length - kWipeStrip);
}

int Wipe(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sourceWidth,
         int16_t sourceHeight, const void* bits, const BITMAPINFO* header, UINT colourUse,
         Slide* /*slide*/, int16_t sourceLeft, int16_t sourceBottom) {
    // The wipes alternate: vertical, then horizontal.
    bool vertical;
    if (theSettings->nextWipe == 1) {
        theSettings->nextWipe = 2;
        vertical = true;
    } else if (theSettings->nextWipe == 2) {
        theSettings->nextWipe = 1;
        vertical = false;
    } else {
        return 0;
    }

    // The steps are counted in 32 bits: a side near 32,767 would take a 16-bit
    // counter past its largest value before the strip test ends the wipe.
    const int16_t length = vertical ? width : height;
    int32_t a = 0;
    int32_t b = WipePartnerStart(length);
    DWORD deadline = GetTickCount() + kWipeStepMs;
    int result = 0;

    // Copies the strip (or band) that starts at `start`, taken from its own columns (rows);
    // a start outside the picture has nothing to copy. False when the draw failed.
    auto copyStrip = [&](int32_t start) {
        if (start < 0 || start >= length) return true;
        int16_t size = static_cast<int16_t>(std::min<int32_t>(kWipeStrip, length - start));
        // The strip's part of the source, in proportion (its own columns or rows when the
        // source is the place's size).
        const int32_t sourceLength = vertical ? sourceWidth : sourceHeight;
        const int32_t from = start * sourceLength / length;
        const int32_t to = (start + size) * sourceLength / length;
        if (to <= from) return true;
        if (vertical) {
            result = StretchDIBits(dc, x + start, y, size, height, sourceLeft + from, sourceBottom,
                                   to - from, sourceHeight, bits, header, colourUse, SRCCOPY);
        } else {
            // Rows are counted from the bottom of the picture.
            result = StretchDIBits(dc, x, y + start, width, size, sourceLeft,
                                   sourceBottom + sourceHeight - to, sourceWidth, to - from, bits,
                                   header, colourUse, SRCCOPY);
        }
        return result != 0;
    };

    // Strip by strip from both ends, until input arrives.
    while (b > 0 || a < length) {
        if (!copyStrip(a) || !copyStrip(b)) break;
        UINT status = LOWORD(GetQueueStatus(kInputKinds));
        if (status != 0) {
            inputPending = static_cast<uint16_t>(status);
            return 0;
        }
        a += kWipePitch;
        b -= kWipePitch;
        while (static_cast<int32_t>(GetTickCount() - deadline) < 0) {
        }
        deadline += kWipeStepMs;
    }
    // Input arrived, or the picture is complete.
    return result;
}

int16_t Slide::Show(HWND window) {
    if (theScheduler->paletteSize <= 0) return ShowPlain(window);
    if (info == nullptr) return 0;
    const BITMAPINFOHEADER& header = info->bmiHeader;

    // The window's context.
    HDC dc = GetDC(window);

    // A true-colour picture gets colours chosen from itself and is drawn as 8-bit indices.
    uint32_t colourCount = ColourCount();
    HGLOBAL reducedBits = nullptr;
    RGBQUAD reducedTable[kMaximumReducedColours];
    int16_t reducedCount = 0;
    const RGBQUAD* table = ColourTable(info);
    int16_t n;
    if (colourCount == 0 && header.biBitCount >= 16) {
        uint32_t size = IndexedRowStride(header.biWidth) *
                        static_cast<uint32_t>(std::max<LONG>(header.biHeight, 0));
        reducedBits = size > 0 ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
        BYTE* out = reducedBits ? static_cast<BYTE*>(GlobalLock(reducedBits)) : nullptr;
        BYTE* in = out ? LockBits() : nullptr;
        if (in != nullptr) {
            reducedCount = static_cast<int16_t>(
                ReduceColours(header, in, static_cast<uint32_t>(GlobalSize(bits)), kPaletteLimit,
                              reducedTable, out));
        }
        if (in != nullptr) UnlockBits();
        if (out != nullptr) GlobalUnlock(reducedBits);
        if (reducedCount == 0 && reducedBits != nullptr) {
            GlobalFree(reducedBits);
            reducedBits = nullptr;
        }
        table = reducedTable;
        n = reducedCount;
    } else {
        int16_t usable = UsableTableEntries(info, colourCount);
        n = static_cast<int16_t>(colourCount);  // as a signed 16-bit number
        if (n > kPaletteLimit) n = kPaletteLimit;
        if (n > usable) n = usable;
        if (n < 0) n = 0;
        colourCount = static_cast<uint32_t>(usable);
    }

    // The logical palette from the picture's colours.
    size_t paletteBytes =
        sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(std::max<int16_t>(n, 1));
    logPalette = static_cast<LOGPALETTE*>(LocalAlloc(LMEM_FIXED, static_cast<UINT>(paletteBytes)));
    if (logPalette != nullptr) {
        logPalette->palVersion = kPaletteVersion;
        logPalette->palNumEntries = static_cast<WORD>(n);
        for (int16_t i = 0; i < n; ++i) {
            Entries(logPalette)[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue,
                                      PC_RESERVED};
        }
        palette = CreatePalette(logPalette);
    }
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    HPALETTE previousPalette = nullptr;
    if (palette != nullptr) {
        previousPalette = SelectPalette(dc, palette, FALSE);
        UnrealizeObject(palette);
        RealizePalette(dc);
    }

    // The index header: entries past the palette hold their nearest palette colour.
    int16_t indexedEntries =
        reducedBits != nullptr ? reducedCount : static_cast<int16_t>(colourCount);
    HLOCAL indexBlock = LocalAlloc(
        LMEM_FIXED,
        static_cast<UINT>(sizeof(BITMAPINFOHEADER) +
                          4u * static_cast<size_t>(std::max<int16_t>(indexedEntries, 1))));
    if (indexBlock != nullptr) {
        BITMAPINFO* indexHeader = static_cast<BITMAPINFO*>(indexBlock);
        std::memcpy(indexHeader, info, sizeof(BITMAPINFOHEADER));
        if (reducedBits != nullptr) {
            indexHeader->bmiHeader.biBitCount = 8;
            indexHeader->bmiHeader.biCompression = BI_RGB;
            indexHeader->bmiHeader.biSizeImage =
                IndexedRowStride(header.biWidth) * static_cast<uint32_t>(header.biHeight);
        }
        indexHeader->bmiHeader.biClrUsed = static_cast<DWORD>(indexedEntries);
        WORD* indices = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(indexHeader) +
                                                sizeof(BITMAPINFOHEADER));
        for (int16_t i = 0; i < indexedEntries; ++i) {
            if (i < n || palette == nullptr) {
                indices[i] = static_cast<WORD>(i < n ? i : 0);
            } else {
                indices[i] = static_cast<WORD>(GetNearestPaletteIndex(
                    palette, RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue)));
            }
        }
    }

    // The picture will appear black.
    if (logPalette != nullptr && palette != nullptr) {
        for (int16_t i = 0; i < n; ++i) {
            Entries(logPalette)[i].peRed = 0;
            Entries(logPalette)[i].peGreen = 0;
            Entries(logPalette)[i].peBlue = 0;
        }
        AnimatePalette(palette, 0, static_cast<UINT>(n), Entries(logPalette));
    }

    // The picture's place on the screen.
    CentreRect(*this);

    // The picture drawn through the palette indices, wiped in or at once.
    if (indexBlock != nullptr) {
        DrawSource source;
        source.header = static_cast<BITMAPINFO*>(indexBlock);
        source.colourUse = DIB_PAL_COLORS;
        BYTE* picture = LockBits();
        BYTE* reduced = reducedBits ? static_cast<BYTE*>(GlobalLock(reducedBits)) : nullptr;
        source.bits = reducedBits ? static_cast<const void*>(reduced) : picture;
        DrawPicture(*this, dc, source);
        if (reduced != nullptr) GlobalUnlock(reducedBits);
        LocalFree(indexBlock);
        UnlockBits();
    }
    if (reducedBits != nullptr) GlobalFree(reducedBits);

    // The file name or description line.
    DrawTextLine(*this, dc);

    // Two steps: first the components above 226, then the full colours.
    if (logPalette != nullptr && palette != nullptr) {
        for (int16_t level = kFadeStep; level >= 0;
             level = static_cast<int16_t>(level - kFadeStep)) {
            for (int16_t i = 0; i < n; ++i) {
                PALETTEENTRY& entry = Entries(logPalette)[i];
                if (table[i].rgbRed > level)
                    entry.peRed = static_cast<BYTE>(table[i].rgbRed - level);
                if (table[i].rgbGreen > level)
                    entry.peGreen = static_cast<BYTE>(table[i].rgbGreen - level);
                if (table[i].rgbBlue > level)
                    entry.peBlue = static_cast<BYTE>(table[i].rgbBlue - level);
            }
            AnimatePalette(palette, 0, static_cast<UINT>(n), Entries(logPalette));
            // Small palettes are stretched out in time.
            if (n < 100) {
                for (int repeat = 0; repeat < 12; ++repeat) {
                    AnimatePalette(palette, 0, static_cast<UINT>(n), Entries(logPalette));
                }
            }
            if (FadeInterrupted(window)) break;
        }
    }

    // The context goes back with its palette.
    if (palette != nullptr) SelectPalette(dc, previousPalette, FALSE);
    ReleaseDC(window, dc);
    return 0;
}

namespace {

// A picture that leaves bars gets its blurred, darkened self behind it, made at half the
// screen's size (the blur hides the stretch) and drawn before the picture.
void DrawBlurredFill(const Slide& slide, HDC dc, const DrawSource& source) {
    const int16_t screenWidth = theScheduler->screenWidth,
                  screenHeight = theScheduler->screenHeight;
    if (theSettings->more.fill != FillBlurred || source.bits == nullptr ||
        (slide.rect.left <= 0 && slide.rect.top <= 0 && slide.rect.right >= screenWidth &&
         slide.rect.bottom >= screenHeight))
        return;
    BlurredFill fill;
    const int32_t width = (screenWidth + 1) / 2, height = (screenHeight + 1) / 2;
    if (!fill.Make(source.header, source.bits, width, height)) return;
    StretchDIBits(dc, 0, 0, screenWidth, screenHeight, 0, 0, width, height, fill.bits, &fill.header,
                  DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

int16_t Slide::ShowPlain(HWND window) {
    if (info == nullptr) return 0;
    HDC dc = GetDC(window);
    CentreRect(*this);
    SafeHeader safe;
    if (PrepareSafeHeader(*this, safe)) {
        DrawSource source;
        source.header = safe.header;
        source.colourUse = DIB_RGB_COLORS;
        source.bits = LockBits();
        DrawBlurredFill(*this, dc, source);
        DrawPicture(*this, dc, source);
        UnlockBits();
    }
    DrawTextLine(*this, dc);
    ReleaseDC(window, dc);
    return 0;
}

int16_t Slide::Remove(HWND window) {
    if (theScheduler->paletteSize <= 0) return RemovePlain(window);

    // The colours go black at once; the repaint then erases the picture.
    HDC dc = GetDC(window);
    if (palette != nullptr && logPalette != nullptr) {
        HPALETTE previousPalette = SelectPalette(dc, palette, FALSE);
        WORD count = std::min<WORD>(logPalette->palNumEntries, kPaletteLimit);
        for (WORD i = 0; i < count; ++i) {
            Entries(logPalette)[i].peRed = 0;
            Entries(logPalette)[i].peGreen = 0;
            Entries(logPalette)[i].peBlue = 0;
        }
        AnimatePalette(palette, 0, count, Entries(logPalette));
        SelectPalette(dc, previousPalette, FALSE);
    }
    ReleaseDC(window, dc);

    WholeScreen(*this);
    InvalidateSlideRect(window, *this);

    if (palette != nullptr) DeleteObject(palette);
    palette = nullptr;
    if (logPalette != nullptr) LocalFree(logPalette);
    logPalette = nullptr;
    return 0;
}

int16_t Slide::RemovePlain(HWND window) {
    WholeScreen(*this);
    InvalidateSlideRect(window, *this);
    return 0;
}

void DrawMotionFrame(Slide& slide, HWND window, float progress) {
    if (slide.info == nullptr || !slide.moves || theSettings == nullptr) return;
    const BITMAPINFOHEADER& header = slide.info->bmiHeader;
    MotionView view = ViewAt(slide.motion, header.biWidth, header.biHeight,
                             LargestZoom(theSettings->more.motion), progress);
    HDC dc = GetDC(window);
    BYTE* bits = slide.LockBits();
    if (bits != nullptr)
        StretchDIBits(dc, slide.rect.left, slide.rect.top, slide.rect.right - slide.rect.left,
                      slide.rect.bottom - slide.rect.top, view.left,
                      header.biHeight - view.top - view.height, view.width, view.height, bits,
                      slide.info, DIB_RGB_COLORS, SRCCOPY);
    slide.UnlockBits();
    // The caption stands over the picture.
    DrawTextLine(slide, dc);
    ReleaseDC(window, dc);
}
