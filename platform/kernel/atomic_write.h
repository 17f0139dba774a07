// Replacing a file's whole content so that no reader and no crash ever sees a part of it,
// and no temporary file outlives its writer.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include <win/kernel.h>

namespace winhost {

// The file a write of `host` lands in: `host` itself, or the file its chain of symbolic
// links names, so that a link stays a link and the file it names gets the content.
std::filesystem::path WriteTarget(const std::filesystem::path& host);

struct ReplaceHow {
    mode_t mode = 0666;    // of the new file, unless it keeps the target's
    bool keepMode = true;  // an existing target keeps its mode
    // Every writer of the target holds a lock the caller holds now: the name the new file
    // takes for a moment before the rename can then be always the same, and one that a
    // writer killed in that moment left is removed by the next.
    bool writersExclusive = false;
};

// Writes a new file beside `target` and renames it over `target`. The new file has no name
// while `fill` writes it (O_TMPFILE); it gets one only once its content is complete and on
// disk, and that name is replaced by the rename a moment later. Where the file system has
// no unnamed files, a named temporary is used and removed on every failure. A temporary's
// name carries its writer's boot and process id, and the writer holds it locked: the next
// writer of `target` removes those a killed writer left. An existing
// target's owner is kept. `fill` writes through the descriptor and returns false with
// *error set on failure. The folder is flushed too, so that the rename itself survives a
// power loss. `written`, when given, receives the new file's status.
bool ReplaceFile(const std::filesystem::path& target, const ReplaceHow& how,
                 const std::function<bool(int fd, DWORD* error)>& fill, DWORD* error,
                 struct stat* written = nullptr);

// Writes all of `size` bytes to `fd`, retrying short writes.
bool WriteAll(int fd, const char* data, size_t size, DWORD* error);

}  // namespace winhost
