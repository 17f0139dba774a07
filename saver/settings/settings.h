// Every option of the saver, read from control.ini when the object is made and written back
// when it goes, plus the facts about the current disc that the picture finder records for the
// slide, description and sound code. One object exists at a time, reached through theSettings.
#pragma once

#include <cstdint>

#include <win/windows.h>

#include "settings/more_options.h"

constexpr int kSoundFileSize = 50;
constexpr int kDescriptionTextSize = 70;
constexpr int kDiscTitleSize = 20;
constexpr int kSettingsWorkBufferSize = 200;
constexpr int32_t kDefaultLargestBitmapFile = 2000000;
constexpr int32_t kDefaultCatalogKeyBytes = 30000;

// Radio-button identifiers stored as option values.
constexpr int16_t kViewModeBoth = 526;
constexpr int16_t kViewModeLandscape = 527;
constexpr int16_t kViewModePortrait = 528;
constexpr int16_t kPcdSize512 = 531;
constexpr int16_t kPcdSize256 = 532;
constexpr int16_t kPcdSize128 = 533;
constexpr int16_t kSoundModeNone = 113;

class Settings {
  public:
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Writes the options to control.ini when `modified` is set.
    void SaveSettings();

    void SetDiscTitle(const char* label);
    void SetSoundFile(const char* path);
    const char* GetSoundFile() const { return soundFile; }
    void SetCdDriveLetter(char letter) { cdDriveLetter = letter; }
    char GetCdDriveLetter() const { return cdDriveLetter; }

    // The description of picture `key` (its file name without folder) on the disc in drive
    // `driveLetter`; the text lives in descriptionText.
    const char* LookUpDescription(const char* key, char driveLetter);

    // cat1..cat10 by number (1 to 10), for the code that walks the categories in order.
    int16_t& Category(int number);

    // Fields in declaration order.
    char* soundFile;  // 50 characters
    int16_t last;
    int16_t SlideTime;
    int16_t nextWipe;
    int16_t Transitions;
    int16_t ShowFileName;
    int16_t Random;
    int16_t modified;
    int16_t FitToScreen;
    int16_t Blackandwhite;
    int16_t photoCdPicture;
    int16_t photoDiscInDrive;
    int16_t multimediaDiscInDrive;
    int16_t ShowDescription;
    int16_t cat1, cat2, cat3, cat4, cat5, cat6, cat7, cat8, cat9, cat10;
    int16_t ViewMode;
    int16_t PcdSizeMode;
    int16_t SoundMode;
    char* FallbackPath;  // any length; null when it could not be allocated
    int16_t SmallestBitmap;
    char* descriptionText;  // 70 characters
    char* discTitle;        // 20 characters
    char cdDriveLetter;
    // Limits, read only: the largest bitmap file loaded and the bytes of a catalog
    // section's key names read at once ("LargestBitmapFile", "CatalogKeyBytes").
    int32_t LargestBitmapFile;
    int32_t CatalogKeyBytes;
    // A complete catalog's tree is walked again for folders changed since it was written
    // ("RescanChangedFolders", default off).
    int16_t RescanChangedFolders;
    // JPEG, PNG, WebP, TIFF, HEIC and AVIF files are read by the picture library
    // ("TodaysFormats", default off: only bitmaps, GIF, PCX and Photo CD packs are pictures).
    int16_t TodaysFormats;
    // The text line names a picture by its long host name ("LongFileNames", default off:
    // the full 8.3 path).
    int16_t LongFileNames;
    // That long name is drawn through the host's wide text calls, every character of it,
    // those the ANSI code page cannot spell too ("UnicodeCaptions", default off: the ANSI
    // text call).
    int16_t UnicodeCaptions;
    // The show's pace is the pictures' own: the first step comes at once, a picture loaded
    // while none is shown comes at once, and one leaves as its time (counted from the start
    // of its Show) is up, the next coming in the same step ("KeepSlideTime", default off:
    // everything waits for the 300 ms tick, a picture leaves at the first tick after its
    // time counted from the end of its Show, and the next comes a tick later).
    int16_t KeepSlideTime;
    // The shuffle, the clock and the fill ("Order", "Clock", "Fill"), read only: the More
    // Options dialog writes them itself.
    MoreOptions more;
};

extern Settings* theSettings;

// Password protection as the settings read it ("PWProtected" taken as a flag).
extern int16_t pwProtected;

// The value forms of control.ini, shared with the code that reads keys directly.
// A flag is true when its first character is one of "YyTt1" or the value is empty.
bool FlagFromText(const char* value);
// Leading blanks and tabs, an optional sign, decimal digits up to the first other
// character; no digits gives 0. The result is the 32-bit value.
int32_t DecimalToLong(const char* text);
