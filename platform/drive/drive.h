// A drive of the machine, whatever holds its files: a host folder, an ISO 9660 image, the
// user's own folders linked read-only, or a drive whose folder or disc is missing. Callers
// ask the drive what it is able to do (resolve a path, name its label, count its space,
// take writes) and never test what kind it is.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <win/windef.h>
#include <winhost/machine.h>

#include "drive/directory_cache.h"
#include "drive/drive_map.h"

namespace winhost::drive {

class Drive {
  public:
    Drive(int number, const DriveConfig& config) : number_(number), config_(config) {}
    virtual ~Drive() = default;
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    int number() const { return number_; }  // 0 = A
    const DriveConfig& config() const { return config_; }

    // GetDriveType's answer: what machine.ini says the drive is, a CD-ROM drive being seen
    // through the CD-ROM extensions only.
    UINT WindowsType() const;

    // False when the drive's folder or disc is missing: every path on it is not ready.
    virtual bool HasDisc() const { return true; }

    // Files on it are read, never made, changed or deleted (a disc, the user's own folders).
    virtual bool ReadOnly() const;

    // The label the medium itself records (a disc's volume identifier, the label file at a
    // folder's root); nullopt when it records none.
    virtual std::optional<std::string> RecordedLabel() const = 0;

    // Free and total bytes, machine.ini's simulated free space applied; false without a disc.
    bool Space(uint64_t* freeBytes, uint64_t* totalBytes) const;

    // The components below the root as the host file or folder they stand for (see
    // kernel::ResolveComponents).
    virtual std::optional<kernel::ResolvedPath> Resolve(const std::vector<std::string>& components,
                                                        DWORD* error) const = 0;

    // The facts of a host path this drive resolved, following links; false when it is gone.
    virtual bool Stat(const std::filesystem::path& host, struct stat* st) const;
    // The listing of a folder this drive resolved, `info` its Stat.
    virtual std::shared_ptr<const kernel::Listing> List(const std::filesystem::path& host,
                                                        const struct stat& info) const;

    // Whether a directory search of the folder `folder` (a host folder this drive resolved)
    // shows its entry `entry`, which is a symbolic link: only links that stay on the drive.
    virtual bool ShowsLink(const std::filesystem::path& folder,
                           const kernel::DirEntry& entry) const;

    // Whether a folder this drive resolved stays the folder it was while its stat does, so
    // that a directory search may remember it by path.
    virtual bool KeepsFolders() const { return false; }

  protected:
    // The space the medium has, before machine.ini's.
    virtual void MediumSpace(uint64_t* freeBytes, uint64_t* totalBytes) const = 0;

  private:
    int number_;
    DriveConfig config_;
};

// The machine's drive `number` (0 = A) as it is now; nullptr when the machine has none.
std::unique_ptr<Drive> DriveAt(int number);

// The label of a disc read off an image or an optical device without mounting it.
std::optional<std::string> LabelOfDisc(const std::filesystem::path& imageOrDevice);

}  // namespace winhost::drive
