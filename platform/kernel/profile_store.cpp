// Profile files shared by every program of the machine, written behind.
//
// A write appends its change to a journal beside the file (".NAME.journal") with a single
// write() and returns; the file is rewritten from the parsed text, through an unnamed
// temporary file renamed over it, when the program next waits for input, on the flush form
// of WritePrivateProfileString, when the journal passes kJournalLimit, at exit, at a reset
// of the machine, and at the latest kWriteBehind after the first change it does not yet
// hold. Then the journal is removed. What each promise rests on:
//
//   promise                                   rests on
//   ----------------------------------------  ----------------------------------------------
//   a kill at any moment tears nothing        the file is only ever replaced by rename; a
//                                             journal record is one write() of a regular file,
//                                             which a killed process either made or did not
//   a write whose call returned survives a    the record is in the journal (page cache) before
//   kill                                      the call returns; every reader applies it. A
//                                             program with a message loop: once its loop turns,
//                                             at the latest kHoldTime after the write
//   a power loss loses at most the last       the write-behind rewrite, fsynced with its folder,
//   second                                    comes at most kWriteBehind after a change (a
//                                             thread of its own waits for it); a record cut
//                                             by the power loss fails its check and ends the
//                                             journal there
//   two writers of one file lose nothing      the read-modify-write holds an exclusive flock()
//                                             on the journal and re-reads under it; the lock
//                                             goes with the holder's last descriptor, so a
//                                             killed holder never blocks the next one
//   readers never see a torn file             the file is replaced by rename; the journal is
//                                             read under a shared lock, or, when a stopped
//                                             or hung process holds it, after kLockPatience
//                                             without it (a record is whole or fails its check)
//   a full disk loses no acknowledged write   a write returns true only once its whole record
//                                             is in the journal; a rewrite the disk refused
//                                             keeps the journal, which every reader applies
//
// A program with a message loop (one that has looked at its queue) holds its consecutive
// writes to one file in memory and appends them to the journal with one write() under one
// lock: when it next looks for input and finds none or waits, reads or writes another file,
// uses the flush form, starts another program, exits, or when kHoldBytes or kHoldTime
// passes (the flusher thread sees to the time). Its own reads see them at once. A kill
// loses at most the writes still held, never more, and tears nothing: the append is whole
// records, and a cut one fails its check. A program that never looks at its queue has no
// turn of a loop to commit at, so each of its writes is journalled before the call returns.
//
// A file deleted while writes to it wait in its journal takes them with it: the journal of a
// file that is not there is dropped, never applied to an empty text. A journal begun while
// its file did not exist yet says so in its head: it is the file, until a rewrite makes one.
//
// A file changed by another program is noticed by its status (device, inode, size,
// nanosecond modification and change times), not by reading it. The status is trusted only
// for a file last changed a safe margin before its bytes were read: a change within the
// same clock tick of the file system can leave every field as it was, so until then the
// bytes are read again and compared by hash.
#include "profile_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <winhost/machine.h>
#include <winhost/process_end.h>
#include <winhost/profiles.h>

#include "atomic_write.h"
#include <winhost/fnv_hash.h>
#include "host_errors.h"
#include "machine/regular_file.h"

namespace winhost {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kWriteBehind = std::chrono::seconds(1);
constexpr uint64_t kJournalLimit = 256 * 1024;
// Held writes wait at most as long as a journalled change waits for its rewrite, so a kill
// loses no more than a power loss would; and no more bytes than a journal takes before the
// file is rewritten.
constexpr size_t kHoldBytes = kJournalLimit;
constexpr auto kHoldTime = kWriteBehind;
constexpr int64_t kRacyMarginNs = 20'000'000;  // well past any file system's clock tick
constexpr size_t kRemembered = 8;
// How long a reader waits for a journal's lock before it reads without it, and a writer
// before it gives up: a holder that is stopped or hung must not stop every other program.
constexpr auto kReadPatience = std::chrono::seconds(2);
constexpr auto kWritePatience = std::chrono::seconds(10);

struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds
    mode_t mode = 0;
    bool operator==(const Stamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified == o.modified && changed == o.changed;
    }
};

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Stamp StampOf(const struct stat& info) {
    return Stamp{true,
                 info.st_dev,
                 info.st_ino,
                 info.st_size,
                 Nanoseconds(info.st_mtim),
                 Nanoseconds(info.st_ctim),
                 info.st_mode};
}

// The status of a path; a missing file is a stamp that does not exist.
bool StampPath(const std::filesystem::path& path, Stamp* stamp, DWORD* error) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        *stamp = StampOf(info);
        return true;
    }
    *stamp = Stamp{};
    if (errno == ENOENT) return true;
    *error = WindowsErrorFromErrno(errno);
    return false;
}

int64_t RealNow() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

uint64_t Hash(std::string_view bytes) {
    return Fnv1a<uint64_t>(bytes);
}

void CloseJournal(int* fd) {
    if (*fd < 0) return;
    ::close(*fd);
    *fd = -1;
}

struct Profile {
    std::filesystem::path target;   // the file itself (symbolic links followed)
    std::filesystem::path journal;  // beside it
    ProfileText text;               // the file with the journal applied
    Stamp file;                     // the file as `text` was made from it
    uint64_t fileHash = 0;
    int64_t readAt = 0;  // when the file's bytes were last read or written
    Stamp journalStamp;
    uint64_t journalTag = 0;
    uint64_t journalEnd = 0;  // bytes of the journal applied (0: none, not even the head)
    int fd = -1;              // the journal, open while this process uses it
    bool pending = false;     // journalled changes of this process not yet in the file
    SteadyClock::time_point due;
    std::string held;  // journal records of writes not yet journalled (`text` has them)
    std::filesystem::path heldHost;  // the name the first of them was written by
    SteadyClock::time_point heldDue;
    bool valid = false;
};

struct Store {
    std::mutex mutex;
    std::condition_variable wake;
    std::list<Profile> recent;  // most recent first
    bool flusherRunning = false;
    bool exitHooked = false;
    std::atomic<bool> anyPending{false};
    std::atomic<bool> anyHeld{false};
    std::atomic<bool> hasMessageLoop{false};
    std::atomic<uint64_t> journalAppends{0};
};

Store& TheStore() {
    static Store* store = new Store;
    return *store;
}

bool IsRacy(const Profile& p) {
    return p.file.exists && (p.file.modified + kRacyMarginNs >= p.readAt ||
                             p.file.changed + kRacyMarginNs >= p.readAt);
}

// Reads an open descriptor from `offset` on, to its end or `limit` bytes.
bool ReadFrom(int fd, off_t offset, std::string* out, DWORD* error, size_t limit = SIZE_MAX) {
    out->clear();
    char buffer[64 * 1024];
    while (out->size() < limit) {
        size_t want = std::min(sizeof buffer, limit - out->size());
        ssize_t got = ::pread(fd, buffer, want, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = ERROR_READ_FAULT;
            return false;
        }
        if (got == 0) return true;
        out->append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    return true;
}

// Takes the journal's lock, waiting at most the patience of a reader or a writer; EWOULDBLOCK
// when it is still held then.
int LockWithin(int fd, bool exclusive) {
    const auto until = SteadyClock::now() + (exclusive ? kWritePatience : kReadPatience);
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || SteadyClock::now() >= until) return -1;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
}

// Opens the journal and locks it (shared or exclusive). The journal may be removed by a
// rewrite while this waits for the lock: then the lock is on a file no one else will look
// at, and the journal is opened afresh. Returns -1 when there is no journal and `create` is
// false (errno ENOENT), or on failure.
int LockJournal(Profile& p, bool exclusive, bool create, mode_t mode, DWORD* error) {
    for (;;) {
        int fd = p.fd;
        if (fd < 0) {
            int flags =
                (exclusive ? O_RDWR | O_APPEND : O_RDONLY) | (create ? O_CREAT : 0) | O_CLOEXEC;
            fd = OpenRegularFile(p.journal.c_str(), flags, mode);
            if (fd < 0) {
                if (errno != ENOENT || create) *error = WindowsErrorFromErrno(errno);
                return -1;
            }
        }
        int result = LockWithin(fd, exclusive);
        bool unlockedRead = false;
        if (result != 0 && errno == EWOULDBLOCK && !exclusive) {
            unlockedRead = true;  // read as it stands: the records tell what is whole
            result = 0;
        }
        struct stat held, named;
        bool same = result == 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
                    ::stat(p.journal.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                    held.st_ino == named.st_ino;
        // A descriptor opened read-only cannot append: an exclusive lock wants one that can.
        bool usable = same && (!exclusive || (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR);
        if (usable) {
            p.fd = fd;
            return fd;
        }
        if (result == 0 && !unlockedRead) ::flock(fd, LOCK_UN);
        if (fd == p.fd) {
            CloseJournal(&p.fd);
        } else {
            ::close(fd);
        }
        if (result != 0) {
            *error = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : WindowsErrorFromErrno(errno);
            return -1;
        }
        if (!create && !same) {
            // Gone while we waited: look again whether there is one now.
            struct stat now;
            if (::stat(p.journal.c_str(), &now) != 0) return -1;
        }
    }
}

void Unlock(int fd) {
    if (fd >= 0) ::flock(fd, LOCK_UN);
}

// Brings p.text up to what the file and its journal hold. `locked` is a journal descriptor
// this process holds locked, or -1.
bool Sync(Profile& p, int locked, DWORD* error) {
    for (int attempt = 0;; ++attempt) {
        Stamp file, journal;
        if (!StampPath(p.target, &file, error) || !StampPath(p.journal, &journal, error))
            return false;
        bool fileKnown = p.valid && file == p.file && !IsRacy(p);
        if (fileKnown && journal == p.journalStamp) return true;
        // The text holds this process's held writes on top: start again from the file, and
        // put them back on top of what is there now.
        if (!p.held.empty()) p.valid = false;

        int fd = locked;
        if (fd < 0 && journal.exists) {
            fd = LockJournal(p, false, false, 0, error);
            if (fd < 0 && *error != NO_ERROR) return false;
            if (fd < 0 && attempt < 8) continue;  // removed meanwhile: look again
        }
        if (fd >= 0) {
            // Under the lock nothing changes: look again at what is there now.
            struct stat held;
            if (!StampPath(p.target, &file, error) || ::fstat(fd, &held) != 0) {
                if (fd != locked) Unlock(fd);
                return false;
            }
            journal = StampOf(held);
            fileKnown = p.valid && file == p.file && !IsRacy(p);
        } else {
            journal = Stamp{};
        }

        std::string head;
        if (fd >= 0 && !ReadFrom(fd, 0, &head, error, kJournalHeadSize)) {
            if (fd != locked) Unlock(fd);
            return false;
        }
        uint64_t tag = 0;
        // A journal begun over a file that is gone now belongs to a file that was deleted: its
        // writes went with it. One begun for a file not made yet is all there is of it.
        bool newFile = false;
        bool hasHead = ReadJournalHead(head, &tag, &newFile) && (file.exists || newFile);
        // The journal read so far goes on in the same journal: only what follows is new.
        bool sameJournal = hasHead && p.journalEnd >= kJournalHeadSize && tag == p.journalTag &&
                           static_cast<uint64_t>(journal.size) >= p.journalEnd;

        bool keepText = fileKnown;
        if (!fileKnown) {
            std::string bytes;
            Stamp read;
            int64_t readAt = RealNow();
            if (file.exists) {
                int in = OpenRegularFile(p.target.c_str(), O_RDONLY);
                if (in < 0 && errno == ENOENT && attempt < 8) {
                    if (fd != locked) Unlock(fd);
                    continue;  // replaced meanwhile: look again
                }
                struct stat info;
                bool ok = in >= 0 && ::fstat(in, &info) == 0 && S_ISREG(info.st_mode);
                if (in < 0) *error = WindowsErrorFromErrno(errno);
                if (ok) read = StampOf(info);
                if (ok) ok = ReadFrom(in, 0, &bytes, error);
                if (in >= 0) ::close(in);
                if (!ok) {
                    if (fd != locked) Unlock(fd);
                    if (*error == NO_ERROR) *error = ERROR_ACCESS_DENIED;
                    return false;
                }
            }
            uint64_t hash = Hash(bytes);
            keepText = p.valid && read == p.file && hash == p.fileHash;
            if (!keepText) p.text = ProfileText(std::move(bytes));
            p.file = read;
            p.fileHash = hash;
            p.readAt = readAt;
        }
        if (!keepText || !sameJournal) {
            if (keepText && p.journalEnd > 0) {
                // The file is as it was but the journal is another: start from the file.
                std::string bytes;
                int in = OpenRegularFile(p.target.c_str(), O_RDONLY);
                if (in >= 0) {
                    ReadFrom(in, 0, &bytes, error);
                    ::close(in);
                }
                p.text = ProfileText(std::move(bytes));
            }
            p.journalEnd = 0;
        }
        if (hasHead) {
            uint64_t from = p.journalEnd < kJournalHeadSize ? kJournalHeadSize : p.journalEnd;
            std::string records;
            if (!ReadFrom(fd, static_cast<off_t>(from), &records, error)) {
                if (fd != locked) Unlock(fd);
                p.valid = false;
                return false;
            }
            p.journalEnd = from + ApplyJournalRecords(records, &p.text);
            p.journalTag = tag;
        } else {
            p.journalEnd = 0;
            p.journalTag = 0;
        }
        p.journalStamp = journal;
        if (!p.held.empty()) ApplyJournalRecords(p.held, &p.text);
        p.valid = true;
        if (fd >= 0 && fd != locked) Unlock(fd);
        if (fd < 0 && attempt < 8) {
            // Read without a lock because there was no journal: one that appeared meanwhile
            // may hold changes older than the bytes read, so read again under its lock.
            Stamp now;
            if (StampPath(p.journal, &now, error) && now.exists) continue;
        }
        return true;
    }
}

// Settings (the saver's password among them) are the owner's alone: a new file is made
// 0600, and a file that exists keeps its mode only where that is narrower.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0600 & ~mask);
    }();
    return mode;
}

mode_t ModeFor(const Stamp& file) {
    return file.exists ? (file.mode & 0600) : NewFileMode();
}

// Rewrites the file from p.text and removes the journal. The journal must be locked
// exclusively through p.fd.
bool Rewrite(Profile& p, DWORD* error) {
    const std::string& text = p.text.text();
    struct stat written;
    int64_t writtenAt = RealNow();
    bool ok = ReplaceFile(
        p.target, ReplaceHow{ModeFor(p.file), false, true},
        [&](int fd, DWORD* e) { return WriteAll(fd, text.data(), text.size(), e); }, error,
        &written);
    if (!ok) return false;
    p.file = written.st_ino ? StampOf(written) : Stamp{};
    p.fileHash = Hash(text);
    p.readAt = writtenAt;
    ::unlink(p.journal.c_str());
    Unlock(p.fd);
    CloseJournal(&p.fd);
    p.journalStamp = Stamp{};
    p.journalEnd = 0;
    p.journalTag = 0;
    p.pending = false;
    p.valid = written.st_ino != 0;
    return true;
}

void StartFlusher(Store& store);
void FlushAtExit();

// Notes that `p` holds journalled changes of this process: the flusher rewrites the file
// within kWriteBehind, the exit at the latest.
void HookExit(Store& store) {
    if (store.exitHooked) return;
    store.exitHooked = true;
    std::atexit(FlushAtExit);
    AtProcessEnd(FlushAtExit);  // ExitProcess runs no exit handlers
}

void MarkPending(Store& store, Profile& p) {
    if (p.pending) return;
    p.pending = true;
    p.due = SteadyClock::now() + kWriteBehind;
    store.anyPending = true;
    StartFlusher(store);
    HookExit(store);
    store.wake.notify_all();
}

void NoteHeld(Store& store) {
    bool any = false;
    for (const Profile& q : store.recent) any = any || !q.held.empty();
    store.anyHeld = any;
}

// Appends the writes `p` holds to its journal: one write() under one lock. On failure they
// stay held (and read) and are tried again at the next commit.
bool CommitHeld(Store& store, Profile& p, DWORD* error) {
    if (p.held.empty()) return true;
    Stamp file;
    if (!StampPath(p.target, &file, error)) return false;
    int fd = LockJournal(p, true, true, ModeFor(file), error);
    if (fd < 0) return false;
    auto fail = [&](DWORD code) {
        *error = code;
        p.valid = false;
        Unlock(fd);
        return false;
    };
    if (!Sync(p, fd, error)) return fail(*error);
    if (!p.file.exists) {
        // Held only over a file that existed: deleted since, it takes them with it, as it
        // takes what waits in its journal.
        p.held.clear();
        p.valid = false;
        NoteHeld(store);
        Unlock(fd);
        return true;
    }
    std::string record;
    uint64_t tag = p.journalTag;
    if (p.journalEnd < kJournalHeadSize) {
        static thread_local std::mt19937_64 random{std::random_device{}()};
        do tag = random();
        while (tag == 0);
        record = JournalHead(tag, false);
    }
    if (static_cast<uint64_t>(p.journalStamp.size) != p.journalEnd &&
        ::ftruncate(fd, static_cast<off_t>(p.journalEnd)) != 0)
        return fail(WindowsErrorFromErrno(errno));
    record += p.held;
    ssize_t put;
    while ((put = ::write(fd, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (put != static_cast<ssize_t>(record.size())) {
        DWORD writeError = put < 0 ? WindowsErrorFromErrno(errno) : ERROR_DISK_FULL;
        (void)!::ftruncate(fd, static_cast<off_t>(p.journalEnd));
        return fail(writeError);
    }
    store.journalAppends.fetch_add(1, std::memory_order_relaxed);
    p.journalEnd += record.size();
    p.journalTag = tag;
    p.held.clear();
    NoteHeld(store);
    struct stat held;
    if (::fstat(fd, &held) == 0) p.journalStamp = StampOf(held);
    MarkPending(store, p);
    if (p.journalEnd >= kJournalLimit) {
        DWORD ignored = NO_ERROR;  // journalled; a failed rewrite is tried later
        if (!Rewrite(p, &ignored)) Unlock(fd);
        return true;
    }
    Unlock(fd);
    return true;
}

// Commits what every profile but `except` holds.
void CommitOthers(Store& store, const Profile* except) {
    if (!store.anyHeld.load(std::memory_order_relaxed)) return;
    for (Profile& q : store.recent) {
        DWORD ignored = NO_ERROR;  // kept held on failure
        if (&q != except && !q.held.empty()) CommitHeld(store, q, &ignored);
    }
}

bool FlushLocked(Profile& p, DWORD* error) {
    if (!CommitHeld(TheStore(), p, error)) return false;
    struct stat journal;
    if (!p.pending && ::stat(p.journal.c_str(), &journal) != 0) return true;  // nothing held
    int fd = LockJournal(p, true, false, 0, error);
    if (fd < 0) {
        if (*error != NO_ERROR) return false;  // its journal keeps it: tried again later
        p.pending = false;                     // already rewritten by another process
        return true;
    }
    bool ok = Sync(p, fd, error);
    struct stat held;
    if (ok &&
        ((::fstat(fd, &held) == 0 && held.st_size == 0) || (!p.file.exists && p.journalEnd == 0))) {
        ::unlink(p.journal.c_str());
        Unlock(fd);
        CloseJournal(&p.fd);
        p.journalStamp = Stamp{};
        p.pending = false;
        return true;
    }
    if (ok) ok = Rewrite(p, error);
    if (!ok) {
        Unlock(p.fd);
        p.valid = false;
    }
    return ok;
}

Profile& Find(Store& store, const std::filesystem::path& target) {
    for (auto it = store.recent.begin(); it != store.recent.end(); ++it) {
        if (it->target != target) continue;
        store.recent.splice(store.recent.begin(), store.recent, it);
        return store.recent.front();
    }
    if (store.recent.size() >= kRemembered) {
        Profile& last = store.recent.back();
        DWORD ignored = NO_ERROR;
        if (last.pending || !last.held.empty()) FlushLocked(last, &ignored);  // kept otherwise
        CloseJournal(&last.fd);
        store.recent.pop_back();
    }
    Profile fresh;
    fresh.target = target;
    fresh.journal = target.parent_path() / ("." + target.filename().string() + ".journal");
    store.recent.push_front(std::move(fresh));
    return store.recent.front();
}

void FlushAll(Store& store, bool dueOnly) {
    auto now = SteadyClock::now();
    bool left = false;
    for (Profile& p : store.recent) {
        if (!p.held.empty() && (!dueOnly || p.heldDue <= now)) {
            DWORD error = NO_ERROR;
            if (!CommitHeld(store, p, &error)) p.heldDue = now + kWriteBehind;
        }
        if (!p.pending) continue;
        if (dueOnly && p.due > now) {
            left = true;
            continue;
        }
        DWORD error = NO_ERROR;
        if (!FlushLocked(p, &error) && p.pending) {
            p.due = now + kWriteBehind;  // the disk refused: the journal keeps it; try again
            left = true;
        }
    }
    store.anyPending = left;
    NoteHeld(store);
}

void FlusherLoop() {
    Store& store = TheStore();
    std::unique_lock lock(store.mutex);
    for (;;) {
        if (!store.flusherRunning) return;  // a forked child's copy
        SteadyClock::time_point due = SteadyClock::time_point::max();
        for (const Profile& p : store.recent) {
            if (p.pending && p.due < due) due = p.due;
            if (!p.held.empty() && p.heldDue < due) due = p.heldDue;
        }
        if (due == SteadyClock::time_point::max()) {
            store.wake.wait(lock);
        } else if (store.wake.wait_until(lock, due) == std::cv_status::timeout) {
            FlushAll(store, true);
            NoteHeld(store);
        }
    }
}

void StartFlusher(Store& store) {
    if (store.flusherRunning) return;
    store.flusherRunning = true;
    std::thread(FlusherLoop).detach();
}

void FlushAtExit() {
    FlushProfiles();
}

// A forked child has no flusher thread and must not share the parent's journal
// descriptors: flock() locks belong to the open file, so a shared one would not exclude.
void BeforeFork() {
    TheStore().mutex.lock();
}
void AfterForkParent() {
    TheStore().mutex.unlock();
}
void AfterForkChild() {
    Store& store = TheStore();
    // The parent rewrites what it journalled; the child's own writes start its own flusher.
    for (Profile& p : store.recent) {
        CloseJournal(&p.fd);
        p.pending = false;
        if (!p.held.empty()) p.valid = false;
        p.held.clear();
    }
    store.anyPending = false;
    store.anyHeld = false;
    store.hasMessageLoop = false;  // the child's own looks turn holding on
    store.flusherRunning = false;
    store.mutex.unlock();
}

struct ForkHooks {
    ForkHooks() { pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild); }
} forkHooks;

ResetHook flushAndForget([] {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    FlushAll(store, false);
    for (Profile& p : store.recent) CloseJournal(&p.fd);
    store.recent.clear();
    store.anyPending = false;
    store.anyHeld = false;
    store.hasMessageLoop = false;  // a new run
});

}  // namespace

bool ReadProfile(const std::filesystem::path& host,
                 const std::function<void(const ProfileText&)>& use, DWORD* error) {
    std::filesystem::path target = WriteTarget(host);
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Profile& p = Find(store, target);
    CommitOthers(store, &p);
    if (!Sync(p, -1, error)) {
        p.valid = false;
        return false;
    }
    use(p.text);
    return true;
}

bool WriteProfile(const std::filesystem::path& host, const JournalEntry& change, DWORD* error) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // The writes of one hold go where its first one went, the name's links followed then.
    Profile* holding = nullptr;
    if (store.anyHeld.load(std::memory_order_relaxed))
        for (Profile& q : store.recent)
            if (!q.held.empty() && q.heldHost == host) holding = &q;
    Profile& p = holding ? *holding : Find(store, WriteTarget(host));
    CommitOthers(store, &p);
    auto hold = [&] {
        if (p.valid) ApplyJournalEntry(change, &p.text);
        // Kept even when this process's text already reads so: another one may change the
        // key before the commit, and a write acknowledged must come after it.
        AppendJournalRecord(change, &p.held);
        if (p.held.size() >= kHoldBytes || SteadyClock::now() >= p.heldDue) {
            DWORD ignored = NO_ERROR;  // kept held on failure, tried again at the next commit
            CommitHeld(store, p, &ignored);
        }
        return true;
    };
    if (!p.held.empty()) return hold();  // the checks below were made for the first of them

    Stamp file;
    if (!StampPath(p.target, &file, error)) return false;
    if (file.exists && !S_ISREG(file.mode)) {
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    // A read-only file (the DOS attribute: no owner write bit) is not changed.
    if (file.exists && !(file.mode & S_IWUSR)) {
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (file.exists && store.hasMessageLoop.load(std::memory_order_relaxed)) {
        p.heldDue = SteadyClock::now() + kHoldTime;
        p.heldHost = host;
        store.anyHeld = true;
        StartFlusher(store);
        HookExit(store);
        store.wake.notify_all();
        return hold();
    }
    mode_t mode = ModeFor(file);
    int fd = LockJournal(p, true, true, mode, error);
    if (fd < 0) return false;
    auto fail = [&](DWORD code) {
        *error = code;
        p.valid = false;
        if (p.journalEnd == 0) {
            // Refused before a record was kept: the journal this call made goes again.
            ::unlink(p.journal.c_str());
            Unlock(fd);
            CloseJournal(&p.fd);
            p.journalStamp = Stamp{};
            return false;
        }
        Unlock(fd);
        return false;
    };
    if (!Sync(p, fd, error)) return fail(*error);

    std::string record;
    uint64_t tag = p.journalTag;
    if (p.journalEnd < kJournalHeadSize) {
        static thread_local std::mt19937_64 random{std::random_device{}()};
        do tag = random();
        while (tag == 0);
        record = JournalHead(tag, !p.file.exists);
    }
    // What a power loss cut off the end is dropped before anything follows it.
    if (static_cast<uint64_t>(p.journalStamp.size) != p.journalEnd &&
        ::ftruncate(fd, static_cast<off_t>(p.journalEnd)) != 0)
        return fail(WindowsErrorFromErrno(errno));

    if (!ApplyJournalEntry(change, &p.text)) {
        if (p.journalEnd == 0) {
            // Nothing to keep: the journal this call made goes again.
            ::unlink(p.journal.c_str());
            Unlock(fd);
            CloseJournal(&p.fd);
            p.journalStamp = Stamp{};
            return true;
        }
        Unlock(fd);
        return true;
    }
    AppendJournalRecord(change, &record);
    DWORD writeError = NO_ERROR;
    ssize_t put;
    while ((put = ::write(fd, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (put != static_cast<ssize_t>(record.size())) {
        // Not (wholly) journalled: the change is not made. A part written is cut off again.
        writeError = put < 0 ? WindowsErrorFromErrno(errno) : ERROR_DISK_FULL;
        (void)!::ftruncate(fd, static_cast<off_t>(p.journalEnd));
        return fail(writeError);
    }
    p.journalEnd += record.size();
    p.journalTag = tag;
    struct stat held;
    if (::fstat(fd, &held) == 0) p.journalStamp = StampOf(held);

    store.journalAppends.fetch_add(1, std::memory_order_relaxed);
    MarkPending(store, p);
    // A file that does not exist yet is made at once: other names of it (another case, the
    // 8.3 alias) find it only once it is there.
    if (p.journalEnd >= kJournalLimit || !p.file.exists) {
        DWORD ignored = NO_ERROR;  // the change is journalled; a failed rewrite is tried later
        if (!Rewrite(p, &ignored)) Unlock(fd);
        return true;
    }
    Unlock(fd);
    return true;
}

bool FlushProfile(const std::filesystem::path& host, DWORD* error) {
    std::filesystem::path target = WriteTarget(host);
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Profile& p = Find(store, target);
    return FlushLocked(p, error);
}

void FoldProfileJournal(const std::filesystem::path& host) {
    std::filesystem::path target = WriteTarget(host);
    Store& store = TheStore();
    if (store.anyHeld.load(std::memory_order_relaxed)) {
        std::lock_guard lock(store.mutex);
        CommitOthers(store, nullptr);
    }
    // Held writes are journalled now: no journal beside the file, nothing to fold.
    struct stat journal;
    std::filesystem::path journalPath =
        target.parent_path() / ("." + target.filename().string() + ".journal");
    if (::stat(journalPath.c_str(), &journal) != 0) return;
    DWORD ignored = NO_ERROR;  // a file that cannot be rewritten is read as it stands
    FlushProfile(target, &ignored);
}

void FlushProfiles() {
    Store& store = TheStore();
    if (!store.anyPending.load(std::memory_order_relaxed) &&
        !store.anyHeld.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(store.mutex);
    FlushAll(store, false);
}

void CommitHeldProfiles() {
    Store& store = TheStore();
    if (!store.anyHeld.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(store.mutex);
    CommitOthers(store, nullptr);
}

void NoteMessageLoop() {
    Store& store = TheStore();
    if (!store.hasMessageLoop.load(std::memory_order_relaxed))
        store.hasMessageLoop.store(true, std::memory_order_relaxed);
}

uint64_t JournalAppendCount() {
    return TheStore().journalAppends.load(std::memory_order_relaxed);
}

namespace {

// A test that reads or edits a profile from outside sees what the program wrote.
FlushHook flushProfiles(FlushProfiles);

}  // namespace

}  // namespace winhost
