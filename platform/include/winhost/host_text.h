// Text the host gives in UTF-8 (a file's host name, say), drawn with the font selected into
// a device context in full Unicode, where the ANSI calls know only code page 1252.
#pragma once

#include <string_view>

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

// The width of the text in the selected font.
int HostTextWidth(HDC dc, std::string_view utf8);
// Draws the text with its top-left corner at (x, y) in the text colour (the background is
// left as it is); wider than `maxWidth` (when above 0), it is shortened in the middle with
// "…". False for a handle that names no device context.
bool DrawHostText(HDC dc, int x, int y, std::string_view utf8, int maxWidth);
// Adds the text to a list box as an item shown in full Unicode, where an item given through
// the ANSI call keeps only what the code page spells. The item's index, or LB_ERR.
LRESULT AddHostListItem(HWND list, std::string_view utf8);

}  // namespace winhost

#pragma GCC visibility pop
