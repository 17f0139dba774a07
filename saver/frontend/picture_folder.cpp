/*
 * Turns a folder as typed into a path on the host. Blanks are trimmed first, since a leading one
 * would hide "~", then the home prefix is replaced, and only then is the disk asked. A path that
 * exists is never unwrapped.
 */
#include "frontend/picture_folder.h"

#include <winhost/host_run.h>

#include "frontend/saver_command_line.h"

namespace frontend {
namespace {

std::string WithHome(const std::string& path, const std::string& home) {
    for (const char* name : {"~", "$HOME", "${HOME}"}) {
        std::string prefix = name;
        if (path == prefix) return home;
        // The slash is required, so "~other/x" and "$HOMEWORK" stay as given.
        if (path.rfind(prefix + "/", 0) == 0) return home + path.substr(prefix.size());
    }
    return path;
}

bool IsWrapBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// The path with each run of blanks that holds a wrap blank taken out (`keep`: "" joins the
// two sides, " " puts the one blank back that the wrap may have replaced).
std::string Unwrapped(const std::string& path, const char* keep) {
    std::string out;
    for (size_t i = 0; i < path.size();) {
        size_t end = i;
        bool wrap = false;
        while (end < path.size() && (path[end] == ' ' || IsWrapBlank(path[end]))) {
            wrap = wrap || IsWrapBlank(path[end]);
            ++end;
        }
        if (end == i) {
            out += path[i++];
        } else {
            // A run of plain spaces is kept. "My\n\tPics" becomes "MyPics" with "" and "My Pics"
            // with " ".
            out += wrap ? std::string(keep) : path.substr(i, end - i);
            i = end;
        }
    }
    return out;
}

}  // namespace

std::string PictureFolderOf(const std::string& given, const std::string& home) {
    std::string path = WithHome(TrimmedBlanks(given), home);
    using winhost::HostPathKind;
    if (winhost::HostPathKindOf(path) == HostPathKind::Missing) {
        // The joined form is tried first, and the first that exists wins; if neither does, the
        // path stays as it was.
        for (const char* keep : {"", " "}) {
            std::string joined = Unwrapped(path, keep);
            if (joined != path && winhost::HostPathKindOf(joined) != HostPathKind::Missing) {
                path = joined;
                break;
            }
        }
    }
    if (winhost::HostPathKindOf(path) == HostPathKind::File) return winhost::HostParentFolder(path);
    return path;
}

}  // namespace frontend
