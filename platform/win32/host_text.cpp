// The winhost calls the saver's show makes, on the Win32 target: text in UTF-8 through the
// system's wide-character calls, and the lines a run says on standard error. A Windows run
// has no host front-end, so no file has a host name apart from its Windows one.
#include <winhost/host_run.h>
#include <winhost/host_text.h>

#include <cstdio>
#include <string>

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

std::optional<std::string> HostNameOnDrive(const char*) {
    return std::nullopt;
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

}  // namespace winhost
