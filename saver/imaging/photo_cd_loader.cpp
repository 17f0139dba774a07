// Photo CD image packs are read by the outside imaging library PCDLIB, bound by ordinal; the
// loader picks the size, the output kind and the orientation, checks memory, and leaves the
// rows it wrote in the decoded-picture form.
#include "imaging/photo_cd_loader.h"

#include <cstring>

#include "common/saver_globals.h"
#include "imaging/decoded_picture.h"
#include "imaging/ordinal_binding.h"
#include "pcdlib/pcdlib.h"
#include "settings/settings.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

FARPROC photoCdAbortProc = nullptr;

namespace {

constexpr DWORD kInfoBytes = 1064;  // the 40-byte header and 256 colour entries

// The library's calls, bound by ordinal the first time a pack is loaded.
struct PcdCalls {
    decltype(&PCDWRITEROWS) writeRows = nullptr;
    decltype(&PCDDESCRIBEBITMAP) describeBitmap = nullptr;
    decltype(&PCDOPEN) open = nullptr;
    decltype(&PCDCLOSE) close = nullptr;
    decltype(&PCDGETEXTENT) getExtent = nullptr;
    decltype(&PCDSETRESOLUTION) setResolution = nullptr;
    decltype(&PCDSETOUTPUTKIND) setOutputKind = nullptr;
    decltype(&PCDFREEBITMAPBLOCK) freeBitmapBlock = nullptr;
    decltype(&PCDSETABORTCALLBACK) setAbort = nullptr;
    decltype(&PCDGETORIENTATION) getOrientation = nullptr;
    bool bound = false;
};

const PcdCalls* Calls() {
    static PcdCalls calls;
    if (!calls.bound) {
        HMODULE library = GetModuleHandle("PCDLIB");
        if (!library) return nullptr;
        BindOrdinal(library, PCD_ORD_WRITE_ROWS, calls.writeRows);
        BindOrdinal(library, PCD_ORD_DESCRIBE_BITMAP, calls.describeBitmap);
        BindOrdinal(library, PCD_ORD_OPEN, calls.open);
        BindOrdinal(library, PCD_ORD_CLOSE, calls.close);
        BindOrdinal(library, PCD_ORD_GET_EXTENT, calls.getExtent);
        BindOrdinal(library, PCD_ORD_SET_RESOLUTION, calls.setResolution);
        BindOrdinal(library, PCD_ORD_SET_OUTPUT_KIND, calls.setOutputKind);
        BindOrdinal(library, PCD_ORD_FREE_BITMAP_BLOCK, calls.freeBitmapBlock);
        BindOrdinal(library, PCD_ORD_SET_ABORT, calls.setAbort);
        BindOrdinal(library, PCD_ORD_GET_ORIENTATION, calls.getOrientation);
        calls.bound = calls.writeRows && calls.describeBitmap && calls.open && calls.close &&
                      calls.getExtent && calls.setResolution && calls.setOutputKind &&
                      calls.freeBitmapBlock && calls.setAbort && calls.getOrientation;
        if (!calls.bound) return nullptr;
    }
    return &calls;
}

bool OrientationAccepted(int16_t viewMode, uint16_t code) {
    if (viewMode == kViewModeLandscape) return code == 0 || code == 3;
    if (viewMode == kViewModePortrait) return code == 4 || code == 7;
    return false;
}

}  // namespace

int16_t CALLBACK PhotoCdAbortCallback(int16_t, int16_t) {
    inputPending = NewInput();
    return inputPending ? 1 : 0;
}

void PreparePhotoCdCallback(HINSTANCE instance) {
    photoCdAbortProc = MakeProcInstance(
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PhotoCdAbortCallback)), instance);
}

int16_t Slide::LoadPhotoCd(const char* name) {
    const PcdCalls* pcd = Calls();
    if (!pcd) return SlideFailed;

    // 1. Resolution and picture bytes by the size setting; the smaller sizes are shown as
    //    they are, never fitted to the screen.
    uint16_t resolution = PCD_RES_BASE;
    DWORD pictureBytes = 393216;
    DWORD pictureBytes24 = 1179648;
    if (theSettings->PcdSizeMode == kPcdSize256) {
        resolution = PCD_RES_BASE4;
        pictureBytes = 98304;
        pictureBytes24 = 294912;
    } else if (theSettings->PcdSizeMode == kPcdSize128) {
        resolution = PCD_RES_BASE16;
        pictureBytes = 24576;
        pictureBytes24 = 73728;
    }
    if (theSettings->PcdSizeMode == kPcdSize256 || theSettings->PcdSizeMode == kPcdSize128) {
        theSettings->FitToScreen = 0;
        theSettings->modified = 1;
    }
    // 2.
    theSettings->photoCdPicture = 0;
    theSettings->modified = 1;

    // 3. Open the pack and install the abort callback.
    uint16_t image = 0;
    pcd->open(name, &image);
    if (pcd->setAbort(image, reinterpret_cast<PCDABORTPROC>(reinterpret_cast<void (*)()>(photoCdAbortProc)), 0, 0) != 0) {
        pcd->close(image);
        return SlideFailed;
    }
    // 4. Output kind.
    uint16_t kind = theSettings->Blackandwhite ? PCD_OUTPUT_GREY : PCD_OUTPUT_PALETTE8;
    // 5. Orientation.
    if (theSettings->ViewMode != kViewModeBoth) {
        uint16_t orientation = 0;
        if (pcd->getOrientation(image, &orientation) != 0 ||
            !OrientationAccepted(theSettings->ViewMode, orientation)) {
            pcd->close(image);
            return SlideFailed;
        }
    }
    // 6. The display's depth.
    HDC dc = GetDC(theScheduler->window);
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(theScheduler->window, dc);
    DWORD bytesPerPixel = 1;
    if (depth > 8 && !theSettings->Blackandwhite) {
        kind = PCD_OUTPUT_RGB24;
        bytesPerPixel = 3;
        pictureBytes = pictureBytes24;
    }
    // 7. Kind, resolution and the bitmap description.
    pcd->setOutputKind(image, kind);
    pcd->setResolution(image, resolution);
    int16_t zeros[4] = {0, 0, 0, 0};
    HGLOBAL description = nullptr;
    pcd->describeBitmap(image, zeros, &description);
    auto* described = description ? static_cast<BYTE*>(GlobalLock(description)) : nullptr;
    if (!described || GlobalSize(description) < kInfoBytes) {
        if (described) GlobalUnlock(description);
        pcd->close(image);
        if (description) pcd->freeBitmapBlock(description);
        return SlideFailed;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(described);
    ApplyColourCountRule(*header);
    header->biSizeImage = pictureBytes;
    info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED, kInfoBytes));
    if (info) std::memcpy(info, described, kInfoBytes);
    GlobalUnlock(description);
    if (!info) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        return SlideNoMemory;
    }
    // 8. and 9. Memory: 8-bit output needs three times its block free, or the saver ends.
    GlobalCompact(0);
    if (bytesPerPixel == 1) {
        DWORD largest = GlobalCompact(pictureBytes + kPhotoCdSlack);
        if (largest < 3 * (pictureBytes + kPhotoCdSlack)) {
            pcd->close(image);
            pcd->freeBitmapBlock(description);
            SendMessage(theScheduler->window, WM_RBUTTONDOWN, MK_RBUTTON, 0);
            return SlideNoMemory;
        }
    }
    // 10. The pixel block.
    bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pictureBytes + kPhotoCdSlack);
    if (!bits) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        return SlideNoMemory;
    }
    // 11. The extent at the chosen resolution, in the orientation shown.
    LockBits();
    pcd->setResolution(image, resolution);
    int16_t extent[4] = {0, 0, 0, 0};
    pcd->getExtent(image, extent);
    info->bmiHeader.biWidth = static_cast<LONG>(extent[2]);
    info->bmiHeader.biHeight = static_cast<LONG>(extent[3]);
    // 12. The rows end at the end of the picture bytes. An extent larger than the size
    //     setting's picture would start the rows before the block: refuse it.
    int64_t rowsBytes = static_cast<int64_t>(extent[2]) * extent[3] * bytesPerPixel;
    if (extent[2] <= 0 || extent[3] <= 0 || rowsBytes > static_cast<int64_t>(pictureBytes)) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        UnlockBits();
        return SlideFailed;
    }
    pcd->writeRows(image, 0, 0, lockedBits + (pictureBytes - rowsBytes),
                   static_cast<DWORD>(extent[2]) * bytesPerPixel);
    // 13.
    pcd->close(image);
    pcd->freeBitmapBlock(description);
    UnlockBits();
    // 14.
    theSettings->photoCdPicture = 1;
    theSettings->modified = 1;
    // 15. Keep the disc's sound track playing.
    if ((theSettings->photoDiscInDrive || theSettings->multimediaDiscInDrive) &&
        theSettings->SoundMode != kSoundModeNone)
        sndPlaySound(theSettings->GetSoundFile(), SND_ASYNC | SND_NODEFAULT | SND_LOOP | SND_NOSTOP);
    return SlideReady;
}
