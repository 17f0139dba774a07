#include "drive/file_handles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <winhost/machine.h>

#include "drive/iso_disc.h"
#include "machine/regular_file.h"

namespace winhost::drive {
namespace {

// An open file of an image.
struct ImageFile {
    std::vector<kernel::IsoExtent> extents;
    uint64_t size = 0;
    struct stat facts {};
};

struct ImageFiles {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<const ImageFile>> byFd;
};

ImageFiles& Files() {
    static ImageFiles* files = new ImageFiles;
    return *files;
}

// The machine's open files are closed when it goes; so are its images' files.
ResetHook forgetImageFiles([] {
    ImageFiles& f = Files();
    std::lock_guard lock(f.mutex);
    f.byFd.clear();
});

std::shared_ptr<const ImageFile> ImageFileOf(int fd) {
    ImageFiles& f = Files();
    std::lock_guard lock(f.mutex);
    auto it = f.byFd.find(fd);
    return it == f.byFd.end() ? nullptr : it->second;
}

void Forget(int fd) {
    ImageFiles& f = Files();
    std::lock_guard lock(f.mutex);
    f.byFd.erase(fd);
}

// Reads up to `bytes` of the file at `position`: the extents in order, each read where it
// lies in the image.
ssize_t ReadExtents(int fd, const ImageFile& file, uint64_t position, char* out, size_t bytes) {
    size_t done = 0;
    uint64_t start = 0;  // the file position of the extent's first byte
    for (const kernel::IsoExtent& extent : file.extents) {
        if (done == bytes) break;
        const uint64_t end = start + extent.length;
        if (position < end) {
            const uint64_t within = position - start;
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(end - position, bytes - done));
            ssize_t got = pread(fd, out + done, chunk, static_cast<off_t>(extent.offset + within));
            if (got < 0) return done ? static_cast<ssize_t>(done) : -1;
            done += static_cast<size_t>(got);
            position += static_cast<uint64_t>(got);
            if (static_cast<size_t>(got) < chunk) break;  // the image is shorter than it said
        }
        start = end;
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

int OpenResolved(const std::filesystem::path& host, int flags, mode_t mode) {
    auto disc = DiscOf(host);
    if (!disc) {
        // A named pipe or a device is refused before it can block the program or never end.
        int fd = OpenRegularFile(host.c_str(), flags, mode);
        if (fd >= 0) Forget(fd);  // a descriptor closed behind our back is a host file now
        return fd;
    }
    const kernel::IsoEntry* entry = disc->Find(host);
    if (!entry) {
        errno = (flags & O_CREAT) ? EROFS : ENOENT;
        return -1;
    }
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC))) {
        errno = EROFS;
        return -1;
    }
    int fd = ::open(disc->root().c_str(), O_RDONLY | (flags & O_CLOEXEC));
    if (fd < 0) return -1;
    auto file = std::make_shared<ImageFile>();
    file->extents = entry->extents;
    file->size = entry->isDirectory ? 0 : entry->size;
    file->facts = disc->StatOf(*entry);
    ImageFiles& f = Files();
    std::lock_guard lock(f.mutex);
    f.byFd[fd] = std::move(file);
    return fd;
}

bool StatResolved(const std::filesystem::path& host, struct stat* st) {
    auto disc = DiscOf(host);
    if (!disc) return ::stat(host.c_str(), st) == 0;
    const kernel::IsoEntry* entry = disc->Find(host);
    if (!entry) {
        errno = ENOENT;
        return false;
    }
    *st = disc->StatOf(*entry);
    return true;
}

ssize_t ReadHandle(int fd, void* out, size_t bytes) {
    auto file = ImageFileOf(fd);
    if (!file) return ::read(fd, out, bytes);
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0) return -1;
    if (static_cast<uint64_t>(position) >= file->size) return 0;
    ssize_t got =
        ReadExtents(fd, *file, static_cast<uint64_t>(position), static_cast<char*>(out), bytes);
    if (got > 0) ::lseek(fd, position + got, SEEK_SET);
    return got;
}

off_t SeekHandle(int fd, off_t offset, int whence) {
    auto file = ImageFileOf(fd);
    if (!file || whence != SEEK_END) return ::lseek(fd, offset, whence);
    // The end is the file's, not the image's.
    const off_t end = static_cast<off_t>(file->size);
    if (offset < 0 && -offset > end) {
        errno = EINVAL;
        return -1;
    }
    return ::lseek(fd, end + offset, SEEK_SET);
}

bool StatHandle(int fd, struct stat* st) {
    if (auto file = ImageFileOf(fd)) {
        *st = file->facts;
        return true;
    }
    return ::fstat(fd, st) == 0;
}

void HandleDuplicated(int fd, int copy) {
    auto file = ImageFileOf(fd);
    if (!file) return Forget(copy);
    ImageFiles& f = Files();
    std::lock_guard lock(f.mutex);
    f.byFd[copy] = std::move(file);
}

int CloseHandle(int fd) {
    Forget(fd);
    return ::close(fd);
}

}  // namespace winhost::drive
