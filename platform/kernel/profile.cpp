// The profile functions: GetPrivateProfileString/Int, WritePrivateProfileString and their
// WIN.INI forms. Every call sees what every program has written so far, this one or
// another; how files are shared, journalled and rewritten is in profile_store.cpp.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>
#include <winhost/profiles.h>

#include "drive/drive.h"
#include "profile_override_lookup.h"
#include "profile_store.h"
#include "profile_text.h"

namespace winhost {
namespace {

// The host paths of the profiles named lately by a full Windows path. Each is used again
// while the host folder that holds the profile keeps its change and modification times (as
// the folder listings are), since a new, renamed or removed entry there may change which
// host file the name stands for; a folder that is gone, or that is no host folder (a disc
// image's), is resolved again every time, and so is one in a folder changed within the last
// kSettledNs: the file system's clock moves in ticks of a few milliseconds, and a change in
// the same tick would keep the times.
struct ResolvedProfile {
    std::string windowsPath;
    std::filesystem::path host;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{}, modified{};
};
constexpr size_t kResolvedKept = 8;
constexpr int64_t kSettledNs = 50'000'000;
std::vector<ResolvedProfile> resolvedProfiles;
std::mutex resolvedMutex;
ResetHook forgetResolved([] {
    std::lock_guard lock(resolvedMutex);
    resolvedProfiles.clear();
});

bool FolderStamp(const std::filesystem::path& host, ResolvedProfile* stamp) {
    struct stat info;
    if (::stat(host.parent_path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->changed = info.st_ctim;
    stamp->modified = info.st_mtim;
    return true;
}

bool SameStamp(const ResolvedProfile& a, const ResolvedProfile& b) {
    return a.device == b.device && a.inode == b.inode && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

// A bare file name lives in the Windows directory; any other name is a path.
std::optional<std::filesystem::path> ProfileHostPath(LPCSTR fileName, DWORD* error) {
    if (!fileName || !*fileName) {
        *error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    std::string windowsPath = fileName;
    if (!std::strpbrk(fileName, ":\\/"))
        windowsPath = Config().windowsDirectory + "\\" + windowsPath;
    *error = NO_ERROR;
    // Only a full path (drive and root) names the same file whatever the current folder.
    const bool full = windowsPath.size() > 3 && windowsPath[1] == ':' && windowsPath[2] == '\\';
    std::unique_lock lock(resolvedMutex, std::defer_lock);
    if (full) {
        lock.lock();
        for (size_t i = 0; i < resolvedProfiles.size(); ++i) {
            ResolvedProfile& kept = resolvedProfiles[i];
            if (kept.windowsPath != windowsPath) continue;
            ResolvedProfile now;
            if (FolderStamp(kept.host, &now) && SameStamp(kept, now)) return kept.host;
            resolvedProfiles.erase(resolvedProfiles.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
    auto host = ResolvePath(windowsPath, error);
    if (!host && *error == NO_ERROR) *error = ERROR_PATH_NOT_FOUND;
    ResolvedProfile kept;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    if (host && full && FolderStamp(*host, &kept) &&
        ns(now) - std::max(ns(kept.changed), ns(kept.modified)) >= kSettledNs) {
        kept.windowsPath = windowsPath;
        kept.host = *host;
        if (resolvedProfiles.size() >= kResolvedKept)
            resolvedProfiles.erase(resolvedProfiles.begin());
        resolvedProfiles.push_back(std::move(kept));
    }
    return host;
}

// A profile named by a path on a drive that is only read (a user's own picture folders).
bool OnReadOnlyDrive(LPCSTR fileName) {
    if (!std::strpbrk(fileName, ":\\/")) return false;
    auto full = FullWindowsPath(fileName);
    if (!full) return false;
    auto drive = drive::DriveAt((*full)[0] - 'A');
    return drive && drive->ReadOnly();
}

DWORD CopyOut(std::string_view text, LPSTR returned, DWORD size) {
    DWORD length = text.size() < size - 1 ? static_cast<DWORD>(text.size()) : size - 1;
    std::memcpy(returned, text.data(), length);
    returned[length] = '\0';
    return length;
}

// Names, each ended by a NUL, the list ended by an empty name. A list the buffer cuts keeps
// the names that fit whole, still ends with the empty name, and returns size - 2.
DWORD ListOut(const ProfileText& text, LPCSTR section, LPSTR returned, DWORD size) {
    DWORD used = 0;
    bool cut = false;
    auto add = [&](std::string_view name) {
        if (used + name.size() + 2 > size) {
            cut = true;
            return false;
        }
        std::memcpy(returned + used, name.data(), name.size());
        used += static_cast<DWORD>(name.size());
        returned[used++] = '\0';
        return true;
    };
    if (section) {
        text.ListKeys(section, add);
    } else {
        text.ListSections(add);
    }
    if (cut) {
        std::memset(returned + used, 0, size - used);
        return size >= 2 ? size - 2 : 0;
    }
    returned[used] = '\0';
    if (used == 0 && size >= 2) returned[1] = '\0';
    return used;
}

// The parse GetPrivateProfileInt makes: blanks, then decimal digits up to the first other
// character (none: 0), in 32-bit arithmetic that wraps. The value is unsigned: a minus sign
// is such another character, so "-1" reads as 0, never as a large count or a true flag.
UINT ParseProfileInt(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10u + static_cast<uint32_t>(value[i] - '0');
    return number;
}

}  // namespace
}  // namespace winhost

using namespace winhost;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                                      LPSTR returned, DWORD size, LPCSTR fileName) {
    if (!returned || size == 0) return 0;
    auto given =
        section && key ? FindProfileValue(fileName ? fileName : "", section, key) : std::nullopt;
    if (given && given->strength == ProfileOverride::Always)
        return CopyOut(given->value, returned, size);
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    DWORD result = 0;
    bool found = false;
    bool read = host && ReadProfile(
                            *host,
                            [&](const ProfileText& text) {
                                std::string_view value;
                                if (!section || !key) {
                                    result = ListOut(text, section, returned, size);
                                    found = true;
                                } else if (text.Find(section, key, &value)) {
                                    result = CopyOut(value, returned, size);
                                    found = true;
                                }
                            },
                            &error);
    if (found) return result;
    if (given) return CopyOut(given->value, returned, size);
    if (!read && (!section || !key)) {
        returned[0] = '\0';
        if (size >= 2) returned[1] = '\0';
        SetLastError(error);
        return 0;
    }
    // Missing: the default, without its trailing blanks, as Windows gave it.
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    SetLastError(read ? ERROR_FILE_NOT_FOUND : error);
    return CopyOut(fallback, returned, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    auto given = FindProfileValue(fileName ? fileName : "", section, key);
    if (given && given->strength == ProfileOverride::Always) return ParseProfileInt(given->value);
    UINT fallback = given ? ParseProfileInt(given->value) : static_cast<UINT>(defaultValue);
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    if (!host) return fallback;
    UINT result = fallback;
    ReadProfile(
        *host,
        [&](const ProfileText& text) {
            std::string_view value;
            // A key present with an empty value gives the default, as on Windows.
            if (text.Find(section, key, &value) && !value.empty()) result = ParseProfileInt(value);
        },
        &error);
    return result;
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR returned, DWORD size,
                                       LPCSTR fileName) {
    if (!returned || size == 0) return 0;
    returned[0] = '\0';
    if (size >= 2) returned[1] = '\0';
    if (!section || size < 2) return 0;
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    DWORD used = 0;
    bool cut = false;
    bool read = host && ReadProfile(
                            *host,
                            [&](const ProfileText& text) {
                                text.ListEntries(
                                    section, [&](std::string_view name, std::string_view value) {
                                        if (used + name.size() + value.size() + 3 > size) {
                                            cut = true;
                                            return false;
                                        }
                                        std::memcpy(returned + used, name.data(), name.size());
                                        used += static_cast<DWORD>(name.size());
                                        returned[used++] = '=';
                                        std::memcpy(returned + used, value.data(), value.size());
                                        used += static_cast<DWORD>(value.size());
                                        returned[used++] = '\0';
                                        return true;
                                    });
                            },
                            &error);
    if (!read) {
        SetLastError(error);
        return 0;
    }
    std::memset(returned + used, 0, size - used > 2 ? 2 : size - used);
    return cut ? size - 2 : used;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    DWORD error = NO_ERROR;
    // The flush form: the file's journalled changes are written into it now.
    if (!section && !key && !value) {
        if (!fileName) {
            FlushProfiles();
            return TRUE;
        }
        auto host = ProfileHostPath(fileName, &error);
        if (host && FlushProfile(*host, &error)) return TRUE;
        SetLastError(error);
        return FALSE;
    }
    if (!section || !ProfileText::CanHoldSection(section) ||
        (key && !ProfileText::CanHoldKey(key)) || (value && !ProfileText::CanHoldValue(value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto host = ProfileHostPath(fileName, &error);
    if (!host) {
        SetLastError(error);
        return FALSE;
    }
    if (OnReadOnlyDrive(fileName)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A value the run was given goes back unwritten; another one is the person's own.
    if (key && value) {
        if (auto given = FindProfileValue(fileName ? fileName : "", section, key)) {
            if (given->value == value) return TRUE;
            ForgetProfileValue(fileName ? fileName : "", section, key);
        }
    }
    JournalEntry change;
    change.op = !key ? 'X' : !value ? 'K' : 'S';
    change.section = section;
    if (key) change.key = key;
    if (value) change.value = value;
    if (!WriteProfile(*host, change, &error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                               DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, returned, size, "WIN.INI");
}

UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, "WIN.INI");
}

BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, "WIN.INI");
}

}  // extern "C"
