/*
 * Widens the two link tests inherited from HostFolderDrive so that the configured linked folders
 * count beside the drive's own folder. Each test asks the base class first and turns to those
 * folders only when it says no.
 */
#include "drive/linked_folders_drive.h"

namespace winhost::drive {

bool LinkedFoldersDrive::Reaches(const std::string& real) const {
    if (HostFolderDrive::Reaches(real)) return true;
    for (const std::filesystem::path& folder : config().linkedFolders)
        if (Inside(real, RealFolder(folder))) return true;
    return false;
}

bool LinkedFoldersDrive::ReachedWithoutLink(const std::string& real,
                                            const std::filesystem::path& folder) const {
    if (HostFolderDrive::ReachedWithoutLink(real, folder)) return true;
    const bool fromRoot = folder == root();
    for (const std::filesystem::path& linked : config().linkedFolders) {
        const std::string own = RealFolder(linked);
        // From the root, equality means the root's own link was followed.
        if (PlainlyInside(real, own) && !(fromRoot && real == own)) return true;
    }
    return false;
}

}  // namespace winhost::drive
