// Photo CD image packs are read by the outside imaging library PCDLIB, bound by ordinal; the
// decoder sets the size, the output kind and the orientation, checks memory, and leaves the
// rows the library wrote in the decoded-picture form.
#include "imaging/photo_cd_loader.h"

#include <cstring>

#include "imaging/ordinal_binding.h"
#include "pcdlib/pcdlib.h"

FARPROC photoCdAbortProc = nullptr;

namespace {

InputArrived libraryInputCheck = nullptr;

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

bool OrientationAccepted(PhotoCdOrientation wanted, uint16_t code) {
    if (wanted == PhotoCdOrientation::kLandscape) return code == 0 || code == 3;
    if (wanted == PhotoCdOrientation::kPortrait) return code == 4 || code == 7;
    return false;
}

}  // namespace

int16_t CALLBACK PhotoCdAbortCallback(int16_t, int16_t) {
    return libraryInputCheck != nullptr && libraryInputCheck() ? 1 : 0;
}

void SetLibraryInputCheck(InputArrived inputArrived) {
    libraryInputCheck = inputArrived;
}

bool PhotoCdLibraryPresent() {
    return Calls() != nullptr;
}

void PreparePhotoCdCallback(HINSTANCE instance) {
    photoCdAbortProc = MakeProcInstance(
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PhotoCdAbortCallback)), instance);
}

namespace {

DecodeResult ReadPhotoCd(const PcdCalls* pcd, const char* name, const PhotoCdRequest& request,
                         DecodedPicture& picture) {
    // Resolution and picture bytes by the size asked for.
    uint16_t resolution = PCD_RES_BASE;
    DWORD pictureBytes = 393216;
    DWORD pictureBytes24 = 1179648;
    if (request.size == PhotoCdSize::k256) {
        resolution = PCD_RES_BASE4;
        pictureBytes = 98304;
        pictureBytes24 = 294912;
    } else if (request.size == PhotoCdSize::k128) {
        resolution = PCD_RES_BASE16;
        pictureBytes = 24576;
        pictureBytes24 = 73728;
    }

    // Open the pack and install the abort callback.
    uint16_t image = 0;
    pcd->open(name, &image);
    if (pcd->setAbort(
            image, reinterpret_cast<PCDABORTPROC>(reinterpret_cast<void (*)()>(photoCdAbortProc)),
            0, 0) != 0) {
        pcd->close(image);
        return DecodeResult::kFailed;
    }
    // The output kind.
    uint16_t kind = request.greyscale ? PCD_OUTPUT_GREY : PCD_OUTPUT_PALETTE8;
    // The orientation.
    if (request.orientation != PhotoCdOrientation::kAny) {
        uint16_t orientation = 0;
        if (pcd->getOrientation(image, &orientation) != 0 ||
            !OrientationAccepted(request.orientation, orientation)) {
            pcd->close(image);
            return DecodeResult::kFailed;
        }
    }
    // The display's depth.
    HDC dc = GetDC(request.window);
    int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(request.window, dc);
    DWORD bytesPerPixel = 1;
    if (depth > 8 && !request.greyscale) {
        kind = PCD_OUTPUT_RGB24;
        bytesPerPixel = 3;
        pictureBytes = pictureBytes24;
    }
    // The kind, the resolution and the bitmap description.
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
        return DecodeResult::kFailed;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(described);
    ApplyColourCountRule(*header);
    header->biSizeImage = pictureBytes;
    picture.info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED, kInfoBytes));
    if (picture.info) std::memcpy(picture.info, described, kInfoBytes);
    GlobalUnlock(description);
    if (!picture.info) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        return DecodeResult::kNoMemory;
    }
    // Memory: 8-bit output needs three times its block free for the colour reduction.
    GlobalCompact(0);
    if (bytesPerPixel == 1) {
        DWORD largest = GlobalCompact(pictureBytes + kPhotoCdSlack);
        if (largest < 3 * (pictureBytes + kPhotoCdSlack)) {
            pcd->close(image);
            pcd->freeBitmapBlock(description);
            return DecodeResult::kMemoryLow;
        }
    }
    // The pixel block.
    picture.bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pictureBytes + kPhotoCdSlack);
    BYTE* pixels = picture.bits ? static_cast<BYTE*>(GlobalLock(picture.bits)) : nullptr;
    if (!pixels) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        return DecodeResult::kNoMemory;
    }
    // The extent at the chosen resolution, in the orientation shown.
    pcd->setResolution(image, resolution);
    int16_t extent[4] = {0, 0, 0, 0};
    pcd->getExtent(image, extent);
    picture.info->bmiHeader.biWidth = static_cast<LONG>(extent[2]);
    picture.info->bmiHeader.biHeight = static_cast<LONG>(extent[3]);
    // The rows end at the end of the picture bytes. An extent larger than the size's picture
    // would start the rows before the block: refuse it.
    int64_t rowsBytes = static_cast<int64_t>(extent[2]) * extent[3] * bytesPerPixel;
    if (extent[2] <= 0 || extent[3] <= 0 || rowsBytes > static_cast<int64_t>(pictureBytes)) {
        pcd->close(image);
        pcd->freeBitmapBlock(description);
        GlobalUnlock(picture.bits);
        return DecodeResult::kFailed;
    }
    pcd->writeRows(image, 0, 0, pixels + (pictureBytes - rowsBytes),
                   static_cast<DWORD>(extent[2]) * bytesPerPixel);
    // The pack and the description go; the rows stay.
    pcd->close(image);
    pcd->freeBitmapBlock(description);
    GlobalUnlock(picture.bits);
    return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodePhotoCd(const char* name, const PhotoCdRequest& request,
                           DecodedPicture& picture) {
    const PcdCalls* pcd = Calls();
    if (!pcd) return DecodeResult::kFailed;
    SetLibraryInputCheck(request.inputArrived);
    DecodeResult result = ReadPhotoCd(pcd, name, request, picture);
    SetLibraryInputCheck(nullptr);
    return result;
}
