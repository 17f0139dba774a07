// The Win32 build's answers to the DOS core: drives, folders and free space from the
// system's volumes, file times from the open handle, the CD-ROM extensions over the drives
// the system reports as CD-ROM drives. The search's folders are in search_folders.cpp,
// GlobalDosAlloc's memory in dos_memory.cpp.
#include <win/windows.h>

#include <bit>

#include "doscore/services.h"

namespace winhost::dos::services {
namespace {

constexpr uint16_t kCdromVersion = 0x0217;
constexpr int kLetters = 26;  // Windows gives DOS programs every letter up to Z

bool Present(int drive) {
    return drive >= 0 && drive < kLetters && (GetLogicalDrives() & (1u << drive)) != 0;
}

}  // namespace

int CurrentDrive() {
    char folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder || folder[1] != ':') return 2;
    return (folder[0] | 0x20) - 'a';
}

bool SelectDrive(int drive) {
    if (!Present(drive)) return false;
    char root[3] = {static_cast<char>('A' + drive), ':', '\0'};
    return SetCurrentDirectoryA(root) != 0;
}

int LastDrive() {
    return kLetters;
}

int DrivesPresent() {
    return std::popcount(static_cast<uint32_t>(GetLogicalDrives()));
}

bool ChangeFolder(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

std::optional<std::string> CurrentFolder(int drive) {
    if (!Present(drive)) return std::nullopt;
    // "X:." is the drive's current folder, wherever the current drive is.
    char here[4] = {static_cast<char>('A' + drive), ':', '.', '\0'};
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(here, sizeof full, full, nullptr);
    if (n < 3 || n >= sizeof full) return std::nullopt;
    std::string folder(full + 3, n - 3);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

bool DriveCounts(int drive, DiskCounts* counts) {
    if (!Present(drive)) return false;
    char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExA(root, &available, &total, &free)) return false;
    *counts = CountsFor(available.QuadPart, total.QuadPart);
    return true;
}

bool FileStamp(int handle, uint16_t* date, uint16_t* time) {
    FILETIME written, local;
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
    if (handle <= 0 || !GetFileTime(file, nullptr, nullptr, &written)) return false;
    WORD d = 0, t = 0;
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &d, &t))
        return false;
    *date = d;
    *time = t;
    return true;
}

CdromExtensions Cdrom() {
    CdromExtensions cdrom{true, kCdromVersion, {}};
    for (int d = 0; d < kLetters; ++d) {
        char root[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
        if (Present(d) && GetDriveTypeA(root) == DRIVE_CDROM) cdrom.drives.push_back(d);
    }
    return cdrom;
}

}  // namespace winhost::dos::services
