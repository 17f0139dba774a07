// The saver's options in control.ini: read in the constructor, written by SaveSettings when
// something changed them.
#include "settings/settings.h"

#include <cstring>

#include "common/saver_globals.h"

Settings* theSettings = nullptr;
int16_t pwProtected = 0;

namespace {

const char kControlIni[] = "control.ini";
const char kDefaultDescription[] = "Image Information not Available";
const char kNotEntered[] = "Not Entered";

// LPTR fills the block with zeros, so a new text is empty until something is copied in. The size
// counts the terminator. A failed allocation gives null, which CopyBounded and FreeText accept.
char* AllocateText(int size) {
    char* text = static_cast<char*>(LocalAlloc(LPTR, size));
    return text;
}

void FreeText(char* text) {
    if (text != nullptr) LocalFree(text);
}

// Reads a key as text into the 200-character work buffer.
void ReadText(const char* key, const char* fallback, char* work) {
    GetPrivateProfileString(saverSection, key, fallback, work, kSettingsWorkBufferSize,
                            kControlIni);
}

// The fallback goes through the same test as a stored value, so "?" and "FALSE" mean off and
// "TRUE" means on. A key that is present with nothing after its equals sign reads as on.
int16_t ReadFlag(const char* key, const char* fallback, char* work) {
    ReadText(key, fallback, work);
    return FlagFromText(work) ? 1 : 0;
}

// Only the low 16 bits are kept: 70000 in the profile becomes 4464.
int16_t ReadDecimal(const char* key, const char* fallback, char* work) {
    ReadText(key, fallback, work);
    return static_cast<int16_t>(DecimalToLong(work));
}

// A size limit: a positive decimal number, else the built-in one.
int32_t ReadLimit(const char* key, int32_t fallback, char* work) {
    ReadText(key, "", work);
    int32_t value = DecimalToLong(work);
    // Missing text, zero and negative numbers all give the fallback. So does 3000000000, which
    // wraps to a negative 32-bit value.
    return value > 0 ? value : fallback;
}

int16_t ReadInteger(const char* key, int fallback) {
    return static_cast<int16_t>(GetPrivateProfileInt(saverSection, key, fallback, kControlIni));
}

void WriteNumber(const char* key, int16_t value) {
    char text[12];
    wsprintf(text, "%d", static_cast<int>(value));
    WritePrivateProfileString(saverSection, key, text, kControlIni);
}

void WriteFlag(const char* key, int16_t value) {
    // FlagFromText reads both words back correctly, since T is among its true characters and F is
    // not.
    WritePrivateProfileString(saverSection, key, value ? "TRUE" : "FALSE", kControlIni);
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The size includes the terminator, so at most size - 1 characters arrive and longer text is cut.
// A null source empties the target; a null target is left alone, which lets callers pass a buffer
// whose allocation failed.
void CopyBounded(char* to, const char* from, int size) {
    if (to == nullptr) return;
    lstrcpyn(to, from != nullptr ? from : "", size);
}

}  // namespace

bool FlagFromText(const char* value) {
    // An empty value finds the terminator, which the search counts as found.
    return std::strchr("YyTt1", value[0]) != nullptr;
}

int32_t DecimalToLong(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    // Unsigned arithmetic makes too many digits wrap modulo 2^32, where signed overflow would be
    // undefined: 4294967297 gives 1.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    // Negating while still unsigned lets -2147483648 through, whose positive counterpart does not
    // fit in an int32_t.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// Sets up the text buffers first, then reads the options one by one through a single work buffer.
// Each text read overwrites that buffer, so a value needed later must be copied out before the
// next read.
Settings::Settings() {
    // The values no option sets.
    modified = 0;
    FallbackPath = nullptr;
    nextWipe = 1;
    cdDriveLetter = 'C';

    // The text buffers, with their defaults.
    descriptionText = AllocateText(kDescriptionTextSize);
    discTitle = AllocateText(kDiscTitleSize);
    soundFile = AllocateText(kSoundFileSize);
    CopyBounded(descriptionText, kDefaultDescription, kDescriptionTextSize);
    CopyBounded(discTitle, "TAVEX", kDiscTitleSize);
    photoDiscInDrive = 0;
    multimediaDiscInDrive = 0;
    photoCdPicture = 0;

    // The Photo CD size suits the screen: 256 lines below 1000 pixels across.
    int16_t pcdSizeDefault = GetSystemMetrics(SM_CXSCREEN) < 1000 ? kPcdSize256 : kPcdSize512;

    // The options from control.ini.
    char work[kSettingsWorkBufferSize];
    SlideTime = ReadDecimal("SlideTime", "4", work);
    last = ReadInteger("last", 0);
    SmallestBitmap = ReadDecimal("SmallestBitmap", "100", work);
    ShowFileName = ReadFlag("ShowFileName", "?", work);
    // Random and the ten categories are the flags that start on; the others read here start off.
    Random = ReadFlag("Random", "t", work);
    ShowDescription = ReadFlag("ShowDescription", "?", work);
    FitToScreen = ReadFlag("FitToScreen", "?", work);
    Blackandwhite = ReadFlag("Blackandwhite", "?", work);
    ViewMode = ReadInteger("ViewMode", kViewModeBoth);
    PcdSizeMode = ReadInteger("PcdSizeMode", pcdSizeDefault);
    SoundMode = ReadInteger("SoundMode", kSoundModeNone);
    for (int number = 1; number <= 10; ++number) {
        char key[8];
        wsprintf(key, "cat%d", number);
        // Category returns a reference, so the loop can assign to cat1 to cat10 by number.
        Category(number) = ReadFlag(key, "TRUE", work);
    }
    Transitions = ReadFlag("Transitions", "FALSE", work);
    // This one is kept outside the object, and SaveSettings does not write it back.
    pwProtected = ReadFlag("PWProtected", "?", work);
    ReadText("FallbackPath", "?", work);

    // A fallback path that is unset or names no drive gets the temporary drive's root.
    if (work[0] == '?' || !IsLetter(work[0])) {
        // GetTempDrive returns the drive letter in its low byte, which the cast keeps; for drive C
        // the path becomes C:\. Only the first character was tested, so a network path beginning
        // with a backslash is replaced too.
        work[0] = static_cast<char>(GetTempDrive(0));
        work[1] = ':';
        work[2] = '\\';
        work[3] = '\0';
    }
    // The copy has to be made here, because the ReadLimit calls below reuse the work buffer. The
    // block fits the path exactly, so a longer path needs a new block.
    FallbackPath = AllocateText(lstrlen(work) + 1);
    CopyBounded(FallbackPath, work, lstrlen(work) + 1);

    // The sizes that fit a machine with 16-bit memory; a front-end on a larger machine
    // raises them. Never written back.
    LargestBitmapFile = ReadLimit("LargestBitmapFile", kDefaultLargestBitmapFile, work);
    CatalogKeyBytes = ReadLimit("CatalogKeyBytes", kDefaultCatalogKeyBytes, work);
    RescanChangedFolders = ReadFlag("RescanChangedFolders", "FALSE", work);
    TodaysFormats = ReadFlag("TodaysFormats", "FALSE", work);
    LongFileNames = ReadFlag("LongFileNames", "FALSE", work);
    UnicodeCaptions = ReadFlag("UnicodeCaptions", "FALSE", work);
    KeepSlideTime = ReadFlag("KeepSlideTime", "FALSE", work);
    more = ReadMoreOptions();
}

// Saving comes first because SaveSettings still reads FallbackPath, which is freed below.
Settings::~Settings() {
    SaveSettings();
    FreeText(descriptionText);
    FreeText(discTitle);
    FreeText(soundFile);
    FreeText(FallbackPath);
}

// The flag stays set after writing, so a later call, the destructor's included, writes everything
// again unless other code clears it. The limits and the switches read after FallbackPath are not
// among the keys written.
void Settings::SaveSettings() {
    if (!modified) return;
    WriteNumber("SlideTime", SlideTime);
    WriteNumber("SmallestBitmap", SmallestBitmap);
    WriteNumber("ViewMode", ViewMode);
    WriteNumber("PcdSizeMode", PcdSizeMode);
    WriteNumber("SoundMode", SoundMode);
    WriteNumber("last", last);
    WriteFlag("Random", Random);
    WriteFlag("Transitions", Transitions);
    WriteFlag("ShowFileName", ShowFileName);
    WriteFlag("FitToScreen", FitToScreen);
    WriteFlag("Blackandwhite", Blackandwhite);
    WriteFlag("ShowDescription", ShowDescription);
    // A null value would delete the key, so a missing path is written as empty text. The next
    // start finds no drive letter in it and uses the temporary drive's root.
    WritePrivateProfileString(saverSection, "FallbackPath",
                              FallbackPath != nullptr ? FallbackPath : "", kControlIni);
    for (int number = 1; number <= 10; ++number) {
        char key[8];
        wsprintf(key, "cat%d", number);
        WriteFlag(key, Category(number));
    }
}

// Keeps at most 19 characters. LookUpDescription uses the title as a section name, so a longer
// label is looked up in its shortened form.
void Settings::SetDiscTitle(const char* label) {
    CopyBounded(discTitle, label, kDiscTitleSize);
}

void Settings::SetSoundFile(const char* path) {
    CopyBounded(soundFile, path, kSoundFileSize);
}

// Any number outside 1 to 9 reaches cat10, so callers must keep to 1 to 10.
int16_t& Settings::Category(int number) {
    switch (number) {
        case 1:
            return cat1;
        case 2:
            return cat2;
        case 3:
            return cat3;
        case 4:
            return cat4;
        case 5:
            return cat5;
        case 6:
            return cat6;
        case 7:
            return cat7;
        case 8:
            return cat8;
        case 9:
            return cat9;
        default:
            return cat10;
    }
}

// The result usually points into descriptionText, which the next call overwrites and the
// destructor frees, so a caller that needs it longer must copy it. Without the buffers the
// constant default text is returned instead.
const char* Settings::LookUpDescription(const char* key, char driveLetter) {
    if (descriptionText == nullptr || discTitle == nullptr) return kDefaultDescription;

    // A maker's disc carries its own description file.
    if (photoDiscInDrive || multimediaDiscInDrive) {
        char infoFile[] = "h:\\utils\\info.ini";
        infoFile[0] = driveLetter;
        // A picture missing from the disc's own file gives blank text here, not the default
        // description.
        GetPrivateProfileString(discTitle, key, " ", descriptionText, kDescriptionTextSize,
                                infoFile);
        return descriptionText;
    }

    // Other discs are described in pcdlab.ini once they have been catalogued.
    int catalog = GetPrivateProfileInt(discTitle, "catalog", 0, "pcdlab.ini");
    if (catalog != 0) {
        GetPrivateProfileString(discTitle, key, kNotEntered, descriptionText, kDescriptionTextSize,
                                "pcdlab.ini");
    }
    // With no catalog the buffer still holds the text of an earlier lookup, so it must be
    // replaced. The marker covers both a key missing from the section and an entry that literally
    // says Not Entered.
    if (catalog == 0 || std::strcmp(descriptionText, kNotEntered) == 0) {
        CopyBounded(descriptionText, kDefaultDescription, kDescriptionTextSize);
    }
    return descriptionText;
}
