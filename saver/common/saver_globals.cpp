#include "common/saver_globals.h"

HINSTANCE saverInstance = nullptr;
// The built-in text survives only when string 1007 cannot be loaded.
char saverSection[kSaverSectionSize] = "ScreenSaver.Tavex Screen Saver";
uint16_t inputPending = 0;
int16_t cdDrivesLeft = 0;
const char* frontEndNotice = nullptr;
const char* frontEndFolders = nullptr;
int16_t frontEndFolderCount = 0;
const char* frontEndPictureFolder = nullptr;
int16_t frontEndMonitor = 0;
int16_t frontEndMonitorCount = 1;
uint32_t frontEndMonitorSeed = 0;
bool previewShow = false;
