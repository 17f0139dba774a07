// A small program written only against <win/windows.h>: a full-screen window shows a
// picture drawn while its palette is black, a line of text and a sound, then fades the
// picture in with palette animation, one step a timer tick, as a screen saver does.
#include <win/windows.h>

#include <cstdint>
#include <vector>

namespace {

// Draws its picture once and fades it in by changing palette entries alone, never the pixels.
// WinMain creates and shows the window, and FadeProc starts a 100 ms timer. The first tick calls
// Show, which builds the palette, blackens it and draws; the next four ticks call Animate with
// levels 1 to 4. The palette and the step counter are globals because they must last from one
// message to the next.
constexpr int kColours = 4;
constexpr int kSteps = 4;
const BYTE kRed[kColours] = {255, 0, 0, 200};
const BYTE kGreen[kColours] = {0, 255, 0, 160};
const BYTE kBlue[kColours] = {0, 0, 255, 40};

HPALETTE palette = nullptr;
int step = 0;

// Multiplies before dividing, in int, so nothing overflows a byte: at level 1 the last colour
// (200, 160, 40) becomes (50, 40, 10). The entries stay PC_RESERVED, since AnimatePalette changes
// only entries with that flag.
void Animate(int level) {  // level 0: black; kSteps: full colours
    PALETTEENTRY entries[kColours];
    for (int i = 0; i < kColours; ++i)
        entries[i] = PALETTEENTRY{BYTE(kRed[i] * level / kSteps), BYTE(kGreen[i] * level / kSteps),
                                  BYTE(kBlue[i] * level / kSteps), PC_RESERVED};
    AnimatePalette(palette, 0, kColours, entries);
}

void Show(HWND window) {
    HDC dc = GetDC(window);
    // Frees the static colours except black and white, and must come before the palette is
    // realized.
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + kColours * sizeof(PALETTEENTRY));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = kColours;
    for (int i = 0; i < kColours; ++i)
        log->palPalEntry[i] = PALETTEENTRY{kRed[i], kGreen[i], kBlue[i], PC_RESERVED};
    palette = CreatePalette(log);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    // Makes the next RealizePalette map the palette afresh.
    UnrealizeObject(palette);
    RealizePalette(dc);
    // Must precede the drawing, or the picture would appear in full colours before the fade.
    Animate(0);

    // A 64 x 48 picture of four vertical bands, with palette indices for colours.
    const int width = 64, height = 48;
    // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices, not colours.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + kColours * sizeof(WORD));
    BITMAPINFOHEADER* bih = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = width;
    bih->biHeight = height;
    bih->biPlanes = 1;
    bih->biBitCount = 8;
    bih->biCompression = BI_RGB;
    // Without this count an 8-bit picture would be taken to have 256 table entries.
    bih->biClrUsed = kColours;
    WORD* indices = reinterpret_cast<WORD*>(header.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < kColours; ++i) indices[i] = WORD(i);
    // Rows are padded to 32 bits, and a width of 64 needs no padding.
    std::vector<BYTE> bits(size_t(width) * height);
    // Each band is 16 pixels wide: columns 0 to 15 give index 0, and column 63 gives 3.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[size_t(y) * width + x] = BYTE(x / 16);
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data(),
                  reinterpret_cast<BITMAPINFO*>(header.data()), DIB_PAL_COLORS, SRCCOPY);

    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // A negative height asks for 12 pixels of character height, not cell height.
    HFONT font =
        CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "Times New Roman");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TextOut(dc, 2, 30, "Ago", 3);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    // Deselects the palette but does not delete it: the later ticks still animate it.
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
    // Returns at once and loops until WM_DESTROY stops it; a missing file stays silent.
    sndPlaySound("C:\\SOUND.WAV", SND_ASYNC | SND_NODEFAULT | SND_LOOP);
}

LRESULT CALLBACK FadeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            SetTimer(window, 1, 100, nullptr);
            return 0;
        case WM_TIMER:
            // Step 0 draws and steps 1 to 4 brighten; later ticks only count.
            if (step == 0)
                Show(window);
            else if (step <= kSteps)
                Animate(step);
            ++step;
            return 0;
        case WM_DESTROY: {
            KillTimer(window, 1);
            sndPlaySound(nullptr, 0);
            HDC dc = GetDC(window);
            // The static colours are shared by the whole display, so they are given back on exit.
            SetSystemPaletteUse(dc, SYSPAL_STATIC);
            ReleaseDC(window, dc);
            DeleteObject(palette);
            PostQuitMessage(0);
            return 0;
        }
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FadeProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "FadeProgram";
    if (!RegisterClass(&wc)) return 1;
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "FadeProgram", "", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Carries the 0 given to PostQuitMessage; a failed start returns 1 instead.
    return int(msg.wParam);
}
