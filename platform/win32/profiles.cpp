// Profile files for a standard user: a bare file name reads the user's own copy in
// %APPDATA%\<program> first, then the Windows directory's file, then the program's defaults;
// writes go to the user's copy only, so nothing needs the right to change the Windows
// directory (where a 32-bit program's writes would be redirected and a 64-bit one's refused).
#include <shlobj.h>
#include <win/windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A text no profile value can be (the calls trim blanks and keep no control characters
// from a line of a file that a person edits), answered for a missing key.
constexpr char kMissing[] = "\x01\x02missing\x02\x01";

bool IsBareName(LPCSTR file) {
    for (LPCSTR c = file; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    return *file != '\0';
}

// The module this layer is linked into (the program, or a library such as ZEBINFO.DLL),
// by its file name without the extension: the name of its folder of settings.
std::string ProgramName() {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&IsBareName), &module);
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    std::string name(path, length < sizeof path ? length : 0);
    name = name.substr(name.find_last_of("\\/:") + 1);
    return name.substr(0, name.rfind('.'));
}

// %APPDATA%\<program>, made when `make` is set; empty when the user has no such folder.
std::string UserFolder(bool make) {
    char appData[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | (make ? CSIDL_FLAG_CREATE : 0), nullptr, 0,
                         appData) != S_OK)
        return "";
    std::string folder = std::string(appData) + "\\" + ProgramName();
    if (make) CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Where the user's settings of `file` are: in the user's folder for a bare name, else the
// path as given.
std::string UserFile(LPCSTR file, bool make) {
    if (!IsBareName(file)) return file;
    std::string folder = UserFolder(make);
    return folder.empty() ? std::string(file) : folder + "\\" + file;
}

struct Default {
    std::string file, section, key, value;
};

std::vector<Default>& Defaults() {
    static std::vector<Default> defaults;
    return defaults;
}

const Default* DefaultFor(LPCSTR file, LPCSTR section, LPCSTR key) {
    for (const Default& d : Defaults())
        if (lstrcmpiA(d.file.c_str(), file) == 0 && lstrcmpiA(d.section.c_str(), section) == 0 &&
            lstrcmpiA(d.key.c_str(), key) == 0)
            return &d;
    return nullptr;
}

bool Holds(const std::string& file, LPCSTR section, LPCSTR key) {
    char value[sizeof kMissing + 1];
    GetPrivateProfileStringA(section, key, kMissing, value, sizeof value, file.c_str());
    return lstrcmpA(value, kMissing) != 0;
}

// The file that answers for one key: the user's, else the Windows directory's; empty when
// neither holds it.
std::string FileHolding(LPCSTR section, LPCSTR key, LPCSTR file) {
    std::string user = UserFile(file, false);
    if (Holds(user, section, key)) return user;
    if (IsBareName(file) && Holds(file, section, key)) return file;
    return "";
}

}  // namespace

extern "C" {

void win16_SetProfileDefault(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value) {
    Defaults().push_back({file, section, key, value});
}

BOOL win16_UserProfilePath(LPCSTR file, LPSTR into, DWORD size) {
    std::string path = UserFile(file ? file : "", false);
    if (path.size() + 1 > size) return FALSE;
    lstrcpyA(into, path.c_str());
    return TRUE;
}

DWORD WINAPI win16_GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR into,
                                           DWORD size, LPCSTR file) {
    if (!file || !into || size == 0)
        return GetPrivateProfileStringA(section, key, fallback, into, size, file);
    std::string user = UserFile(file, false);
    if (!section || !key) {
        // A list of sections or keys: the user's when it has any, else the Windows
        // directory's.
        DWORD got = GetPrivateProfileStringA(section, key, "", into, size, user.c_str());
        if (got > 0 || !IsBareName(file)) return got;
        return GetPrivateProfileStringA(section, key, fallback, into, size, file);
    }
    std::string holder = FileHolding(section, key, file);
    if (!holder.empty())
        return GetPrivateProfileStringA(section, key, fallback, into, size, holder.c_str());
    const Default* d = DefaultFor(file, section, key);
    std::string value = d ? d->value : (fallback ? fallback : "");
    lstrcpynA(into, value.c_str(), static_cast<int>(size));
    return static_cast<DWORD>(lstrlenA(into));
}

UINT WINAPI win16_GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT fallback, LPCSTR file) {
    if (!file || !section || !key) return GetPrivateProfileIntA(section, key, fallback, file);
    std::string holder = FileHolding(section, key, file);
    if (!holder.empty()) return GetPrivateProfileIntA(section, key, fallback, holder.c_str());
    const Default* d = DefaultFor(file, section, key);
    return d ? static_cast<UINT>(std::atoi(d->value.c_str())) : static_cast<UINT>(fallback);
}

DWORD WINAPI win16_GetPrivateProfileSection(LPCSTR section, LPSTR into, DWORD size, LPCSTR file) {
    if (!file) return GetPrivateProfileSectionA(section, into, size, file);
    DWORD got = GetPrivateProfileSectionA(section, into, size, UserFile(file, false).c_str());
    if (got > 0 || !IsBareName(file)) return got;
    return GetPrivateProfileSectionA(section, into, size, file);
}

BOOL WINAPI win16_WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!file || !section) return WritePrivateProfileStringA(section, key, value, file);
    return WritePrivateProfileStringA(section, key, value, UserFile(file, true).c_str());
}

DWORD WINAPI win16_GetProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR into,
                                    DWORD size) {
    return win16_GetPrivateProfileString(section, key, fallback, into, size, "WIN.INI");
}

UINT WINAPI win16_GetProfileInt(LPCSTR section, LPCSTR key, INT fallback) {
    return win16_GetPrivateProfileInt(section, key, fallback, "WIN.INI");
}

BOOL WINAPI win16_WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return win16_WritePrivateProfileString(section, key, value, "WIN.INI");
}

// The system's OpenFile below, not this one.
#undef OpenFile

HFILE WINAPI win16_OpenFile(LPCSTR name, LPOFSTRUCT where, UINT style) {
    // A program that reads its own profile file whole, by the bare name its profile calls
    // use, reads the user's copy the profile calls write, when there is one.
    constexpr UINT kChanging = OF_CREATE | OF_DELETE | OF_WRITE | OF_READWRITE | OF_PARSE;
    if (name != nullptr && IsBareName(name) && (style & kChanging) == 0) {
        std::string user = UserFile(name, false);
        if (user != name && GetFileAttributesA(user.c_str()) != INVALID_FILE_ATTRIBUTES)
            return OpenFile(user.c_str(), where, style);
    }
    return OpenFile(name, where, style);
}

}  // extern "C"
