// Names the ANSI code page cannot spell (Cyrillic on a Western system, emoji anywhere): the
// layer hands the programs a stand-in that it can spell and keeps the real name beside it,
// so that the layer's own file calls reach the file by its wide name.
#pragma once

#include <windows.h>

#include <string>

namespace win16 {

// The text in the ANSI code page; false when a character has no form there.
bool SpellAnsi(const std::wstring& wide, std::string* ansi);
// ANSI text as wide characters (every ANSI character has one).
std::wstring WideOf(const char* ansi);

// A stand-in ANSI path for `wide`: its folder by the short name the volume gives it (else
// as near as ANSI spells it) and an 8.3 name no file of that folder has, the extension kept
// where ANSI spells it. The pair is remembered for WideName.
std::string StandInFor(const std::wstring& wide);
// The wide path a program's ANSI path stands for: the remembered real name of a stand-in,
// else the path itself in wide characters.
std::wstring WideName(const char* ansi);

}  // namespace win16
