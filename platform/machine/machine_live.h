// What the machine read off the real computer takes from the kernel's tables, as text in,
// facts out (so that the readers can be tried on tables of other computers).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <winhost/visibility.h>

namespace winhost {

// The optical drives' device names ("sr0", "sr1") of /proc/sys/dev/cdrom/info, in device
// order.
WINHOST_TREE_CALL std::vector<std::string> OpticalDriveNames(std::string_view cdromInfo);

// The mount point of each mounted device of a /proc/mounts text, keyed by the device's real
// path (links such as /dev/cdrom followed); octal escapes ("\040") undone. Devices that do
// not exist are left out.
WINHOST_TREE_CALL std::map<std::string, std::filesystem::path> MountPointsOf(
    std::string_view mounts);

}  // namespace winhost
