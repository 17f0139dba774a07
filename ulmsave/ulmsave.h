// ULMSAVE: resource ids of its string table. The ids of the error texts are the system
// error codes they describe, so the code from GetLastError picks its text directly.
#pragma once

#define IDS_UNKNOWN_ERROR 1        // ERROR_INVALID_FUNCTION: any code without a text of its own
#define IDS_TOO_MANY_OPEN_FILES 4  // ERROR_TOO_MANY_OPEN_FILES
#define IDS_ACCESS_DENIED 5        // ERROR_ACCESS_DENIED
#define IDS_SHARING_VIOLATION 32   // ERROR_SHARING_VIOLATION
#define IDS_DISK_FULL 112          // ERROR_DISK_FULL
#define IDS_CAPTION 113
#define IDS_ULMAR_FILES 114
#define IDS_RUNTIME_FILES 115
#define IDS_NOT_DELETED 116  // the document is saved, the driver's file is still there
