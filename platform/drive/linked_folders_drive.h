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
};

}  // namespace winhost::drive
