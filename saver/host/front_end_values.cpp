// The pictures a camera or a browser saves, and limits sized for today's photos and
// libraries instead of 16-bit memory.
#include "host/front_end_values.h"

const FrontEndValue frontEndValues[] = {
    // The 8.3 forms the finder's search sees: .jpeg is JPE, .webp WEB, .tiff TIF, .heic and
    // .heif HEI, .avif AVI.
    {"Extensions", "*.bmp;*.gif;*.dib;*.pcx;*.pcd;*.jpg;*.jpe;*.png;*.web;*.tif;*.hei;*.avi",
     false},
    // A 6000x4000 photo as a 24-bit bitmap is 72,000,054 bytes.
    {"LargestBitmapFile", "200000000", false},
    // 5,000 folders of a photo library with names of some 40 characters each, many times over.
    {"CatalogKeyBytes", "4000000", false},
    // Photos copied into a catalogued folder appear without erasing the catalog.
    {"RescanChangedFolders", "TRUE", false},
    // JPEG, PNG, WebP, TIFF, HEIC and AVIF files, told apart by their first bytes, are shown
    // too (those the system reads, on Windows).
    {"TodaysFormats", "TRUE", false},
    // Captions name a picture by its own long name, not the 8.3 path it was found by.
    {"LongFileNames", "TRUE", false},
    // ... in every character of it, Cyrillic, Greek or emoji, whatever the ANSI code page.
    {"UnicodeCaptions", "TRUE", false},
    // The show as the menu entry and the daemon's pane promise it: fades and wipes, captions,
    // pictures fitted to the screen.
    {"Transitions", "TRUE", false},
    {"ShowFileName", "TRUE", false},
    {"FitToScreen", "TRUE", false},
    // Every picture once, in a random order, before any repeats, and on from there next time.
    {"Order", "Shuffle", false},
    // Pictures that leave bars have their own colours, blurred and darkened, behind them.
    {"Fill", "Blurred", false},
    // Each monitor shows pictures of its own, none on two at once.
    {"Monitors", "Different", false},
    // Pictures stand still unless pan and zoom is asked for: a moving picture redraws the
    // screen some 25 times a second, a cost a still show does not have on a computer
    // without a graphics processor or on battery.
    {"Motion", "Off", false},
    // Captions name the picture by its folder and name from the picture folder down.
    {"Caption", "{path}", false},
    // Each picture stays its SlideTime, not up to two ticks more.
    {"KeepSlideTime", "TRUE", false},
    // The settings dialog offers those in its More Options dialog.
    {"MoreOptions", "TRUE", false},
    // No optical drive: no notice that the CD-ROM extensions are missing at every start.
    {"CdromDrive", "none", true},
};

const int frontEndValueCount = static_cast<int>(sizeof frontEndValues / sizeof frontEndValues[0]);
