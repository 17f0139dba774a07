// What the Open and Save As dialogs do with a name the user gave, on either desktop:
// the full path, the default extension, the flags' checks, and the answer written back into
// the program's OPENFILENAME.
#pragma once

#include <string>
#include <vector>

#include <win/commdlg.h>
#include <win/windef.h>

namespace winhost::commdlg {

enum class Kind { Open, Save };

struct Filter {
    std::string description;
    std::string patterns;  // "*.ulm;*.txt"; "*.*" when the filter gives none
};

// The filter pairs of lpstrFilter (bounded to 64 pairs of 1024 characters each).
std::vector<Filter> ReadFilters(LPCSTR filter);

// The dialog's title: the program's, or "Open" / "Save As".
std::string Title(const OPENFILENAMEA& ofn, Kind kind);

// The folder the dialog starts in: the initial folder, the folder of an initial name, or
// the current folder of the current drive.
std::string StartFolder(const OPENFILENAMEA& ofn);

struct Outcome {
    enum class What { Accept, Refuse, Retry } what = What::Refuse;
    std::string path;     // Accept: the full path chosen
    std::string message;  // Refuse: what the user is told
};

// Checks a typed name (relative to `folder`) against the flags. Asks the overwrite question
// (a Yes/No message box) itself; Retry means the user said No and the dialog stays.
Outcome Check(const OPENFILENAMEA& ofn, Kind kind, const std::string& folder,
              const std::string& typed, HWND owner);

// Writes the chosen path into the program's buffers; false (with the error set) when the
// file buffer is too small.
bool Deliver(OPENFILENAMEA& ofn, const std::string& path);

// Whether a Windows path names an existing file (not a folder) on the machine's drives.
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

void SetError(DWORD error);

// The window desktop's dialog; returns true with the accepted path, false on Cancel.
bool RunFileDialog(OPENFILENAMEA& ofn, Kind kind, std::string* chosen);

}  // namespace winhost::commdlg
