#include "drive/linked_folders_drive.h"

namespace winhost::drive {

bool LinkedFoldersDrive::Reaches(const std::string& real) const {
    if (HostFolderDrive::Reaches(real)) return true;
    for (const std::filesystem::path& folder : config().linkedFolders)
        if (Inside(real, RealFolder(folder))) return true;
    return false;
}

}  // namespace winhost::drive
