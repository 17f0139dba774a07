// The winhost calls the saver's show makes, on the Win32 target: text in UTF-8 through the
// system's wide-character calls (drawn, or a list box's item), a file's long name through
// the wide call, and the lines a run says on standard error.
#include <winhost/host_run.h>
#include <winhost/host_text.h>

#include <cstdio>
#include <string>

#include "wide_names.h"

namespace winhost {
namespace {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            length);
    return wide;
}

}  // namespace

void SayOnStandardError(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

// A file's long name, reached through the wide call (its 8.3 path, or a stand-in the layer
// gave, spelled in the ANSI code page), from the drive's root with "/" between folders.
std::optional<std::string> HostNameOnDrive(const char* windowsPath) {
    if (windowsPath == nullptr || windowsPath[0] == '\0' || windowsPath[1] != ':' ||
        windowsPath[2] != '\\')
        return std::nullopt;
    std::wstring path = win16::WideName(windowsPath);
    DWORD length = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring longPath(length, L'\0');
    length = GetLongPathNameW(path.c_str(), longPath.data(), length);
    if (length < 3 || length >= longPath.size()) return std::nullopt;
    longPath.resize(length);
    std::wstring fromRoot = longPath.substr(3);
    for (wchar_t& c : fromRoot)
        if (c == L'\\') c = L'/';
    int bytes = WideCharToMultiByte(CP_UTF8, 0, fromRoot.c_str(), static_cast<int>(fromRoot.size()),
                                    nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, fromRoot.c_str(), static_cast<int>(fromRoot.size()),
                            utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

int HostTextWidth(HDC dc, std::string_view utf8) {
    std::wstring wide = Wide(utf8);
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size)) return 0;
    return size.cx;
}

bool DrawHostText(HDC dc, int x, int y, std::string_view utf8, int maxWidth) {
    std::wstring wide = Wide(utf8);
    RECT area{x, y, maxWidth > 0 ? x + maxWidth : x + 32767, y + 32767};
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | (maxWidth > 0 ? DT_PATH_ELLIPSIS : 0);
    return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area, format) != 0;
}

LRESULT AddHostListItem(HWND list, std::string_view utf8) {
    std::wstring wide = Wide(utf8);
    return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace winhost
