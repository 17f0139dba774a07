// Text between the settings' UTF-8 and the dialogs' code page 1252, for a setting that a
// front-end run keeps in UTF-8 (the caption template) and a person edits in a dialog.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 text in code page 1252; false when a character has no place in it (or the text is
// no UTF-8).
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);
// Code page 1252 text in UTF-8.
std::string AnsiToUtf8(std::string_view ansi);
