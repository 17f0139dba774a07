#include "support/decoder_fuzzing.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <winhost/testing.h>

#include "imaging/picture_library_loader.h"

// The system's font library keeps a cache for the life of the process, which the leak
// checker would otherwise report at exit of every replay. libheif 1.15's glue to the AV1
// decoder leaves the decoder's small reference to data it refused (40 bytes a bad file).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdav1d.so\n";
}

namespace decoder_fuzzing {
namespace {

// Deleted by an exit handler registered after the machine's own statics exist, so that it
// goes before them.
winhost::testing::TestMachine* machine = nullptr;
int machineKind = -1;
uint8_t drawChoice = 0;

std::string ScreenIni(int kind) {
    static const char* const kBits[] = {"8\npalette = yes", "16", "24", "32"};
    return std::string("[machine]\nwindows = C:\\WINDOWS\nmemory = 64M\n\n") +
           "[screen]\nwidth = 64\nheight = 48\nbits = " + kBits[kind] + "\n\n" +
           "[drive C]\npath = drive_c\nkind = fixed\n";
}

void UseMachine(int kind) {
    if (machine != nullptr && machineKind == kind) return;
    bool first = machine == nullptr;
    delete machine;
    machine = new winhost::testing::TestMachine(ScreenIni(kind));
    machineKind = kind;
    // The handler reads the global pointer when it runs, so one registration covers every machine
    // made later.
    if (first)
        std::atexit([] {
            delete machine;
            machine = nullptr;
        });
}

}  // namespace

bool NoInput() {
    return false;
}

HFILE OpenInput(const uint8_t* data, size_t size, const uint8_t* signature, size_t signatureSize) {
    // Taken from the raw input, since the signature goes only into the copy below. A first byte of
    // 6 gives kind 2, the 24-bit screen, and stretched drawing; an empty input counts as 0.
    const uint8_t choice = size > 0 ? data[0] : 0;
    UseMachine(choice & 3);
    drawChoice = choice;
    std::string file(reinterpret_cast<const char*>(data), size);
    // An input shorter than the signature is not lengthened: three bytes under an eight-byte
    // signature become its first three.
    for (size_t i = 0; i < signatureSize && i < file.size(); ++i)
        file[i] = static_cast<char>(signature[i]);
    machine->WriteFile("drive_c/FUZZ.PIC", file);
    return _lopen("C:\\FUZZ.PIC", OF_READ);
}

void DrawAndFree(DecodedPicture& picture, DecodeResult result) {
    if (result == DecodeResult::kDecoded && picture.info != nullptr && picture.bits != nullptr) {
        const BITMAPINFOHEADER& header = picture.info->bmiHeader;
        const void* pixels = GlobalLock(picture.bits);
        HDC screen = GetDC(nullptr);
        if (pixels != nullptr && screen != nullptr) {
            if (drawChoice & 4) {
                StretchDIBits(screen, 0, 0, 64, 48, 0, 0, header.biWidth, header.biHeight, pixels,
                              picture.info, DIB_RGB_COLORS, SRCCOPY);
            } else {
                SetDIBitsToDevice(screen, 0, 0, header.biWidth, header.biHeight, 0, 0, 0,
                                  header.biHeight, pixels, picture.info, DIB_RGB_COLORS);
            }
        }
        if (screen != nullptr) ReleaseDC(nullptr, screen);
        if (pixels != nullptr) GlobalUnlock(picture.bits);
    }
    // Outside the test above, so that blocks left behind by a decode that did not succeed are
    // freed too.
    if (picture.bits != nullptr) GlobalFree(picture.bits);
    if (picture.info != nullptr) LocalFree(picture.info);
    picture = DecodedPicture{};
}

void RunStreamDecoder(const uint8_t* data, size_t size, const uint8_t* signature,
                      size_t signatureSize, StreamDecoder decode) {
    HFILE file = OpenInput(data, size, signature, signatureSize);
    if (file == HFILE_ERROR) return;
    DecodedPicture picture;
    DecodeResult result = DecodeThroughStream(file, decode, picture, NoInput);
    _lclose(file);
    DrawAndFree(picture, result);
}

void RunLibraryDecoder(const uint8_t* data, size_t size, const uint8_t* signature,
                       size_t signatureSize) {
    HFILE file = OpenInput(data, size, signature, signatureSize);
    if (file == HFILE_ERROR) return;
    _lclose(file);
    DecodedPicture picture;
    // The photo's words too, as a front-end run's caption reads them.
    PictureText text;
    DecodeResult result =
        DecodeLibraryPicture("C:\\FUZZ.PIC", GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), NoInput, picture, &text);
    DrawAndFree(picture, result);
}

}  // namespace decoder_fuzzing
