// A drive of the user's own folders: its root holds a symbolic link to each of them, links
// may lead into any of them, and nothing on it is written.
#pragma once

#include "drive/host_folder_drive.h"

namespace winhost::drive {

class LinkedFoldersDrive : public HostFolderDrive {
  public:
    LinkedFoldersDrive(int number, const DriveConfig& config)
        : HostFolderDrive(number, config, config.hostPath) {}

    bool ReadOnly() const override { return true; }

  protected:
    bool Reaches(const std::string& real) const override;
    // Below one of the user's folders too, but the root's own link to each of them is the
    // way a walk gets to that folder.
    bool ReachedWithoutLink(const std::string& real,
                            const std::filesystem::path& folder) const override;
};

}  // namespace winhost::drive
