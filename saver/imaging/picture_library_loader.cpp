// JPEG, PNG, WebP, TIFF, HEIC and AVIF pictures are read by the picture library PICLIB, bound
// by ordinal as PCDLIB is. The decoder asks for the picture fitted into the size it is given, so
// that a camera photo is decoded straight to about that size, and leaves the upright 24-bit rows in
// the decoded-picture form; a palette display reduces them to its colours when it shows them.
#include "imaging/picture_library_loader.h"

#include "imaging/ordinal_binding.h"
#include "imaging/photo_cd_loader.h"
#include "piclib/piclib.h"

namespace {

// The library's calls, bound by ordinal the first time a picture is loaded.
struct PicCalls {
    decltype(&PICOPEN) open = nullptr;
    decltype(&PICCLOSE) close = nullptr;
    decltype(&PICSETTARGET) setTarget = nullptr;
    decltype(&PICDESCRIBEBITMAP) describeBitmap = nullptr;
    decltype(&PICWRITEROWS) writeRows = nullptr;
    decltype(&PICSETABORTCALLBACK) setAbort = nullptr;
    decltype(&PICGETTEXT) getText = nullptr;  // null in a library without the photo's words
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
        BindOrdinal(library, PIC_ORD_GET_TEXT, calls.getText);
        calls.bound = calls.open && calls.close && calls.setTarget && calls.describeBitmap &&
                      calls.writeRows && calls.setAbort;
        if (!calls.bound) return nullptr;
    }
    return &calls;
}

// Spare bytes after the pixel data, as the bitmap and Photo CD loaders leave them.
constexpr DWORD kPictureSlack = 1024;

constexpr uint16_t kLongestText = 1024;

void ReadText(const PicCalls* pic, uint16_t image, PictureText& text) {
    if (!pic->getText) return;
    char buffer[kLongestText];
    const std::pair<uint16_t, std::string*> fields[] = {{PIC_TEXT_DATE_TAKEN, &text.dateTaken},
                                                        {PIC_TEXT_CAMERA, &text.camera},
                                                        {PIC_TEXT_TITLE, &text.title}};
    for (const auto& [field, into] : fields)
        if (pic->getText(image, field, buffer, sizeof buffer) == PIC_OK) *into = buffer;
}

DecodeResult ReadPicture(const PicCalls* pic, const char* name, int targetWidth, int targetHeight,
                         DecodedPicture& picture, PictureText* text) {
    // Open and recognise the picture; a file the library cannot read is no picture.
    uint16_t image = 0;
    if (pic->open(name, &image) != PIC_OK) return DecodeResult::kFailed;
    if (text) ReadText(pic, image, *text);
    // Input stops a decode as it stops a Photo CD write: the same callback asks.
    pic->setAbort(image,
                  reinterpret_cast<PICABORTPROC>(reinterpret_cast<void (*)()>(photoCdAbortProc)));
    // Fitted into the target, never enlarged.
    pic->setTarget(image, targetWidth, targetHeight);
    // The header, with no colour table.
    picture.info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED, sizeof(BITMAPINFOHEADER)));
    if (!picture.info) {
        pic->close(image);
        return DecodeResult::kNoMemory;
    }
    if (pic->describeBitmap(image, &picture.info->bmiHeader) != PIC_OK) {
        pic->close(image);
        return DecodeResult::kFailed;
    }
    // The pixel block.
    DWORD pictureBytes = picture.info->bmiHeader.biSizeImage;
    picture.bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pictureBytes + kPictureSlack);
    if (!picture.bits) {
        pic->close(image);
        return DecodeResult::kNoMemory;
    }
    // The rows. A damaged file, or one whose decode input stopped, is not shown half made.
    int16_t written = PIC_ERR_NO_MEMORY;
    BYTE* pixels = static_cast<BYTE*>(GlobalLock(picture.bits));
    if (pixels) written = pic->writeRows(image, pixels, pictureBytes);
    GlobalUnlock(picture.bits);
    pic->close(image);
    if (written == PIC_ERR_NO_MEMORY) return DecodeResult::kNoMemory;
    if (written != PIC_OK) return DecodeResult::kFailed;
    return DecodeResult::kDecoded;
}

}  // namespace

DecodeResult DecodeLibraryPicture(const char* name, int targetWidth, int targetHeight,
                                  InputArrived inputArrived, DecodedPicture& picture,
                                  PictureText* text) {
    const PicCalls* pic = Calls();
    if (!pic) return DecodeResult::kFailed;
    SetLibraryInputCheck(inputArrived);
    DecodeResult result = ReadPicture(pic, name, targetWidth, targetHeight, picture, text);
    SetLibraryInputCheck(nullptr);
    return result;
}
