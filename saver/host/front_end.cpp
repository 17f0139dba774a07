// The saver's start on the host desktop: its front-end reads the host command line (picture
// folders, the screen-saver daemon's window) and then calls the entry routine. The values
// below are what a front-end run gives the settings that control.ini does not hold: the
// pictures a camera or a browser saves, and limits sized for today's photos and libraries
// instead of 16-bit memory.
#include <win/windows.h>
#include <winhost/saver_front_end.h>

#include "resources/lumisca_ids.h"

namespace {

const winhost::SaverSettingValue kFrontEndValues[] = {
    // The 8.3 forms the finder's search sees: .jpeg is JPE, .webp WEB, .tiff TIF.
    {"Extensions", "*.bmp;*.gif;*.dib;*.pcx;*.pcd;*.jpg;*.jpe;*.png;*.web;*.tif"},
    // A 6000x4000 photo as a 24-bit bitmap is 72,000,054 bytes.
    {"LargestBitmapFile", "200000000"},
    // 5,000 folders of a photo library with names of some 40 characters each, many times over.
    {"CatalogKeyBytes", "4000000"},
    // Photos copied into a catalogued folder appear without erasing the catalog.
    {"RescanChangedFolders", "TRUE"},
    // JPEG, PNG, WebP and TIFF files, told apart by their first bytes, are shown too.
    {"TodaysFormats", "TRUE"},
    // Captions name a picture by its own long name, not the 8.3 path it was found by.
    {"LongFileNames", "TRUE"},
    // No optical drive: no notice that the CD-ROM extensions are missing at every start.
    {"CdromDrive", "none", true},
};

const winhost::SaverFrontEndProfile kProfile = {
    IDS_SAVER_SECTION, kFrontEndValues,
    static_cast<int>(sizeof kFrontEndValues / sizeof kFrontEndValues[0])};

}  // namespace

int main(int argc, char** argv) {
    return winhost::RunSaverFrontEnd(argc, argv, &WinMain, kProfile);
}
