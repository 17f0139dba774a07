/*
 * Finds the folder a file dialog starts in, judges a name against the caller's flags and writes
 * the accepted path back into OPENFILENAME. StartFolder supplies the folder that Check joins
 * relative names to; Check leaves the caller's structure alone, and Deliver is the step that
 * changes it, so it belongs after an accepted outcome. Failures are told apart through one shared
 * error code, which SetError stores and CommDlgExtendedError returns.
 */
#include "file_choice.h"

#include <algorithm>
#include <cstring>

#include <win/dialog.h>
#include <win/dos.h>
#include <winhost/paths.h>

#include "kernel/ansi_case.h"

namespace winhost::commdlg {
namespace {

// One value for the whole process, not one per thread. The reference lets the setter and the
// exported getter reach the same variable.
DWORD& LastError() {
    static DWORD error = 0;
    return error;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return text;
}

// Splits "C:\DOCS\LETTER.ULM" into the folder ("C:\DOCS") and the name.
void Split(const std::string& path, std::string* folder, std::string* name) {
    // In "C:\A.TXT" the last backslash is at 2, so three characters are kept; in "C:\DOCS\A.TXT"
    // it is at 7 and the folder is the seven characters before it.
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) {
        *folder = "";
        *name = path;
        return;
    }
    *folder = path.substr(0, slash == 2 ? 3 : slash);  // "C:\" keeps its backslash
    *name = path.substr(slash + 1);
}

bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// Takes a bare name, after Split has removed the folder. Bytes are read as unsigned so that ANSI
// letters above 0x7F pass the control character test.
bool ValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("\"*/:<>?|", c)) return false;
    return true;
}

}  // namespace

void SetError(DWORD error) {
    LastError() = error;
}

// A null filter gives an empty list, which the caller must allow for.
std::vector<Filter> ReadFilters(LPCSTR filter) {
    std::vector<Filter> filters;
    if (!filter) return filters;
    const char* at = filter;
    auto read = [&at]() {
        size_t length = strnlen(at, 1024);
        std::string text(at, length);
        at += length + 1;
        return text;
    };
    // Description, pattern, description, pattern, ... up to an empty description.
    while (filters.size() < 64 && *at) {
        Filter item;
        item.description = read();
        // A description with nothing after it still makes a filter: "All" followed by the closing
        // empty string becomes the pair "All" and "*.*".
        bool end = *at == 0;
        item.patterns = end ? "*.*" : read();
        filters.push_back(item);
        if (end) break;
    }
    return filters;
}

std::string Title(const OPENFILENAMEA& ofn, Kind kind) {
    if (ofn.lpstrTitle && *ofn.lpstrTitle) return ofn.lpstrTitle;
    return kind == Kind::Open ? "Open" : "Save As";
}

// Each source is used only if its folder exists; otherwise the next one is tried. The last, the
// current folder, is returned without a test.
std::string StartFolder(const OPENFILENAMEA& ofn) {
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        if (auto full = FullWindowsPath(ofn.lpstrInitialDir); full && FolderExists(*full))
            return *full;
    }
    // The terminator must lie within nMaxFile, or building the string would read beyond the
    // program's buffer.
    if (ofn.lpstrFile && ofn.nMaxFile && std::memchr(ofn.lpstrFile, 0, ofn.nMaxFile)) {
        std::string initial = ofn.lpstrFile;
        // A bare name such as "LETTER.ULM" says nothing about a folder and is passed over.
        if (initial.find('\\') != std::string::npos) {
            if (auto full = FullWindowsPath(initial)) {
                std::string folder, name;
                Split(*full, &folder, &name);
                if (FolderExists(folder)) return folder;
            }
        }
    }
    // Drives count from 0, so drive 2 gives "C:".
    int drive = CurrentDrive();
    std::string folder =
        std::string(1, static_cast<char>('A' + drive)) + ":" + CurrentFolder(drive);
    return folder;
}

bool FileExists(const std::string& path) {
    // Hidden and system files are asked for too, since an overwrite question must also be put for
    // them.
    _find_t found{};
    if (_dos_findfirst(path.c_str(), _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH,
                       &found) != 0)
        return false;
    return !(found.attrib & _A_SUBDIR);
}

bool FolderExists(const std::string& path) {
    DWORD error = 0;
    auto host = ResolvePath(path, &error);
    if (!host) return false;
    std::string upper = Upper(path);
    // A root has no directory entry of its own that a search could find, so resolving the path is
    // proof enough.
    if (upper.size() <= 3) return true;  // a drive's root
    // _A_SUBDIR widens the search to folders but does not shut out files, hence the attribute test
    // on the result.
    _find_t found{};
    return _dos_findfirst(path.c_str(), _A_SUBDIR | _A_HIDDEN | _A_SYSTEM | _A_RDONLY, &found) ==
               0 &&
           (found.attrib & _A_SUBDIR);
}

// The order matters: the path is completed first, then the name is judged, then the extension is
// added, and only then is the disk consulted, so that the tests and the overwrite question concern
// the final name. The outcome starts as Refuse, so a failed test need only fill in the message.
Outcome Check(const OPENFILENAMEA& ofn, Kind kind, const std::string& folder,
              const std::string& typed, HWND owner) {
    Outcome outcome;
    std::string text = typed;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    // A name without a drive or a leading backslash is in the dialog's folder.
    std::string joined = text;
    // With the folder "C:\DOCS", "D:\X.TXT" is kept as typed, "\X.TXT" becomes "C:\X.TXT" and
    // "X.TXT" becomes "C:\DOCS\X.TXT".
    bool absolute = text.size() >= 2 && text[1] == ':';
    if (!absolute && !text.empty() && text[0] == '\\')
        joined = folder.substr(0, 2) + text;
    else if (!absolute)
        joined = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + text;
    auto full = FullWindowsPath(joined);
    std::string dir, name;
    if (full) Split(*full, &dir, &name);
    if (!full || HasWildcard(name) || !ValidName(name)) {
        outcome.message = text + "\nThis is not a valid file name.";
        return outcome;
    }
    // At most three characters are added: "LETTER" with the default "text" ends in ".tex". A dot
    // anywhere in the name prevents it.
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt && name.find('.') == std::string::npos)
        *full += "." + std::string(ofn.lpstrDefExt).substr(0, 3);
    // For Open, demanding the file demands its folder too, and testing the folder first gives the
    // more exact message.
    bool mustHavePath =
        (ofn.Flags & OFN_PATHMUSTEXIST) || (kind == Kind::Open && (ofn.Flags & OFN_FILEMUSTEXIST));
    if (mustHavePath && !FolderExists(dir)) {
        outcome.message = *full + "\nThe folder does not exist.\nCheck the path and try again.";
        return outcome;
    }
    bool exists = FileExists(*full);
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        outcome.message = *full + "\nFile not found.\nCheck the file name and try again.";
        return outcome;
    }
    if (kind == Kind::Save && (ofn.Flags & OFN_OVERWRITEPROMPT) && exists) {
        std::string question = *full + " already exists.\nReplace existing file?";
        if (MessageBoxA(owner, question.c_str(), Title(ofn, kind).c_str(),
                        MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            outcome.what = Outcome::What::Retry;
            return outcome;
        }
    }
    outcome.what = Outcome::What::Accept;
    outcome.path = *full;
    return outcome;
}

bool Deliver(OPENFILENAMEA& ofn, const std::string& path) {
    // The extra 1 is for the terminator: an 18 character path needs nMaxFile of at least 19.
    if (!ofn.lpstrFile || path.size() + 1 > ofn.nMaxFile) {
        // The program learns the size it needs from the first two bytes of its buffer.
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // The size is capped to what two bytes can hold, and copied bytewise because a char
            // buffer need not be aligned for a WORD.
            WORD needed = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        SetError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.find_last_of('\\');
    // For "C:\DOCS\LETTER.ULM" the name starts at 8 and its dot is at 6, so nFileExtension is 8 +
    // 6 + 1 = 15, the "U". Without a dot it is the path's length, the place of the terminator.
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameAt);
    size_t dot = name.find_last_of('.');
    ofn.nFileOffset = static_cast<WORD>(nameAt);
    ofn.nFileExtension =
        static_cast<WORD>(dot == std::string::npos ? path.size() : nameAt + dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // A long title is cut to leave room for its terminator, without making the call fail.
        size_t count = std::min<size_t>(name.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, name.data(), count);
        ofn.lpstrFileTitle[count] = 0;
    }
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // Cleared first, since the structure may still carry the flag from an earlier call.
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt && Upper(extension) != Upper(ofn.lpstrDefExt))
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    if (ofn.Flags & OFN_HIDEREADONLY) ofn.Flags &= ~OFN_READONLY;
    SetError(0);
    return true;
}

}  // namespace winhost::commdlg

// Reading the code does not reset it.
extern "C" DWORD WINAPI CommDlgExtendedError(void) {
    return winhost::commdlg::LastError();
}
