// Opening outside files only when they are regular files. A named pipe blocks its reader
// until a writer comes, and a device may never end; neither is a document, a picture or a
// settings file, so each is refused before a byte is read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace winhost {

// open(2) that never blocks on a pipe or a device: the file is opened without waiting, its
// descriptor is looked at, and anything but a regular file is closed again and refused
// with EACCES (DOS: access denied). The descriptor returned blocks as usual.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0);

// The first `limit` bytes of a regular file, or nothing when it cannot be read or is not one.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t limit);

}  // namespace winhost
