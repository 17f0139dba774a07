// The folders the DOS core's directory search lists on Win32, read with FindFirstFileW.
//
// Entries are seen by their 8.3 names: the short name the volume keeps, or else the name
// itself when it is a valid 8.3 name, or else a stable alias made from it. The listing is
// sorted by 8.3 name, so that the order is the same on every call whatever order the file
// system gives; "." and ".." come from the folder itself, the label from the volume.
#include <win/windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doscore/label_form.h"
#include "doscore/services.h"
#include "drive/short_names.h"

namespace winhost::dos::services {
namespace {

constexpr unsigned kPathNotFound = 3;
constexpr unsigned kDriveNotReady = 21;
constexpr uint8_t kKindBits = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

// Names in the ANSI code page, as the programs' calls spell them.
std::string Ansi(const wchar_t* wide) {
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), n, nullptr, nullptr);
    text.resize(static_cast<size_t>(n - 1));
    return text;
}

std::wstring Wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void DosStamp(const FILETIME& written, uint16_t* date, uint16_t* time) {
    FILETIME local;
    WORD d = 0, t = 0;
    if (FileTimeToLocalFileTime(&written, &local)) FileTimeToDosDateTime(&local, &d, &t);
    *date = d;
    *time = t;
}

FoundEntry EntryOf(const WIN32_FIND_DATAW& data, std::string name) {
    FoundEntry e;
    e.name = std::move(name);
    e.attrib = static_cast<uint8_t>(data.dwFileAttributes & 0x37);
    DosStamp(data.ftLastWriteTime, &e.date, &e.time);
    // A file of 4 GB or more has no DOS size: it shows the largest one.
    e.size = data.nFileSizeHigh ? 0xFFFFFFFFu : data.nFileSizeLow;
    return e;
}

class VolumeFolder : public SearchFolder {
  public:
    int drive = -1;
    bool isRoot = false;
    bool hasLabel = false;
    FoundEntry label;
    std::vector<FoundEntry> dots;     // "." and ".."
    std::vector<FoundEntry> entries;  // sorted by name

    int Drive() const override { return drive; }
    bool IsRoot() const override { return isRoot; }
    size_t Count() const override { return entries.size(); }
    std::string_view Name(size_t i) const override { return entries[i].name; }
    uint8_t Kind(size_t i) const override { return entries[i].attrib & kKindBits; }
    bool Entry(size_t i, FoundEntry* out) const override {
        *out = entries[i];
        return true;
    }
    bool Dot(int which, FoundEntry* out) const override {
        if (which < 0 || static_cast<size_t>(which) >= dots.size()) return false;
        *out = dots[static_cast<size_t>(which)];
        return true;
    }
    bool Label(FoundEntry* out) const override {
        if (!hasLabel) return false;
        *out = label;
        return true;
    }
};

// The folder's full path with one backslash at the end, and its drive (0 = A, -1 none).
bool FullFolder(const std::string& folder, std::string* full, int* drive) {
    char path[MAX_PATH];
    DWORD n = GetFullPathNameA(folder.empty() ? "." : folder.c_str(), sizeof path, path, nullptr);
    if (n == 0 || n >= sizeof path) return false;
    full->assign(path, n);
    while (full->size() > 1 && (full->back() == '\\' || full->back() == '/')) full->pop_back();
    full->push_back('\\');
    *drive = -1;
    if (full->size() >= 2 && (*full)[1] == ':') {
        char letter = static_cast<char>((*full)[0] | 0x20);
        if (letter >= 'a' && letter <= 'z') *drive = letter - 'a';
    }
    return true;
}

void ReadLabel(const std::string& root, VolumeFolder* folder) {
    wchar_t name[MAX_PATH + 1] = L"";
    const std::wstring wideRoot = Wide(root);
    if (!GetVolumeInformationW(wideRoot.c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr,
                               nullptr, 0))
        return;
    folder->label.name = DosLabelForm(Ansi(name));
    folder->hasLabel = !folder->label.name.empty();
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (GetFileAttributesExW(wideRoot.c_str(), GetFileExInfoStandard, &facts))
        DosStamp(facts.ftLastWriteTime, &folder->label.date, &folder->label.time);
}

}  // namespace

std::shared_ptr<const SearchFolder> OpenSearchFolder(std::string_view folderPart,
                                                     std::string* identity, unsigned* error) {
    std::string full;
    auto folder = std::make_shared<VolumeFolder>();
    if (!FullFolder(std::string(folderPart), &full, &folder->drive)) return nullptr;
    folder->isRoot = full.size() == 3 && full[1] == ':';

    const std::wstring wideFull = Wide(full);
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((wideFull + L"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // An empty folder still exists; a missing one is a path DOS does not find.
        DWORD attributes = GetFileAttributesW(wideFull.c_str());
        bool emptyFolder = code == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
                           (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (!emptyFolder) {
            if (code == ERROR_NOT_READY) *error = kDriveNotReady;
            return nullptr;
        }
    } else {
        std::vector<WIN32_FIND_DATAW> found;
        do found.push_back(data);
        while (FindNextFileW(search, &data));
        FindClose(search);

        // Names without a short name of the volume's own get aliases, assigned over the
        // folder in byte order so that they are the same every time.
        std::vector<std::string> longNames;
        for (const auto& f : found) {
            std::string name = Ansi(f.cFileName);
            if (name == "." || name == "..") continue;
            if (f.cAlternateFileName[0] == L'\0' && !kernel::IsValidShortName(name))
                longNames.push_back(name);
        }
        std::sort(longNames.begin(), longNames.end());
        std::vector<std::string> aliases = kernel::AssignShortNames(longNames);

        for (const auto& f : found) {
            std::string name = Ansi(f.cFileName);
            if (name == "." || name == "..") {
                if (!folder->isRoot) folder->dots.push_back(EntryOf(f, name));
                continue;
            }
            std::string shortName;
            if (f.cAlternateFileName[0] != L'\0')
                shortName = Upper(Ansi(f.cAlternateFileName));
            else if (kernel::IsValidShortName(name))
                shortName = kernel::UpperShortName(name);
            else
                shortName = aliases[static_cast<size_t>(
                    std::lower_bound(longNames.begin(), longNames.end(), name) -
                    longNames.begin())];
            folder->entries.push_back(EntryOf(f, shortName));
        }
        std::sort(folder->entries.begin(), folder->entries.end(),
                  [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
        std::sort(
            folder->dots.begin(), folder->dots.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.name.size() < b.name.size(); });
    }
    if (folder->isRoot) ReadLabel(full, folder.get());
    // Win32's volumes name files without regard to case.
    *identity = Upper(full);
    return folder;
}

}  // namespace winhost::dos::services
