// The slide's loaders: each hands the file to its decoder with what the settings and the
// screen ask for, keeps the picture it gives, and does what a loaded picture means for the
// rest of the saver (the fit setting, the Photo CD flag, the disc's sound track).
#include <win/windows.h>

#include "common/saver_globals.h"
#include "imaging/bmp_loader.h"
#include "imaging/decoded_picture.h"
#include "imaging/gif_decoder.h"
#include "imaging/pcx_decoder.h"
#include "imaging/photo_cd_loader.h"
#include "imaging/picture_library_loader.h"
#include "imaging/picture_stream.h"
#include "settings/settings.h"
#include "slideshow/caption_template.h"
#include "slideshow/picture_fit.h"
#include "slideshow/picture_motion.h"
#include "slideshow/picture_pairs.h"
#include "slideshow/slide.h"
#include "slideshow/slide_scheduler.h"

namespace {

// The GIF decoder and the picture libraries leave the queue's answer in inputPending for the
// close path.
bool InputKeptForClose() {
    inputPending = NewInput();
    return inputPending != 0;
}

// The PCX decoder only asks.
bool InputSeen() {
    return NewInput() != 0;
}

// The largest bitmap file loaded: the settings' limit (2,000,000 bytes unless raised).
LONG LargestBitmapFile() {
    return theSettings != nullptr ? theSettings->LargestBitmapFile : kDefaultLargestBitmapFile;
}

// A picture fitted to the screen: to its half when it is a portrait that may be shown beside
// another; at the largest size its zoom reaches when it moves.
void FitForTheShow(Slide& slide) {
    const int screenWidth = theScheduler->screenWidth, screenHeight = theScheduler->screenHeight;
    const BITMAPINFOHEADER& own = slide.info->bmiHeader;
    const bool portrait = own.biHeight > own.biWidth;
    if (portrait && PairsWanted()) {
        FitToScreenSmoothly(slide.info, slide.bits, screenWidth / 2, screenHeight);
        return;
    }
    if (!MotionWanted()) {
        FitToScreenSmoothly(slide.info, slide.bits, screenWidth, screenHeight);
        return;
    }
    const int16_t motion = theSettings->more.motion;
    const float largest = LargestZoom(motion);
    FitToScreenSmoothly(slide.info, slide.bits, static_cast<int>(screenWidth * largest),
                        static_cast<int>(screenHeight * largest));
    const BITMAPINFOHEADER& fitted = slide.info->bmiHeader;
    // The frames read the fitted copy's bottom-up 24-bit rows.
    if (fitted.biBitCount != 24 || fitted.biCompression != BI_RGB || fitted.biHeight <= 0) return;
    slide.moves = 1;
    slide.motion = PlanMotion(motion, portrait, MotionSeed(slide.fileName));
}

// A decoded picture is kept whatever the result, so that the slide frees what was made. In a
// front-end run Fit to Screen fits every picture but Photo CD's, which keep their own table.
int16_t Keep(Slide& slide, const DecodedPicture& picture, DecodeResult result,
             bool photoCd = false) {
    slide.info = picture.info;
    slide.bits = picture.bits;
    switch (result) {
        case DecodeResult::kDecoded:
            // A picture too narrow for the person's smallest size stays too narrow.
            if (frontEndFolders != nullptr && !photoCd && theSettings != nullptr &&
                theSettings->FitToScreen && theScheduler != nullptr && slide.info != nullptr &&
                slide.info->bmiHeader.biWidth >= theSettings->SmallestBitmap - 1)
                FitForTheShow(slide);
            return SlideReady;
        case DecodeResult::kNoMemory:
        case DecodeResult::kMemoryLow:
            return SlideNoMemory;
        case DecodeResult::kFailed:
            break;
    }
    return SlideFailed;
}

// A front-end run's caption that names the photo's own words has them read with it.
bool WantsPhotoText() {
    return frontEndFolders != nullptr && theSettings != nullptr && theSettings->ShowFileName &&
           CaptionReadsPicture(theSettings->more.caption);
}

PhotoCdSize SizeOf(int16_t sizeMode) {
    if (sizeMode == kPcdSize256) return PhotoCdSize::k256;
    if (sizeMode == kPcdSize128) return PhotoCdSize::k128;
    return PhotoCdSize::k512;
}

PhotoCdOrientation OrientationOf(int16_t viewMode) {
    if (viewMode == kViewModeLandscape) return PhotoCdOrientation::kLandscape;
    if (viewMode == kViewModePortrait) return PhotoCdOrientation::kPortrait;
    return viewMode == kViewModeBoth ? PhotoCdOrientation::kAny : PhotoCdOrientation::kNone;
}

}  // namespace

int16_t Slide::LoadBmp(HFILE file) {
    DecodedPicture picture;
    DecodeResult result = DecodeBmp(file, LargestBitmapFile(), picture);
    return Keep(*this, picture, result);
}

int16_t Slide::LoadGif(HFILE file) {
    DecodedPicture picture;
    DecodeResult result = DecodeThroughStream(file, DecodeGif, picture, InputKeptForClose);
    return Keep(*this, picture, result);
}

int16_t Slide::LoadPcx(HFILE file) {
    DecodedPicture picture;
    DecodeResult result = DecodeThroughStream(file, DecodePcx, picture, InputSeen);
    return Keep(*this, picture, result);
}

int16_t Slide::LoadPhotoCd(const char* name) {
    if (!PhotoCdLibraryPresent()) return SlideFailed;

    // The smaller sizes are shown as they are, never fitted to the screen; and until the
    // pack is in, the picture shown is no Photo CD picture.
    if (theSettings->PcdSizeMode == kPcdSize256 || theSettings->PcdSizeMode == kPcdSize128) {
        theSettings->FitToScreen = 0;
        theSettings->modified = 1;
    }
    theSettings->photoCdPicture = 0;
    theSettings->modified = 1;

    HWND window = theScheduler != nullptr ? theScheduler->window : nullptr;
    PhotoCdRequest request{SizeOf(theSettings->PcdSizeMode), OrientationOf(theSettings->ViewMode),
                           theSettings->Blackandwhite != 0, window, InputKeptForClose};
    DecodedPicture picture;
    DecodeResult result = DecodePhotoCd(name, request, picture);
    // Too little memory to reduce the picture's colours later ends the saver.
    if (result == DecodeResult::kMemoryLow) SendMessage(window, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    int16_t state = Keep(*this, picture, result, true);
    if (state != SlideReady) return state;

    theSettings->photoCdPicture = 1;
    theSettings->modified = 1;
    // Keep the disc's sound track playing.
    if ((theSettings->photoDiscInDrive || theSettings->multimediaDiscInDrive) &&
        theSettings->SoundMode != kSoundModeNone)
        sndPlaySound(theSettings->GetSoundFile(),
                     SND_ASYNC | SND_NODEFAULT | SND_LOOP | SND_NOSTOP);
    return SlideReady;
}

int16_t Slide::LoadPicture(const char* name) {
    DecodedPicture picture;
    // Fitted into the screen, so that a camera photo is decoded straight to about its size.
    DecodeResult result =
        DecodeLibraryPicture(name, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                             InputKeptForClose, picture, WantsPhotoText() ? &text : nullptr);
    int16_t state = Keep(*this, picture, result);
    // The fit-to-screen table is made for Photo CD sizes; this picture is already fitted.
    if (state == SlideReady) theSettings->photoCdPicture = 0;
    return state;
}
