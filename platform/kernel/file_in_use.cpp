// How "held by another process" is learnt on the host:
//
//   what the other process does                      how it is seen
//   -----------------------------------------------  ----------------------------------------
//   POSIX record lock or open file description lock  fcntl(F_GETLK) over the whole file; the
//                                                    lock it reports tells a whole-file lock
//                                                    (sharing violation) from a range (lock
//                                                    violation)
//   flock() lock                                     a non-blocking flock() of our own that
//                                                    the held lock refuses
//   open for writing, no lock                        its descriptors in /proc/<pid>/fd whose
//                                                    file is this one and whose flags in
//                                                    /proc/<pid>/fdinfo allow writing
//
// Out of reach: processes this user may not look into (another user's, unless we are the
// administrator; other PID namespaces or containers), writers on other computers of a network
// file system (their locks are seen where the server passes them on), a writer that has
// closed the file between its writes, and writes through a shared memory mapping whose
// descriptor was closed.
#include "file_in_use.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winhost {
namespace {

DWORD RecordLock(int fd, Intent intent) {
    struct flock query = {};
    // A read conflicts only with write locks; a deletion with any lock.
    query.l_type = intent == Intent::Read ? F_RDLCK : F_WRLCK;
    query.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &query) != 0 || query.l_type == F_UNLCK) return NO_ERROR;
    return query.l_start == 0 && query.l_len == 0 ? ERROR_SHARING_VIOLATION : ERROR_LOCK_VIOLATION;
}

DWORD WholeFileLock(int fd, Intent intent) {
    int kind = intent == Intent::Read ? LOCK_SH : LOCK_EX;
    if (::flock(fd, kind | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return NO_ERROR;
    }
    return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : NO_ERROR;
}

// The access flags of descriptor `fd` of process `pid`, from its fdinfo; -1 when unknown.
int DescriptorFlags(const char* pid, const char* fd) {
    std::string path = std::string("/proc/") + pid + "/fdinfo/" + fd;
    std::FILE* info = std::fopen(path.c_str(), "re");
    if (!info) return -1;
    char line[128];
    int flags = -1;
    while (std::fgets(line, sizeof line, info))
        if (std::strncmp(line, "flags:", 6) == 0) {
            flags = static_cast<int>(std::strtol(line + 6, nullptr, 8));
            break;
        }
    std::fclose(info);
    return flags;
}

bool OpenForWritingElsewhere(const struct stat& file) {
    DIR* processes = ::opendir("/proc");
    if (!processes) return false;
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        struct dirent* process = ::readdir(processes);
        if (!process) break;
        const char* pid = process->d_name;
        if (pid[0] < '1' || pid[0] > '9' || self == pid) continue;
        std::string fds = std::string("/proc/") + pid + "/fd";
        DIR* list = ::opendir(fds.c_str());
        if (!list) continue;  // gone, or not ours to look into
        while (struct dirent* entry = ::readdir(list)) {
            if (entry->d_name[0] == '.') continue;
            struct stat target;
            std::string link = fds + "/" + entry->d_name;
            if (::stat(link.c_str(), &target) != 0 || target.st_dev != file.st_dev ||
                target.st_ino != file.st_ino)
                continue;
            int flags = DescriptorFlags(pid, entry->d_name);
            if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
                found = true;
                break;
            }
        }
        ::closedir(list);
    }
    ::closedir(processes);
    return found;
}

}  // namespace

DWORD HeldByAnotherProcess(int fd, Intent intent) {
    struct stat file;
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return NO_ERROR;
    if (DWORD held = RecordLock(fd, intent)) return held;
    if (DWORD held = WholeFileLock(fd, intent)) return held;
    return OpenForWritingElsewhere(file) ? ERROR_SHARING_VIOLATION : NO_ERROR;
}

}  // namespace winhost
