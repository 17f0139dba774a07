// The library's calls: a small table of open pictures, each file read whole through the
// platform's file calls when it is opened, recognised by its first bytes, and decoded at the
// target size when its rows are asked for.
#include "piclib.h"

#include <memory>
#include <new>
#include <vector>

#include "exif_orientation.h"
#include "fitted_picture.h"
#include "photo_text.h"
#include "picture_decoder.h"

namespace {

// A file larger than this is no picture the saver could show.
constexpr LONG kMaxFileBytes = 256l << 20;
// Each open picture keeps its whole file in memory, so a full table of the largest files taken
// would hold 16 x 256 MB.
constexpr int kMaxOpenPictures = 16;
// Enough of a file's start for any format's signature (an ISO media file's brands included).
constexpr UINT kSniffBytes = 4096;

struct OpenPicture {
    std::vector<uint8_t> bytes;
    // Set before a picture enters the table, so calls that find one there use it without a null
    // check.
    const pic::Decoder* decoder = nullptr;
    pic::StoredPicture stored;
    // Starts as the stored size; PICSETTARGET replaces it, and both the described bitmap and the
    // decode follow it.
    pic::Size target{0, 0};  // stored orientation
    PICABORTPROC abort = nullptr;
    bool textRead = false;  // `text` is read from the bytes when it is first asked for
    pic::PhotoText text;
};

// Slot i holds the picture whose handle is i + 1, so handle 0 can mean no picture. A closed slot
// is empty and its number is given out again.
std::unique_ptr<OpenPicture> pictures[kMaxOpenPictures];

OpenPicture* Find(uint16_t image) {
    if (image == 0 || image > kMaxOpenPictures) return nullptr;
    return pictures[image - 1].get();
}

// Statuses without a result of their own, Damaged among them, come out as PIC_ERR_DAMAGED.
int16_t ResultOf(pic::Status status) {
    switch (status) {
        case pic::Status::Ok:
            return PIC_OK;
        case pic::Status::NoMemory:
            return PIC_ERR_NO_MEMORY;
        case pic::Status::TooLarge:
            return PIC_ERR_TOO_LARGE;
        case pic::Status::Stopped:
            return PIC_ERR_STOPPED;
        default:
            return PIC_ERR_DAMAGED;
    }
}

// Reads the whole file through the platform's file calls.
int16_t ReadFile(LPCSTR fileName, std::vector<uint8_t>& bytes) {
    HFILE file = _lopen(fileName, OF_READ);
    if (file == HFILE_ERROR) return PIC_ERR_CANNOT_READ;
    // Seeking to the end (origin 2) returns the file's length; the second seek goes back to the
    // start for the reading.
    LONG size = _llseek(file, 0, 2);
    if (size < 0 || _llseek(file, 0, 0) != 0) {
        _lclose(file);
        return PIC_ERR_CANNOT_READ;
    }
    if (size > kMaxFileBytes) {
        _lclose(file);
        return PIC_ERR_TOO_LARGE;
    }
    try {
        // Running out of memory is caught here, so that the file is closed and the caller gets a
        // result code instead of an exception.
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        _lclose(file);
        return PIC_ERR_NO_MEMORY;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // Reads go in pieces of at most 32768 bytes: a file of 70000 bytes takes 32768, 32768 and
        // 4464.
        UINT chunk = static_cast<UINT>(bytes.size() - done > 0x8000 ? 0x8000 : bytes.size() - done);
        UINT got = _lread(file, bytes.data() + done, chunk);
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) break;
        done += got;
    }
    // When reading stops early, the unread tail is cut off, so a decoder meets the real end of the
    // data and not the zeros resize put there.
    bytes.resize(done);
    _lclose(file);
    return PIC_OK;
}

// Whether the file's first bytes are of a format the library reads. The patterns that find
// HEIC and AVIF files (.HEI, .AVI) also find videos; these are turned away by their first
// bytes before they are read whole.
bool FirstBytesKnown(LPCSTR fileName) {
    HFILE file = _lopen(fileName, OF_READ);
    if (file == HFILE_ERROR) return true;  // the whole read reports why
    BYTE first[kSniffBytes];
    UINT got = _lread(file, first, kSniffBytes);
    _lclose(file);
    if (got == static_cast<UINT>(HFILE_ERROR)) return true;
    for (size_t i = 0; i < pic::kDecoderCount; ++i)
        if (pic::kDecoders[i]->recognise({first, got})) return true;
    return false;
}

// Swaps the sides when the orientation lies the picture on its side. The swap undoes itself, so
// the same call turns a stored size upright and an upright size back to stored.
pic::Size Upright(const OpenPicture& picture, pic::Size stored) {
    return pic::Transposed(picture.stored.orientation) ? pic::Size{stored.height, stored.width}
                                                       : stored;
}

bool KeepGoing(void* context) {
    auto* picture = static_cast<OpenPicture*>(context);
    // Only a return of exactly 1 stops the decode; any other value, or no callback, lets it go on.
    return picture->abort == nullptr || picture->abort(0, 0) != 1;
}

}  // namespace

extern "C" {

int16_t WINAPI PICOPEN(LPCSTR fileName, uint16_t* image) {
    if (!fileName || !image) return PIC_ERR_BAD_ARGUMENT;
    *image = 0;
    // The slot is found before the file is touched but filled only once every check has passed.
    // Each early return frees the half-made picture and leaves the table as it was, with the
    // caller's handle at 0.
    int slot = 0;
    while (slot < kMaxOpenPictures && pictures[slot]) ++slot;
    if (slot == kMaxOpenPictures) return PIC_ERR_TOO_MANY_OPEN;
    std::unique_ptr<OpenPicture> picture(new (std::nothrow) OpenPicture);
    if (!picture) return PIC_ERR_NO_MEMORY;
    if (!FirstBytesKnown(fileName)) return PIC_ERR_NOT_A_PICTURE;
    int16_t read = ReadFile(fileName, picture->bytes);
    if (read != PIC_OK) return read;
    const pic::Bytes file{picture->bytes.data(), picture->bytes.size()};
    for (size_t i = 0; i < pic::kDecoderCount; ++i)
        if (pic::kDecoders[i]->recognise(file)) picture->decoder = pic::kDecoders[i];
    if (!picture->decoder) return PIC_ERR_NOT_A_PICTURE;
    pic::Status header = picture->decoder->readHeader(file, picture->stored);
    if (header != pic::Status::Ok) return ResultOf(header);
    if (picture->stored.width == 0 || picture->stored.height == 0) return PIC_ERR_DAMAGED;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. 16384 x
    // 16384 is exactly the limit and is accepted.
    if (uint64_t(picture->stored.width) * picture->stored.height > pic::kMaxStoredPixels)
        return PIC_ERR_TOO_LARGE;
    picture->target = {picture->stored.width, picture->stored.height};
    pictures[slot] = std::move(picture);
    *image = static_cast<uint16_t>(slot + 1);
    return PIC_OK;
}

int16_t WINAPI PICCLOSE(uint16_t image) {
    if (!Find(image)) return PIC_ERR_BAD_HANDLE;
    pictures[image - 1].reset();
    return PIC_OK;
}

// Starts from the stored size each time, so a later, larger box is not held back by an earlier
// one. A bitmap described before this call no longer matches the rows written after it.
int16_t WINAPI PICSETTARGET(uint16_t image, LONG maxWidth, LONG maxHeight) {
    OpenPicture* picture = Find(image);
    if (!picture) return PIC_ERR_BAD_HANDLE;
    if (maxWidth < 0 || maxHeight < 0) return PIC_ERR_BAD_ARGUMENT;
    pic::Size stored{picture->stored.width, picture->stored.height};
    // The box is meant for the upright picture. A 4000 x 3000 file that is shown turned is fitted
    // as 3000 x 4000; in a box of 600 x 800 it becomes 600 x 800, and the target is stored as 800
    // x 600.
    pic::Size fitted = pic::FitInto(Upright(*picture, stored), {static_cast<uint32_t>(maxWidth),
                                                                static_cast<uint32_t>(maxHeight)});
    picture->target = Upright(*picture, fitted);  // turned back to the stored orientation
    if (picture->decoder->decodedSize)
        picture->decoder->decodedSize(picture->stored, picture->target.width,
                                      picture->target.height);
    return PIC_OK;
}

int16_t WINAPI PICDESCRIBEBITMAP(uint16_t image, BITMAPINFOHEADER* header) {
    OpenPicture* picture = Find(image);
    if (!picture) return PIC_ERR_BAD_HANDLE;
    if (!header) return PIC_ERR_BAD_ARGUMENT;
    pic::Size upright = Upright(*picture, picture->target);
    uint64_t bytes = pic::DibStride(upright.width) * upright.height;
    // biWidth and biHeight are signed 32-bit fields and biSizeImage an unsigned one; a larger
    // value would be cut when stored there.
    if (upright.width > 0x7FFFFFFF || upright.height > 0x7FFFFFFF || bytes > 0xFFFFFFFFu)
        return PIC_ERR_TOO_LARGE;
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = static_cast<LONG>(upright.width);
    // A positive height marks the rows as bottom row first.
    header->biHeight = static_cast<LONG>(upright.height);
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(bytes);
    return PIC_OK;
}

int16_t WINAPI PICWRITEROWS(uint16_t image, BYTE* destination, DWORD size) {
    OpenPicture* picture = Find(image);
    if (!picture) return PIC_ERR_BAD_HANDLE;
    if (!destination) return PIC_ERR_BAD_ARGUMENT;
    pic::Size upright = Upright(*picture, picture->target);
    // Checked before decoding, so a short buffer costs no work. Rows are padded: 5 pixels take 15
    // bytes, stored as 16.
    if (pic::DibStride(upright.width) * upright.height > size) return PIC_ERR_BAD_ARGUMENT;
    pic::FittedPicture fitted(picture->target, KeepGoing, picture);
    const pic::Bytes file{picture->bytes.data(), picture->bytes.size()};
    // The decoder hands its rows to `fitted`, which gets the caller's buffer only after the decode
    // has succeeded; a stopped or failed decode leaves that buffer untouched.
    pic::Status status =
        picture->decoder->decode(file, picture->target.width, picture->target.height, fitted);
    if (status != pic::Status::Ok) return ResultOf(status);
    if (!fitted.WriteUpright(picture->stored.orientation, destination, size))
        return PIC_ERR_DAMAGED;
    return PIC_OK;
}

int16_t WINAPI PICSETABORTCALLBACK(uint16_t image, PICABORTPROC callback) {
    OpenPicture* picture = Find(image);
    if (!picture) return PIC_ERR_BAD_HANDLE;
    // Stays in force for later decodes of this picture until replaced; null removes it.
    picture->abort = callback;
    return PIC_OK;
}

int16_t WINAPI PICGETTEXT(uint16_t image, uint16_t field, LPSTR buffer, uint16_t size) {
    OpenPicture* picture = Find(image);
    if (!picture) return PIC_ERR_BAD_HANDLE;
    if (!buffer || size == 0) return PIC_ERR_BAD_ARGUMENT;
    // Done before anything else can fail, so an unknown field or a missing text still leaves an
    // empty string.
    buffer[0] = '\0';
    const std::string* text = nullptr;
    if (!picture->textRead) {
        if (picture->decoder->embeddedWords) {
            std::string exif, xmp;
            picture->decoder->embeddedWords({picture->bytes.data(), picture->bytes.size()}, exif,
                                            xmp);
            picture->text = pic::ReadEmbeddedText(reinterpret_cast<const uint8_t*>(exif.data()),
                                                  exif.size(), xmp);
        } else {
            picture->text = pic::ReadPhotoText(picture->bytes.data(), picture->bytes.size());
        }
        // Set even when nothing was found, so a picture without words is not searched again at
        // every call.
        picture->textRead = true;
    }
    switch (field) {
        case PIC_TEXT_DATE_TAKEN:
            text = &picture->text.dateTaken;
            break;
        case PIC_TEXT_CAMERA:
            text = &picture->text.camera;
            break;
        case PIC_TEXT_TITLE:
            text = &picture->text.title;
            break;
        default:
            return PIC_ERR_BAD_ARGUMENT;
    }
    if (text->empty()) return PIC_ERR_NO_TEXT;
    // One byte is kept for the NUL. With size 4, "abé" (4 bytes) starts at length 3; the byte
    // after the cut is the second half of "é", so the loop below steps back to 2 and the result is
    // "ab".
    size_t length = text->size() < size ? text->size() : size_t(size - 1);
    while (length > 0 && length < text->size() && (uint8_t((*text)[length]) & 0xC0) == 0x80)
        --length;  // not inside a character
    for (size_t i = 0; i < length; ++i) buffer[i] = (*text)[i];
    buffer[length] = '\0';
    return PIC_OK;
}

}  // extern "C"
