// Folders of the prefix, made for the owner alone.
#include "private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace winhost {

bool CreatePrivateFolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (std::filesystem::path at = folder; !at.empty() && !std::filesystem::exists(at, ec);
         at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    // The deepest folder was pushed first, so the reverse walk makes parents before children.
    // EEXIST passes because another process may have made the folder since the check; is_directory
    // below still refuses a plain file there.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace winhost
