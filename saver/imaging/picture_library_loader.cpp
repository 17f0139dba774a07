// JPEG, PNG, WebP and TIFF pictures are read by the picture library PICLIB, bound by ordinal
// as PCDLIB is. The loader asks for the picture fitted into the screen, so that a camera
// photo is decoded straight to about that size, and leaves the upright 24-bit rows in the
// decoded-picture form; a palette display reduces them to its colours when it shows them.
#include <cstring>

#include "common/saver_globals.h"
#include "imaging/decoded_picture.h"
#include "imaging/ordinal_binding.h"
#include "imaging/photo_cd_loader.h"
#include "piclib/piclib.h"
#include "settings/settings.h"
#include "slideshow/slide.h"

namespace {

// The library's calls, bound by ordinal the first time a picture is loaded.
struct PicCalls {
    decltype(&PICOPEN) open = nullptr;
    decltype(&PICCLOSE) close = nullptr;
    decltype(&PICSETTARGET) setTarget = nullptr;
    decltype(&PICDESCRIBEBITMAP) describeBitmap = nullptr;
    decltype(&PICWRITEROWS) writeRows = nullptr;
    decltype(&PICSETABORTCALLBACK) setAbort = nullptr;
    bool bound = false;
};

const PicCalls* Calls() {
    static PicCalls calls;
    if (!calls.bound) {
        HMODULE library = GetModuleHandle("PICLIB");
        if (!library) return nullptr;
        BindOrdinal(library, PIC_ORD_OPEN, calls.open);
        BindOrdinal(library, PIC_ORD_CLOSE, calls.close);
        BindOrdinal(library, PIC_ORD_SET_TARGET, calls.setTarget);
        BindOrdinal(library, PIC_ORD_DESCRIBE_BITMAP, calls.describeBitmap);
        BindOrdinal(library, PIC_ORD_WRITE_ROWS, calls.writeRows);
        BindOrdinal(library, PIC_ORD_SET_ABORT, calls.setAbort);
        calls.bound = calls.open && calls.close && calls.setTarget && calls.describeBitmap &&
                      calls.writeRows && calls.setAbort;
        if (!calls.bound) return nullptr;
    }
    return &calls;
}

// Spare bytes after the pixel data, as the bitmap and Photo CD loaders leave them.
constexpr DWORD kPictureSlack = 1024;

}  // namespace

int16_t Slide::LoadPicture(const char* name) {
    const PicCalls* pic = Calls();
    if (!pic) return SlideFailed;

    // 1. Open and recognise the picture; a file the library cannot read is no slide.
    uint16_t image = 0;
    if (pic->open(name, &image) != PIC_OK) return SlideFailed;
    // 2. Input stops a decode as it stops a Photo CD write: the same callback asks the queue.
    pic->setAbort(image,
                  reinterpret_cast<PICABORTPROC>(reinterpret_cast<void (*)()>(photoCdAbortProc)));
    // 3. Fitted into the screen, never enlarged.
    pic->setTarget(image, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // 4. The header, with no colour table.
    info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED, sizeof(BITMAPINFOHEADER)));
    if (!info) {
        pic->close(image);
        return SlideNoMemory;
    }
    if (pic->describeBitmap(image, &info->bmiHeader) != PIC_OK) {
        pic->close(image);
        return SlideFailed;
    }
    // 5. The pixel block.
    DWORD pictureBytes = info->bmiHeader.biSizeImage;
    bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pictureBytes + kPictureSlack);
    if (!bits) {
        pic->close(image);
        return SlideNoMemory;
    }
    // 6. The rows. A damaged file, or one whose decode input stopped, is not shown half made.
    int16_t written = PIC_ERR_NO_MEMORY;
    if (LockBits()) written = pic->writeRows(image, lockedBits, pictureBytes);
    UnlockBits();
    pic->close(image);
    if (written == PIC_ERR_NO_MEMORY) return SlideNoMemory;
    if (written != PIC_OK) return SlideFailed;
    // 7. The fit-to-screen table is made for Photo CD sizes; this picture is already fitted.
    theSettings->photoCdPicture = 0;
    return SlideReady;
}
