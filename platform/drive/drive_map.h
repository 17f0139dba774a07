// The drive map: the drives of the machine by letter, the current drive and folders, and
// Windows paths split and resolved, with the DOS names of every component on the way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <win/windef.h>
#include <winhost/machine.h>

namespace winhost::kernel {

// The machine's drive `drive` (0 = A), or nullptr when there is none.
const DriveConfig* FindDrive(int drive);

struct ResolvedPath {
    int drive = 0;                      // 0 = A
    std::filesystem::path root;         // host folder of the drive
    std::filesystem::path host;         // host file or folder
    std::vector<std::string> dosNames;  // the components below the root as DOS shows them
    bool exists = false;
    bool isDirectory = false;
};

// Splits a Windows path into its drive (0 = A; the current drive when none is given) and
// its components below the root, with "." and ".." applied (".." stops at the root) and a
// relative path taken from the drive's current folder. False for a bad drive letter.
bool SplitWindowsPath(std::string_view path, int* drive, std::vector<std::string>* components);

// Resolves a Windows path (see ResolvePath in <winhost/paths.h>).
std::optional<ResolvedPath> Resolve(std::string_view windowsPath, DWORD* error);

// Resolves components that are already split (the find-first folder).
std::optional<ResolvedPath> ResolveComponents(int drive, const std::vector<std::string>& components,
                                              DWORD* error);

}  // namespace winhost::kernel
