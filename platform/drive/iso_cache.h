// The files of an ISO 9660 image, for a CD-ROM drive mapped to an image: the image is
// unpacked once into the prefix's cache (cache/iso/<image key>/), keyed by the image's path,
// size and modification time, so that the drive map and every file call read ordinary host
// files. A changed image is unpacked again and its old copy removed.
#pragma once

#include <filesystem>
#include <optional>

namespace winhost::kernel {

// The host folder holding the image's files; nullopt when the image is missing or is not a
// readable ISO 9660 image (the drive then has no disc).
std::optional<std::filesystem::path> UnpackedImage(const std::filesystem::path& image,
                                                   const std::filesystem::path& prefix);

}  // namespace winhost::kernel
