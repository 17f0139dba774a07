// The drive of each letter, made afresh from the machine's drive table on every question,
// so that a disc put in or a folder made since is seen at once.
#include "drive/drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <win/dos.h>

#include "drive/host_folder_drive.h"
#include "drive/iso9660.h"
#include "drive/iso_disc.h"
#include "drive/iso_image_drive.h"
#include "drive/linked_folders_drive.h"
#include "drive/missing_disc_drive.h"

namespace winhost::drive {

UINT Drive::WindowsType() const {
    switch (config_.kind) {
        case DriveKind::Fixed:
            return DRIVE_FIXED;
        case DriveKind::Removable:
            return DRIVE_REMOVABLE;
        case DriveKind::Network:
            return DRIVE_REMOTE;
        case DriveKind::Cdrom: {
            // Windows 3.1 sees a CD-ROM drive through the extensions, as a network drive;
            // without them DOS has no such drive.
            const MachineConfig& m = Config();
            bool served = m.cdromExtensions && std::find(m.cdromDrives.begin(), m.cdromDrives.end(),
                                                         number_) != m.cdromDrives.end();
            return served ? DRIVE_REMOTE : 0;
        }
    }
    return 0;
}

bool Drive::ReadOnly() const {
    return config_.readOnly || config_.kind == DriveKind::Cdrom;
}

bool Drive::Space(uint64_t* freeBytes, uint64_t* totalBytes) const {
    if (!HasDisc()) return false;
    *freeBytes = 0;
    *totalBytes = 0;
    MediumSpace(freeBytes, totalBytes);
    if (config_.freeBytes) {
        *freeBytes = *config_.freeBytes;
        *totalBytes = std::max(*totalBytes, *freeBytes);
    }
    return true;
}

bool Drive::Stat(const std::filesystem::path& host, struct stat* st) const {
    return stat(host.c_str(), st) == 0;
}

std::shared_ptr<const kernel::Listing> Drive::List(const std::filesystem::path& host,
                                                   const struct stat& info) const {
    return kernel::ListFolder(host.string(), info);
}

bool Drive::ShowsLink(const std::filesystem::path&, const kernel::DirEntry&) const {
    return false;
}

std::unique_ptr<Drive> DriveAt(int number) {
    const DriveConfig* config = kernel::FindDrive(number);
    if (!config) return nullptr;
    struct stat st;
    if (!config->image.empty()) {
        if (stat(config->image.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            if (auto drive = IsoImageDrive::Open(number, *config, st)) return drive;
    } else if (!config->hostPath.empty() && stat(config->hostPath.c_str(), &st) == 0 &&
               S_ISDIR(st.st_mode)) {
        if (!config->linkedFolders.empty())
            return std::make_unique<LinkedFoldersDrive>(number, *config);
        return std::make_unique<HostFolderDrive>(number, *config, config->hostPath);
    }
    return std::make_unique<MissingDiscDrive>(number, *config);
}

std::optional<std::string> LabelOfDisc(const std::filesystem::path& imageOrDevice) {
    // O_NONBLOCK: an optical drive without a disc answers at once instead of waiting.
    int fd = open(imageOrDevice.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    auto label = kernel::IsoVolumeIdentifier([fd](uint64_t offset, void* out, size_t length) {
        return ReadAllAt(fd, offset, out, length);
    });
    close(fd);
    return label;
}

}  // namespace winhost::drive
