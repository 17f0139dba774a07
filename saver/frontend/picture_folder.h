// A picture folder as a person or the daemon's settings pane gives it, made into the folder
// meant: the pane starts the saver without a shell, so "~" and "$HOME" arrive as typed; its
// Browse button picks a file; and it wraps a long value with line ends and tabs that were
// never part of the name.
#pragma once

#include <string>

namespace frontend {

// The folder `given` names, `home` standing for "~" and "$HOME": a file stands for its
// folder, and when the path does not exist as given, the blanks of its wrap points (tabs and
// line ends, with any blanks beside them) are taken out when that names what exists. The
// result need not exist.
std::string PictureFolderOf(const std::string& given, const std::string& home);

}  // namespace frontend
