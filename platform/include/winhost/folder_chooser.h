// A folder of the host's file system chosen by the person, in a dialog of winhost's own in
// the style of its file dialog: the folder chosen above, its folders in a list (opened by a
// double click, "[..]" the folder above), the places to start from (the home folder, the
// pictures folder, the file system's root, mounted discs), OK and Cancel. Names are the
// host's own, in full Unicode. The headless desktop takes its script's openfile answer
// instead (a host folder, or cancel).
#pragma once

#include <string>

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

namespace winhost {

// Shows the chooser over `owner`, opened at `start` (a host folder, "~" for the home folder;
// the home folder when it names none). True with the folder chosen (a full host path) in
// `chosen`; false when the person cancelled.
bool ChooseHostFolder(HWND owner, const std::string& title, const std::string& start,
                      std::string* chosen);

}  // namespace winhost

#pragma GCC visibility pop
