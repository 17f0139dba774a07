// The stand-in names and the real names they stand for, kept for the life of the program.
#include "wide_names.h"

#include <map>
#include <mutex>

namespace win16 {
namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// By the stand-in, upper-cased, as Win32's volumes compare names.
std::map<std::string, std::wstring>& StandIns() {
    static std::map<std::string, std::wstring> standIns;
    return standIns;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// ASCII letters and digits of the name, upper-cased, at most `most` of them.
std::string AsciiPart(const std::wstring& name, size_t most) {
    std::string part;
    for (wchar_t c : name) {
        if (part.size() == most) break;
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
            part += static_cast<char>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
    }
    return part;
}

}  // namespace

bool SpellAnsi(const std::wstring& wide, std::string* ansi) {
    ansi->clear();
    if (wide.empty()) return true;
    BOOL lossy = FALSE;
    // This call only measures. Without WC_NO_BEST_FIT_CHARS a similar letter could replace the
    // real one while lossy stays FALSE.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0) return false;
    ansi->resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                        ansi->data(), n, nullptr, &lossy);
    return !lossy;
}

std::wstring WideOf(const char* ansi) {
    int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), n);
    // Length -1 makes n count the terminating NUL: "abc" gives 4, and the string is cut back to 3.
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

std::string StandInFor(const std::wstring& wide) {
    size_t slash = wide.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : wide.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);

    std::string ansiFolder;
    wchar_t shortFolder[MAX_PATH];
    DWORD length = GetShortPathNameW(folder.c_str(), shortFolder, MAX_PATH);
    // A length of MAX_PATH or more is the size needed, not a path written, so the long folder is
    // spelled instead, with default characters where ANSI has none.
    if (!(length > 0 && length < MAX_PATH && SpellAnsi(shortFolder, &ansiFolder)))
        SpellAnsi(folder, &ansiFolder);

    size_t dot = name.find_last_of(L'.');
    std::string extension =
        dot == std::wstring::npos ? std::string() : AsciiPart(name.substr(dot + 1), 3);
    std::string stem = AsciiPart(dot == std::wstring::npos ? name : name.substr(0, dot), 5);
    if (stem.empty()) stem = "NAME";

    std::lock_guard<std::mutex> held(Lock());
    for (int number = 1; number < 1000; ++number) {
        // Keeps the part before the dot within eight characters: ABCDE gives ABCDE~1, ABCDE~10,
        // then ABCD~100.
        std::string alias = stem.substr(0, number < 10    ? 6
                                           : number < 100 ? 5
                                                          : 4) +
                            "~" + std::to_string(number) +
                            (extension.empty() ? "" : "." + extension);
        std::string standIn = ansiFolder + alias;
        if (StandIns().count(Upper(standIn))) continue;
        // Asked through the wide folder, since its ANSI spelling may have lost characters.
        if (GetFileAttributesW((folder + WideOf(alias.c_str())).c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        StandIns()[Upper(standIn)] = wide;
        return standIn;
    }
    return ansiFolder + stem;
}

std::wstring WideName(const char* ansi) {
    {
        std::lock_guard<std::mutex> held(Lock());
        auto found = StandIns().find(Upper(ansi));
        if (found != StandIns().end()) return found->second;
    }
    return WideOf(ansi);
}

}  // namespace win16
