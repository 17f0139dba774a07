// The profile functions: GetPrivateProfileString/Int, WritePrivateProfileString and their
// WIN.INI forms. Each call reads the file afresh, so a change another program made between
// two calls is always seen; the parsed form is kept only while the bytes read are the same
// bytes it was parsed from. A write puts the whole new text in a temporary file beside the
// old one, flushes it to disk and renames it over the old file, so that a process killed in
// the middle leaves either the old file or the new one, never a part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "host_errors.h"
#include "profile_text.h"

namespace winhost {
namespace {

struct CachedProfile {
    std::filesystem::path host;
    ProfileText text;
};

struct ProfileState {
    std::mutex mutex;
    std::list<CachedProfile> recent;  // most recent first; a handful of files at most
};

ProfileState& State() {
    static ProfileState* state = new ProfileState;
    return *state;
}

ResetHook forgetProfiles([] {
    ProfileState& state = State();
    std::lock_guard lock(state.mutex);
    state.recent.clear();
});

constexpr size_t kRemembered = 8;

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
    auto host = ResolvePath(windowsPath, error);
    if (!host && *error == NO_ERROR) *error = ERROR_PATH_NOT_FOUND;
    return host;
}

// The file's bytes; nullopt when it cannot be read (a missing file reads as empty text).
std::optional<std::string> ReadBytes(const std::filesystem::path& host, DWORD* error,
                                     struct stat* info) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            info->st_mode = 0;
            return std::string();
        }
        *error = WindowsErrorFromErrno(errno);
        return std::nullopt;
    }
    std::string bytes;
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        *error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(info->st_size));
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(done + 4096 + done / 2);  // it grew meanwhile
        ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            *error = ERROR_READ_FAULT;
            return std::nullopt;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// The parsed text of a file as it is on disk now. Must be called with the state locked.
ProfileText* Load(ProfileState& state, const std::filesystem::path& host, DWORD* error,
                  struct stat* info) {
    auto bytes = ReadBytes(host, error, info);
    if (!bytes) return nullptr;
    for (auto it = state.recent.begin(); it != state.recent.end(); ++it) {
        if (it->host != host) continue;
        if (it->text.text() != *bytes) it->text = ProfileText(std::move(*bytes));
        state.recent.splice(state.recent.begin(), state.recent, it);
        return &state.recent.front().text;
    }
    state.recent.push_front(CachedProfile{host, ProfileText(std::move(*bytes))});
    if (state.recent.size() > kRemembered) state.recent.pop_back();
    return &state.recent.front().text;
}

bool WriteAtomically(const std::filesystem::path& host, const std::string& text,
                     const struct stat& old, DWORD* error) {
    std::string temporary =
        (host.parent_path() / ("." + host.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = WindowsErrorFromErrno(errno);
        return false;
    }
    mode_t mode;
    if (old.st_mode != 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            *error = WindowsErrorFromErrno(errno);
            ok = false;
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (ok && ::fsync(fd) != 0) *error = WindowsErrorFromErrno(errno), ok = false;
    if (::close(fd) != 0 && ok) *error = WindowsErrorFromErrno(errno), ok = false;
    if (ok && ::rename(temporary.c_str(), host.c_str()) != 0)
        *error = WindowsErrorFromErrno(errno), ok = false;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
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

// The parse GetPrivateProfileInt makes: blanks, an optional minus sign, decimal digits up
// to the first other character (none: 0), in 32-bit arithmetic that wraps.
UINT ParseProfileInt(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = i < value.size() && value[i] == '-';
    if (negative) ++i;
    uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10u + static_cast<uint32_t>(value[i] - '0');
    return negative ? 0u - number : number;
}

}  // namespace
}  // namespace winhost

using namespace winhost;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                                      LPSTR returned, DWORD size, LPCSTR fileName) {
    if (!returned || size == 0) return 0;
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    ProfileState& state = State();
    std::lock_guard lock(state.mutex);
    struct stat info = {};
    ProfileText* text = host ? Load(state, *host, &error, &info) : nullptr;
    if (text && (!section || !key)) return ListOut(*text, section, returned, size);
    std::string_view value;
    if (text && text->Find(section, key, &value)) return CopyOut(value, returned, size);
    if (!text && (!section || !key)) {
        returned[0] = '\0';
        if (size >= 2) returned[1] = '\0';
        SetLastError(error);
        return 0;
    }
    // Missing: the default, without its trailing blanks, as Windows gave it.
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    SetLastError(text ? ERROR_FILE_NOT_FOUND : error);
    return CopyOut(fallback, returned, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    if (!host) return static_cast<UINT>(defaultValue);
    ProfileState& state = State();
    std::lock_guard lock(state.mutex);
    struct stat info = {};
    ProfileText* text = Load(state, *host, &error, &info);
    std::string_view value;
    // A key present with an empty value gives the default, as on Windows.
    if (!text || !text->Find(section, key, &value) || value.empty())
        return static_cast<UINT>(defaultValue);
    return ParseProfileInt(value);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    // Nothing is held back, so the "flush the cache" call has nothing to do.
    if (!section && !key && !value) return TRUE;
    if (!section || !ProfileText::CanHoldSection(section) ||
        (key && !ProfileText::CanHoldKey(key)) || (value && !ProfileText::CanHoldValue(value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = NO_ERROR;
    auto host = ProfileHostPath(fileName, &error);
    if (!host) {
        SetLastError(error);
        return FALSE;
    }
    ProfileState& state = State();
    std::lock_guard lock(state.mutex);
    struct stat info = {};
    ProfileText* text = Load(state, *host, &error, &info);
    if (!text) {
        SetLastError(error);
        return FALSE;
    }
    // A read-only file (the DOS attribute: no owner write bit) is not replaced.
    if (info.st_mode != 0 && !(info.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The edit is made on the remembered text itself; should the file not be replaced, the
    // next call finds the bytes on disk differ and parses them afresh.
    bool changed = !key     ? text->DeleteSection(section)
                   : !value ? text->DeleteKey(section, key)
                            : text->SetValue(section, key, value);
    if (!changed) return TRUE;
    if (!WriteAtomically(*host, text->text(), info, &error)) {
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
