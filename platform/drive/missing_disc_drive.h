// A drive whose folder or image is missing: a CD-ROM drive without a disc. It has no files,
// no label and no space, and every path on it is not ready.
#pragma once

#include "drive/drive.h"

namespace winhost::drive {

class MissingDiscDrive : public Drive {
  public:
    using Drive::Drive;

    bool HasDisc() const override { return false; }
    std::optional<std::string> RecordedLabel() const override { return std::nullopt; }
    std::optional<kernel::ResolvedPath> Resolve(const std::vector<std::string>& components,
                                                DWORD* error) const override;

  protected:
    void MediumSpace(uint64_t*, uint64_t*) const override {}
};

}  // namespace winhost::drive
