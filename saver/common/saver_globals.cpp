#include "common/saver_globals.h"

#include "resources/lumisca_ids.h"

HINSTANCE saverInstance = nullptr;
HWND saverWindow = nullptr;
// The built-in text survives only when string 1007 cannot be loaded.
char saverSection[kSaverSectionSize] = "ScreenSaver.Tavex Screen Saver";
uint16_t helpMessage = 0;
uint16_t inputPending = 0;
int16_t cdDrivesLeft = 0;
int16_t closeCheckActive = 0;
int16_t mouseOriginSet = 0;
SaverPoint mouseOrigin = {0, 0};

char iniFileName[kIniFileNameSize];
char pwProtectedKey[kPwProtectedKeySize];
char passwordKey[kPasswordKeySize];
char mismatchText[kLongTextSize];
char changePasswordCaption[kCaptionSize];
char wrongOldText[kLongTextSize];
char systemSaverSection[kSystemSaverSectionSize];
char helpFile[kHelpFileSize];
char helpMemoryText[kLongTextSize];
const char saverTitle[] = "Tavex Lumisca";

namespace {

void Load(UINT id, char* buffer, int size) {
    buffer[0] = '\0';
    if (LoadString(saverInstance, id, buffer, size) <= 0) buffer[0] = '\0';
}

}  // namespace

void LoadPasswordTexts() {
    lstrcpy(iniFileName, "control.ini");
    Load(IDS_PWPROTECTED_KEY, pwProtectedKey, kPwProtectedKeySize);
    Load(IDS_PASSWORD_KEY, passwordKey, kPasswordKeySize);
    Load(IDS_MISMATCH, mismatchText, kLongTextSize);
    Load(IDS_CHANGE_PASSWORD_CAPTION, changePasswordCaption, kCaptionSize);
    Load(IDS_WRONG_OLD, wrongOldText, kLongTextSize);
    Load(IDS_SYSTEM_SAVER_SECTION, systemSaverSection, kSystemSaverSectionSize);
    Load(IDS_HELP_FILE, helpFile, kHelpFileSize);
    Load(IDS_HELP_MEMORY, helpMemoryText, kLongTextSize);
}
