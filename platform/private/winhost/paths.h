// The drive map: Windows paths as the programs see them, and the host files they stand for.
// (Implemented by the kernel area, which also owns the 8.3 names of long host names.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <win/windef.h>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// Full form of a Windows path: drive letter, root backslash, "." and ".." applied, upper-case
// drive letter, the components as given ("c:pics\..\A.BMP" -> "C:\A.BMP" when C's current
// folder is the root). Returns nullopt for a path with no valid drive.
std::optional<std::string> FullWindowsPath(std::string_view windowsPath);

// The host file or folder a Windows path stands for. Every folder on the way must exist
// (matched without regard to case, or by its 8.3 name); the last component is the existing
// entry that matches it, or the name as given when none does (so that a file can be made).
// On failure returns nullopt and sets *error (may be null) to a Windows code: 3 (path not
// found) for a missing folder or an invalid drive, 21 (not ready) for a drive without a
// disc, 123 (invalid name) for a component holding a character names cannot hold
// ("*?<>|:\"" or a control character), 5 (access denied) for a symbolic link that leads
// outside the drive's folder. ".." never climbs above the drive's root, so no path reaches
// outside its host folder. Both "\" and "/" separate components.
std::optional<std::filesystem::path> ResolvePath(std::string_view windowsPath, DWORD* error);

// The current drive (0 = A) and the current folder of a drive ("\" or "\PICS\TRIP").
int CurrentDrive();
bool SetCurrentDrive(int drive);
std::string CurrentFolder(int drive);
// Changes the current folder of the drive the path names; false when it does not exist.
bool ChangeFolder(std::string_view windowsPath);

}  // namespace winhost

#pragma GCC visibility pop
