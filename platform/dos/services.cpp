// winhost's answers to the DOS core: drives, folders and the CD-ROM extensions from the
// machine, conventional memory from the kernel's GlobalDosAlloc, file times and the streams'
// reads from the host's descriptors.
// The directory search's folders are in find.cpp, the free space in disk_space.cpp.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/paths.h>

#include "doscore/services.h"
#include "dos/dos_time.h"
#include "drive/drive_map.h"
#include "drive/file_handles.h"
#include "kernel/dos_memory.h"
#include "kernel/open_files.h"
#include "machine/look_pace.h"

namespace winhost::dos {
namespace {

// A new machine (each test's) starts without the last one's searches and transfer area.
ResetHook forgetSearches(ForgetSearches);
ResetHook forgetTransferArea(ForgetTransferArea);

}  // namespace

namespace services {

int CurrentDrive() {
    return winhost::CurrentDrive();
}

bool SelectDrive(int drive) {
    return SetCurrentDrive(drive);
}

int LastDrive() {
    return Config().lastDrive - 'A' + 1;
}

int DrivesPresent() {
    return static_cast<int>(Config().drives.size());
}

bool ChangeFolder(const std::string& path) {
    return winhost::ChangeFolder(path);
}

std::optional<std::string> CurrentFolder(int drive) {
    if (!kernel::FindDrive(drive)) return std::nullopt;
    return winhost::CurrentFolder(drive).substr(1);  // without the root backslash
}

bool FileStamp(int handle, uint16_t* date, uint16_t* time) {
    struct stat st;
    if (!IsRegistered(handle) || !drive::StatHandle(handle, &st)) return false;
    DosDateTime(st.st_mtim.tv_sec, date, time);
    return true;
}

long ReadHandle(int handle, void* out, size_t bytes) {
    NoteWork();  // a stream's refill: the program's next look at the clock or queue does not wait
    ssize_t got;
    do {
        got = drive::ReadHandle(handle, out, bytes);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

long SeekHandle(int handle, long offset, int origin) {
    return static_cast<long>(drive::SeekHandle(handle, offset, origin));
}

bool HandleIsOpen(int handle) {
    return handle >= 0 && ::fcntl(handle, F_GETFD) >= 0;
}

void* SystemMemory(AddressSpace space, uint16_t segment, uint16_t offset, size_t bytes) {
    if (space == AddressSpace::Protected) return SelectorOffsetToPointer(segment, offset);
    size_t left = 0;
    void* memory = DosMemoryAt(segment, offset, &left);
    return memory && left >= bytes ? memory : nullptr;
}

CdromExtensions Cdrom() {
    const MachineConfig& machine = Config();
    return CdromExtensions{machine.cdromExtensions, machine.cdromVersion, machine.cdromDrives};
}

}  // namespace services
}  // namespace winhost::dos
