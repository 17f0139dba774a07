// A read-only drive of the user's own folders: its root is a folder of the prefix whose
// entries link to each of them. Programs started at the same moment with the same folders
// share that folder, so it is built whole under a name of its own and renamed into place,
// and one already in place with the same links is used as it is, never rebuilt under a
// program that reads it.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <winhost/fnv_hash.h>
#include <winhost/host_run.h>
#include <winhost/machine.h>

namespace winhost {
namespace {

namespace fs = std::filesystem;

struct Link {
    std::string name;
    fs::path target;
};

// One entry a folder, named after it; a name taken twice gets " (2)" and on.
std::vector<Link> LinksFor(const std::vector<std::string>& folders) {
    std::vector<Link> links;
    for (const std::string& folder : folders) {
        std::string name = fs::path(folder).filename().string();
        if (name.empty()) name = "ROOT";
        std::string unique = name;
        auto taken = [&](const std::string& n) {
            return std::any_of(links.begin(), links.end(),
                               [&](const Link& l) { return l.name == n; });
        };
        for (int n = 2; taken(unique); ++n) unique = name + " (" + std::to_string(n) + ")";
        links.push_back({unique, folder});
    }
    return links;
}

// True when `root` holds exactly these links.
bool HoldsLinks(const fs::path& root, const std::vector<Link>& links) {
    std::error_code ec;
    size_t entries = 0;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) ++entries;
    if (ec || entries != links.size()) return false;
    for (const Link& link : links) {
        fs::path target = fs::read_symlink(root / link.name, ec);
        if (ec || target != link.target) return false;
    }
    return true;
}

std::string CannotWrite(const fs::path& prefix, const std::error_code& ec) {
    return "the prefix " + prefix.string() + " cannot be written (" + ec.message() +
           "); set WINHOST_PREFIX to a folder of your own";
}

// Builds the links folder at `root`, or finds it built; "" or what went wrong.
std::string PlaceLinks(const fs::path& prefix, const fs::path& root,
                       const std::vector<Link>& links) {
    if (HoldsLinks(root, links)) return "";
    std::error_code ec;
    fs::create_directories(root.parent_path(), ec);
    if (ec) return CannotWrite(prefix, ec);
    const std::string own = "." + root.filename().string() + "." + std::to_string(getpid());
    fs::path building = root.parent_path() / (own + ".new");
    fs::remove_all(building, ec);  // left by an earlier process of this id
    if (!fs::create_directory(building, ec) || ec) return CannotWrite(prefix, ec);
    for (const Link& link : links) {
        fs::create_directory_symlink(link.target, building / link.name, ec);
        if (ec) {
            fs::remove_all(building, ec);
            return "cannot link " + link.target.string() + ": " + ec.message();
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (std::rename(building.c_str(), root.c_str()) == 0) return "";
        int error = errno;
        if (HoldsLinks(root, links)) {  // another start placed the same folder first
            fs::remove_all(building, ec);
            return "";
        }
        if (error != EEXIST && error != ENOTEMPTY) {
            fs::remove_all(building, ec);
            return CannotWrite(prefix, std::error_code(error, std::generic_category()));
        }
        // A folder of other links under this name (left by an older start): set aside, so
        // that nothing reads a half-removed folder, then removed.
        fs::path aside = root.parent_path() / (own + ".old");
        fs::remove_all(aside, ec);
        if (std::rename(root.c_str(), aside.c_str()) == 0) fs::remove_all(aside, ec);
    }
    fs::remove_all(building, ec);
    return "cannot place " + root.string();
}

}  // namespace

std::optional<char> AddLinkedFoldersDrive(const std::vector<std::string>& folders,
                                          std::string_view labelPrefix, char firstLetter,
                                          std::string* problem) {
    MachineConfig& config = MutableConfig();
    auto used = [&](char l) {
        return std::any_of(config.drives.begin(), config.drives.end(),
                           [l](const DriveConfig& d) { return d.letter == l; });
    };
    char letter = firstLetter;
    while (letter < 'Z' && used(letter)) ++letter;
    if (used(letter)) {
        *problem = "no drive letter is left for the folders";
        return std::nullopt;
    }

    std::string joined;
    for (const std::string& folder : folders) joined += folder + "\n";
    char tag[16];
    std::snprintf(tag, sizeof tag, "%07X", Fnv1a<uint32_t>(joined) & 0xFFFFFFFu);
    fs::path root = config.prefix / "pictures" / tag;
    std::string placed = PlaceLinks(config.prefix, root, LinksFor(folders));
    if (!placed.empty()) {
        *problem = placed;
        return std::nullopt;
    }

    DriveConfig drive;
    drive.letter = letter;
    drive.kind = DriveKind::Fixed;
    drive.hostPath = root;
    drive.label = std::string(labelPrefix) + tag;
    drive.freeBytes = 0;
    drive.readOnly = true;
    drive.linkedFolders.assign(folders.begin(), folders.end());
    config.drives.push_back(drive);
    std::sort(config.drives.begin(), config.drives.end(),
              [](const DriveConfig& a, const DriveConfig& b) { return a.letter < b.letter; });
    config.lastDrive = std::max(config.lastDrive, letter);
    return letter;
}

}  // namespace winhost
