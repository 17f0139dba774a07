/*
 * Lists host folders with the 8.3 names programs see, and keeps the listings in one process-wide
 * cache. A lookup stats the folder, compares the result with the stamp stored beside the cached
 * listing, and reads the folder again when they differ. Listings are handed out as shared pointers
 * to const, so a caller can go on using one after the cache has dropped it. The name index inside
 * a listing is built only at its first Find.
 */
#include "drive/directory_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <mutex>

#include <winhost/machine.h>

#include "drive/short_names.h"

namespace winhost::kernel {
namespace {

constexpr size_t kCachedFolders = 8192;

// Identifies a folder and its state: the device and inode catch another folder now standing at the
// same path, the two times catch changes to the folder itself.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FolderStamp& o) const {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct Cached {
    FolderStamp stamp;
    std::shared_ptr<const Listing> listing;
    // This folder's node in Cache::ages. List iterators survive a splice, so a hit moves the node
    // to the front without searching.
    std::list<std::string>::iterator age;
};

// The mutex guards both containers, which change together: each key in folders has exactly one
// node in ages.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, Cached> folders;
    std::list<std::string> ages;  // most recently used first
};

Cache& TheCache() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static Cache* cache = new Cache;
    return *cache;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::shared_ptr<const Listing> ReadFolder(const std::string& folder, time_t modified) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return nullptr;
    auto listing = std::make_shared<Listing>();
    listing->modified = modified;
    // The prefix holds the machine, never the user's files: a folder that has it inside
    // does not show it.
    struct stat prefix;
    const bool hasPrefix = stat(Config().prefix.c_str(), &prefix) == 0;
    auto isPrefix = [&](const struct stat& st) {
        return hasPrefix && st.st_dev == prefix.st_dev && st.st_ino == prefix.st_ino;
    };
    std::vector<std::string> names;
    std::vector<DirEntry> entries;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.hostName = std::string(name);
        entry.hidden = name[0] == '.';
        unsigned char type = e->d_type;
        // For these types readdir does not say what the entry leads to, so stat follows it: a link
        // to a folder counts as a folder, a dangling link does not.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            std::string full = folder + "/" + entry.hostName;
            if (type == DT_LNK) entry.isLink = true;
            if (type == DT_UNKNOWN) {
                struct stat lst;
                if (lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) entry.isLink = true;
            }
            entry.isDirectory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (entry.isDirectory && isPrefix(st)) entry.hidden = true;
        } else {
            entry.isDirectory = type == DT_DIR;
            struct stat st;
            // The inode number from readdir is compared first to spare a stat for nearly every
            // folder; as it is unique only within one device, isPrefix then confirms the match.
            if (entry.isDirectory && hasPrefix && e->d_ino == prefix.st_ino &&
                stat((folder + "/" + entry.hostName).c_str(), &st) == 0 && isPrefix(st))
                entry.hidden = true;
        }
        names.push_back(entry.hostName);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::vector<std::string> shortNames = AssignShortNames(names);
    // Sorted by 8.3 name (each name is the folder's only one) through their positions, so
    // that the entries themselves move once.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return shortNames[a] < shortNames[b]; });
    listing->entries.reserve(entries.size());
    for (size_t i : order) {
        entries[i].shortName = std::move(shortNames[i]);
        listing->entries.push_back(std::move(entries[i]));
    }
    return listing;
}

}  // namespace

const DirEntry* Listing::Find(std::string_view component) const {
    // Threads may share a const listing, so call_once lets one build the index while the others
    // wait. emplace keeps the first entry stored under a name.
    std::call_once(indexed_, [this] {
        byName_.reserve(entries.size() * 2);
        for (size_t i = 0; i < entries.size(); ++i) byName_.emplace(entries[i].shortName, i);
        // Host names second: an 8.3 name of one entry wins over the long name of another
        // that reads the same (they cannot otherwise clash, aliases being distinct).
        for (size_t i = 0; i < entries.size(); ++i)
            byName_.emplace(UpperAscii(entries[i].hostName), i);
    });
    auto it = byName_.find(UpperAscii(component));
    // The pointer leads into this listing's entries, so the caller must hold the listing as long
    // as it uses the entry.
    return it == byName_.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<const Listing> ListFolder(const std::filesystem::path& folder) {
    const std::string key = folder.string();
    struct stat st;
    if (stat(key.c_str(), &st) != 0) return nullptr;
    return ListFolder(key, st);
}

std::shared_ptr<const Listing> ListFolder(const std::string& key, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) return nullptr;
    // Taken from a stat made before the folder is read, so a change during the read that moves the
    // times makes the next lookup miss.
    FolderStamp stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.folders.find(key);
        if (it != cache.folders.end()) {
            if (it->second.stamp == stamp) {
                cache.ages.splice(cache.ages.begin(), cache.ages, it->second.age);
                return it->second.listing;
            }
            cache.ages.erase(it->second.age);
            cache.folders.erase(it);
        }
    }
    // Read without the lock, so a slow folder does not hold up lookups of others; two threads may
    // read the same folder at once.
    std::shared_ptr<const Listing> listing = ReadFolder(key, st.st_mtim.tv_sec);
    if (!listing) return nullptr;
    std::lock_guard lock(cache.mutex);
    // Another thread stored this key meanwhile. Pushing it again would leave a second node in ages
    // that no map entry refers to.
    if (cache.folders.count(key)) return listing;
    cache.ages.push_front(key);
    cache.folders.emplace(key, Cached{stamp, listing, cache.ages.begin()});
    // The oldest go first; the key just added is at the front and stays.
    while (cache.folders.size() > kCachedFolders) {
        cache.folders.erase(cache.ages.back());
        cache.ages.pop_back();
    }
    return listing;
}

void ForgetListings() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.folders.clear();
    cache.ages.clear();
}

}  // namespace winhost::kernel
