// A drive whose files are a host folder's: every component is matched in two steps, the host
// entry of exactly that name (quick, and it reaches a long name given in full), else the
// folder's listing, which knows each entry's name without regard to case and its 8.3 name.
// A symbolic link on the way is followed only when the real path it leads to stays inside
// the drive's folder.
#pragma once

#include "drive/drive.h"

namespace winhost::drive {

// The file at a folder drive's root whose first line is the drive's label.
inline constexpr char kLabelFileName[] = ".winhost-label";

class HostFolderDrive : public Drive {
  public:
    HostFolderDrive(int number, const DriveConfig& config, std::filesystem::path root)
        : Drive(number, config), root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    std::optional<std::string> RecordedLabel() const override;
    std::optional<kernel::ResolvedPath> Resolve(const std::vector<std::string>& components,
                                                DWORD* error) const override;
    bool ShowsLink(const std::filesystem::path& folder,
                   const kernel::DirEntry& entry) const override;
    bool KeepsFolders() const override { return true; }

  protected:
    void MediumSpace(uint64_t* freeBytes, uint64_t* totalBytes) const override;
    // True when `real`, a real path, lies where the drive's links may lead.
    virtual bool Reaches(const std::string& real) const;
    // True when `host` (or, when it does not exist, its folder) lies where links may lead.
    bool StaysInside(const std::filesystem::path& host, bool exists) const;
    // True when a walk of the drive from its root reaches the folder whose real path is
    // `real` without the link found in `folder`: it lies below the drive's folder, and no
    // folder on the way there is one the walk passes over.
    virtual bool ReachedWithoutLink(const std::string& real,
                                    const std::filesystem::path& folder) const;
    // True when the folder with the stat `target` is `folder` or one it lies in, up to the
    // drive's root: a link to it would lead round in a circle.
    bool IsOnTheWay(const std::filesystem::path& folder, const struct stat& target) const;

  private:
    std::filesystem::path root_;
};

// The real path of a folder, asked of the host once per folder and machine.
std::string RealFolder(const std::filesystem::path& folder);

// True when the real path `real` is `folder` or lies below it.
bool Inside(const std::string& real, const std::string& folder);

// True when the real path `real` is `folder` or lies below it with no hidden folder (a
// name beginning with ".") on the way, so that a walk from `folder` reaches it.
bool PlainlyInside(const std::string& real, const std::string& folder);

}  // namespace winhost::drive
