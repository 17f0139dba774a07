// A CD-ROM drive holding an ISO 9660 image: its files are the image's, its label the
// image's volume identifier.
#pragma once

#include <sys/stat.h>

#include "drive/host_folder_drive.h"

namespace winhost::drive {

class IsoImageDrive : public HostFolderDrive {
  public:
    // The drive of the image `config.image` (whose stat is `image`); nullptr when it is not
    // a readable ISO 9660 image.
    static std::unique_ptr<Drive> Open(int number, const DriveConfig& config,
                                       const struct stat& image);

    IsoImageDrive(int number, const DriveConfig& config, std::filesystem::path files)
        : HostFolderDrive(number, config, std::move(files)) {}

    std::optional<std::string> RecordedLabel() const override;
    bool KeepsFolders() const override { return false; }
};

}  // namespace winhost::drive
