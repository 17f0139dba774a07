// A CD-ROM drive holding an ISO 9660 image: its files are the image's, read where they lie
// in it, its label the image's volume identifier. The image is read once per state (path,
// size and modification time): a changed image is read again.
#pragma once

#include <sys/stat.h>

#include "drive/drive.h"
#include "drive/iso_disc.h"

namespace winhost::drive {

class IsoImageDrive : public Drive {
  public:
    // The drive of the image `config.image` (whose stat is `image`); nullptr when it is not
    // a readable ISO 9660 image.
    static std::unique_ptr<Drive> Open(int number, const DriveConfig& config,
                                       const struct stat& image);

    IsoImageDrive(int number, const DriveConfig& config, std::shared_ptr<const IsoDisc> disc)
        : Drive(number, config), disc_(std::move(disc)) {}

    std::optional<std::string> RecordedLabel() const override;
    std::optional<kernel::ResolvedPath> Resolve(const std::vector<std::string>& components,
                                                DWORD* error) const override;
    bool Stat(const std::filesystem::path& host, struct stat* st) const override;
    std::shared_ptr<const kernel::Listing> List(const std::filesystem::path& host,
                                                const struct stat& info) const override;

  protected:
    void MediumSpace(uint64_t* freeBytes, uint64_t* totalBytes) const override;

  private:
    std::shared_ptr<const IsoDisc> disc_;
};

}  // namespace winhost::drive
