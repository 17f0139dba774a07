// The formats on Windows: the system's imaging component (WIC) recognises and decodes JPEG,
// PNG, TIFF and, where the system has its codec, WebP. A picture larger than the size asked
// for is scaled while it is decoded (the decoder's own reduced decoding where it has one),
// and partly transparent pixels come composed on black (premultiplied alpha).
#include <windows.h>

#include <objbase.h>
#include <propidl.h>
#include <wincodec.h>

#include <vector>

#include "exif_tags.h"
#include "picture_decoder.h"

namespace pic {
namespace {

// A COM pointer released when it goes.
template <typename T>
class Com {
  public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

  private:
    T* p_ = nullptr;
};

// One factory for the life of the process, made on the first picture.
IWICImagingFactory* Factory() {
    static IWICImagingFactory* factory = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The saver's thread may already be in an apartment: either kind serves.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
            factory = nullptr;
    }
    return factory;
}

// The container formats this library serves; the saver reads BMP, GIF and the others itself.
bool Served(const GUID& format) {
    return IsEqualGUID(format, GUID_ContainerFormatJpeg) ||
           IsEqualGUID(format, GUID_ContainerFormatPng) ||
           IsEqualGUID(format, GUID_ContainerFormatTiff) ||
           IsEqualGUID(format, GUID_ContainerFormatWebp);
}

// The first frame of the file, through a decoder for a served format.
struct Opened {
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    GUID format{};
};

bool Open(Bytes file, Opened& opened) {
    IWICImagingFactory* factory = Factory();
    if (!factory || file.size == 0 || file.size > 0xFFFFFFFFu) return false;
    if (FAILED(factory->CreateStream(opened.stream.Out())) ||
        FAILED(opened.stream->InitializeFromMemory(const_cast<BYTE*>(file.data),
                                                   static_cast<DWORD>(file.size))))
        return false;
    if (FAILED(factory->CreateDecoderFromStream(
            opened.stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, opened.decoder.Out())) ||
        FAILED(opened.decoder->GetContainerFormat(&opened.format)) || !Served(opened.format))
        return false;
    return SUCCEEDED(opened.decoder->GetFrame(0, opened.frame.Out()));
}

// The EXIF orientation (tag 274) where the format keeps it: a JPEG's APP1 block, a TIFF's
// first directory; 1 when it has none or one outside 1 to 8. The file's own bytes answer
// where the system's decoder does not give its metadata.
uint16_t OrientationOf(const Opened& opened, Bytes file) {
    uint16_t own = 1;
    if (IsEqualGUID(opened.format, GUID_ContainerFormatJpeg))
        own = OrientationInJpegFile(file.data, file.size);
    else if (IsEqualGUID(opened.format, GUID_ContainerFormatTiff))
        own = OrientationInTiffBlock(file.data, file.size);
    if (own != 1) return own;
    Com<IWICMetadataQueryReader> reader;
    if (FAILED(opened.frame->GetMetadataQueryReader(reader.Out()))) return 1;
    const wchar_t* const paths[] = {L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}"};
    for (const wchar_t* path : paths) {
        PROPVARIANT value;
        PropVariantInit(&value);
        HRESULT got = reader->GetMetadataByName(path, &value);
        uint16_t orientation = 0;
        if (SUCCEEDED(got) && value.vt == VT_UI2) orientation = value.uiVal;
        PropVariantClear(&value);
        if (orientation >= 1 && orientation <= 8) return orientation;
    }
    return 1;
}

// By the first bytes alone, as the library asks before it reads a file whole: JPEG, PNG,
// TIFF in either byte order, WebP in its RIFF box. Whether the system can decode it is
// asked when the header is read.
bool Recognise(Bytes file) {
    auto starts = [&](const char* text, size_t at, size_t length) {
        if (file.size < at + length) return false;
        for (size_t i = 0; i < length; ++i)
            if (file.data[at + i] != static_cast<uint8_t>(text[i])) return false;
        return true;
    };
    return starts("\xFF\xD8\xFF", 0, 3) || starts("\x89PNG\r\n\x1A\n", 0, 8) ||
           starts("II*\0", 0, 4) || starts("MM\0*", 0, 4) ||
           (starts("RIFF", 0, 4) && starts("WEBP", 8, 4));
}

Status ReadHeader(Bytes file, StoredPicture& picture) {
    Opened opened;
    UINT width = 0, height = 0;
    if (!Open(file, opened) || FAILED(opened.frame->GetSize(&width, &height)))
        return Status::Damaged;
    picture.width = width;
    picture.height = height;
    picture.orientation = OrientationOf(opened, file);
    return Status::Ok;
}

// Rows are copied out this many at a time.
constexpr UINT kBandRows = 16;

Status Decode(Bytes file, uint32_t leastWidth, uint32_t leastHeight, RowSink& sink) {
    Opened opened;
    UINT width = 0, height = 0;
    if (!Open(file, opened) || FAILED(opened.frame->GetSize(&width, &height)))
        return Status::Damaged;
    if (uint64_t(width) * height > kMaxStoredPixels) return Status::TooLarge;
    IWICImagingFactory* factory = Factory();
    IWICBitmapSource* source = opened.frame.Get();

    // Scaled while decoding to the least size allowed, when that is smaller.
    Com<IWICBitmapScaler> scaler;
    if (leastWidth > 0 && leastHeight > 0 && (leastWidth < width || leastHeight < height)) {
        UINT toWidth = leastWidth < width ? leastWidth : width;
        UINT toHeight = leastHeight < height ? leastHeight : height;
        if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
            FAILED(scaler->Initialize(source, toWidth, toHeight, WICBitmapInterpolationModeFant)))
            return Status::NoMemory;
        source = scaler.Get();
    }
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)))
        return Status::Damaged;
    UINT outWidth = 0, outHeight = 0;
    if (FAILED(converter->GetSize(&outWidth, &outHeight)) || outWidth == 0 || outHeight == 0)
        return Status::Damaged;

    const UINT stride = outWidth * 4;
    std::vector<BYTE> band;
    std::vector<uint8_t> rgb;
    try {
        band.resize(size_t(stride) * kBandRows);
        rgb.resize(size_t(outWidth) * 3);
    } catch (...) {
        return Status::NoMemory;
    }
    if (!sink.Begin(outWidth, outHeight)) return Status::NoMemory;
    for (UINT top = 0; top < outHeight; top += kBandRows) {
        UINT rows = outHeight - top < kBandRows ? outHeight - top : kBandRows;
        WICRect rect = {0, static_cast<INT>(top), static_cast<INT>(outWidth),
                        static_cast<INT>(rows)};
        if (FAILED(converter->CopyPixels(&rect, stride, stride * rows, band.data())))
            return Status::Damaged;
        for (UINT row = 0; row < rows; ++row) {
            const BYTE* bgra = band.data() + size_t(row) * stride;
            for (UINT x = 0; x < outWidth; ++x) {
                rgb[x * 3] = bgra[x * 4 + 2];
                rgb[x * 3 + 1] = bgra[x * 4 + 1];
                rgb[x * 3 + 2] = bgra[x * 4];
            }
            if (!sink.Row(rgb.data())) return Status::Stopped;
        }
    }
    return Status::Ok;
}

}  // namespace

const Decoder kWicDecoder = {Recognise, ReadHeader, Decode, nullptr};
const Decoder* const kDecoders[] = {&kWicDecoder};
const size_t kDecoderCount = 1;

}  // namespace pic
