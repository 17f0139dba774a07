#include "dos/volume_label.h"

#include <fcntl.h>
#include <unistd.h>

#include "drive/drive_map.h"
#include "drive/iso9660.h"

namespace winhost::dos {
namespace {

std::optional<std::string> LabelOfDisc(const std::filesystem::path& imageOrDevice) {
    // O_NONBLOCK: an optical drive without a disc answers at once instead of waiting.
    int fd = open(imageOrDevice.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    auto label = kernel::IsoVolumeIdentifier([fd](uint64_t offset, void* out, size_t length) {
        auto* bytes = static_cast<char*>(out);
        while (length > 0) {
            ssize_t n = pread(fd, bytes, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            bytes += n;
            length -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    });
    close(fd);
    return label;
}

std::optional<std::string> LabelOfFile(const std::filesystem::path& root) {
    int fd = open((root / kLabelFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char buffer[64];
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n <= 0) return std::nullopt;
    std::string text(buffer, static_cast<size_t>(n));
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    return text.substr(start);
}

}  // namespace

std::optional<std::string> RawVolumeLabel(int drive) {
    const DriveConfig* config = kernel::FindDrive(drive);
    if (!config) return std::nullopt;
    auto root = kernel::DriveRoot(drive);
    if (!root) return std::nullopt;  // no disc, no label
    if (config->label) {
        if (config->label->empty()) return std::nullopt;
        return *config->label;
    }
    if (!config->image.empty())
        if (auto label = LabelOfDisc(config->image)) return label;
    if (!config->device.empty())
        if (auto label = LabelOfDisc(config->device)) return label;
    return LabelOfFile(*root);
}

}  // namespace winhost::dos
