// Whether another process holds a file the way Windows would refuse a copy from it or its
// deletion: locked, or open for writing.
#pragma once

#include <win/kernel.h>

namespace winhost {

enum class Intent {
    Read,    // copying from it: refused while another process writes or write-locks it
    Delete,  // deleting it: refused while another process locks it in any way or writes it
};

// NO_ERROR, or the Windows error the intent meets for the open file `fd`:
// ERROR_SHARING_VIOLATION for a lock on the whole file or a writer,
// ERROR_LOCK_VIOLATION for a lock on a range of it.
DWORD HeldByAnotherProcess(int fd, Intent intent);

}  // namespace winhost
