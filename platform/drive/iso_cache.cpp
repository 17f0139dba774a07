/*
 * Unpacks an ISO image into a cache folder of ordinary host files and returns that folder, or
 * returns it at once when it is already there. The folder's name is made from the image's real
 * path, size and modification time, so a changed image leads to a new name. On a miss the tree is
 * read first, older copies are removed, and the files are written to a working folder that is
 * renamed into place at the end. The final name thus appears only after the unpacking has run
 * through.
 */
#include "drive/iso_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "drive/iso9660.h"

namespace winhost::kernel {
namespace {

// Owns the descriptor of the open image. Copying is forbidden because each copy's destructor would
// close the same descriptor.
class ImageFile {
  public:
    explicit ImageFile(const std::filesystem::path& path)
        : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ImageFile() {
        if (fd_ >= 0) close(fd_);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool Read(uint64_t offset, void* out, size_t length) const {
        auto* bytes = static_cast<char*>(out);
        while (length > 0) {
            // pread may return fewer bytes than asked, hence the loop; an error or the end of the
            // file before the full length counts as failure.
            ssize_t n = pread(fd_, bytes, length, static_cast<off_t>(offset));
            if (n <= 0) return false;
            bytes += n;
            length -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }

  private:
    int fd_;
};

// A name an unpacked file can carry on the host: no separators, not "." or "..".
bool SafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\0') return false;
    return true;
}

// Gives an unpacked file or folder its recorded time. A time that cannot be converted leaves the
// host's own time in place.
void SetTime(const std::filesystem::path& path, const IsoRecordingTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    time_t utc = timegm(&tm);
    if (utc == static_cast<time_t>(-1)) return;
    // The recorded time is local, so its offset is taken off: 12:00 with 4 quarters (one hour
    // east) becomes 11:00 UTC.
    utc -= static_cast<time_t>(t.gmtOffsetQuarters) * 15 * 60;
    timespec times[2] = {{utc, 0}, {utc, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool CopyOut(const ImageFile& image, const IsoEntry& file, const std::filesystem::path& to) {
    // O_EXCL refuses a name that already exists. The read-only mode does not hinder this
    // descriptor, as it applies to later opens.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (out < 0) return false;
    std::vector<char> buffer(1 << 20);
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < file.size) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), file.size - done));
        ok = image.Read(file.offset + done, buffer.data(), chunk) &&
             write(out, buffer.data(), chunk) == static_cast<ssize_t>(chunk);
        done += chunk;
    }
    close(out);
    // The time is set after the last write, which would otherwise change it again.
    SetTime(to, file.time);
    return ok;
}

void Unpack(const ImageFile& image, const IsoEntry& directory, const std::filesystem::path& to) {
    std::set<std::string> made;
    for (const IsoEntry& child : directory.children) {
        // When two records carry the same name, the first one wins.
        if (!SafeName(child.name) || !made.insert(child.name).second) continue;
        std::filesystem::path target = to / child.name;
        if (child.isDirectory) {
            std::error_code ec;
            if (!std::filesystem::create_directory(target, ec)) continue;
            Unpack(image, child, target);
            // The time has to wait until the folder is filled, because each file created in it
            // would update it; write permission goes last for the same reason, as nothing could be
            // created afterwards.
            SetTime(target, child.time);
            chmod(target.c_str(), 0555);  // a disc's folders take no new files
        } else {
            // A file whose extent lies outside the image is unreadable: leave it out.
            if (!CopyOut(image, child, target)) {
                std::error_code ec;
                std::filesystem::remove(target, ec);
            }
        }
    }
}

// Removes an unpacked copy, whose folders are read-only.
void RemoveCopy(const std::filesystem::path& folder) {
    std::error_code ec;
    // A symbolic link is not followed here: only the link itself is removed below, and its target
    // keeps its permissions.
    if (std::filesystem::is_directory(folder, ec) && !std::filesystem::is_symlink(folder, ec)) {
        chmod(folder.c_str(), 0755);
        // Deleting an entry needs write permission on its folder, not on the file, so only the
        // folders are changed.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.is_directory(ec) && !entry.is_symlink(ec)) chmod(entry.path().c_str(), 0755);
    }
    std::filesystem::remove_all(folder, ec);
}

// Hashes the path byte by byte into 16 hexadecimal digits, padded with zeros; the buffer's 17th
// character is the terminator.
std::string KeyOf(const std::filesystem::path& image) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : image.string()) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::optional<std::filesystem::path> UnpackedImage(const std::filesystem::path& imagePath,
                                                   const std::filesystem::path& prefix) {
    std::error_code ec;
    // The real path is used, so an image reached through a link shares the copy of the image
    // itself.
    std::filesystem::path image = std::filesystem::canonical(imagePath, ec);
    if (ec) return std::nullopt;
    struct stat st;
    if (stat(image.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string key = KeyOf(image);
    std::filesystem::path cache = prefix / "cache" / "iso";
    // An image of 4096 bytes modified at 100 s and 5 ns gets the folder "<key>-4096-100.5".
    std::filesystem::path folder =
        cache / (key + "-" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) +
                 "." + std::to_string(st.st_mtim.tv_nsec));
    if (std::filesystem::is_directory(folder, ec)) return folder;

    ImageFile file(image);
    if (!file.ok()) return std::nullopt;
    // The tree is read before anything in the cache is touched, so an unreadable image leaves the
    // older copies alone.
    auto tree = IsoReadTree(
        [&](uint64_t offset, void* out, size_t length) { return file.Read(offset, out, length); },
        static_cast<uint64_t>(st.st_size));
    if (!tree) return std::nullopt;

    std::filesystem::create_directories(cache, ec);
    // Copies of earlier states of the same image are of no further use.
    for (const auto& old : std::filesystem::directory_iterator(cache, ec)) {
        // The match must begin at the first character, so copies under other keys stay.
        if (old.path().filename().string().rfind(key + "-", 0) == 0) {
            RemoveCopy(old.path());
        }
    }
    // The working folder lies beside the final one, so that the rename stays within one directory,
    // and the process number keeps processes apart.
    std::filesystem::path work = folder;
    work += ".part" + std::to_string(getpid());
    RemoveCopy(work);
    if (!std::filesystem::create_directory(work, ec)) return std::nullopt;
    Unpack(file, *tree, work);
    chmod(work.c_str(), 0555);
    std::filesystem::rename(work, folder, ec);
    if (ec) {
        // Another process unpacked it at the same time: use theirs.
        RemoveCopy(work);
        std::error_code ignored;
        // Without a finished folder from someone else, the rename failed for another reason and
        // there is nothing to return.
        if (!std::filesystem::is_directory(folder, ignored)) return std::nullopt;
    }
    return folder;
}

}  // namespace winhost::kernel
