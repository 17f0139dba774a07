// The multimedia system: playing wave files and opening MCI devices.
#pragma once

#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// The values are single bits that are OR-ed together. SND_SYNC is zero, so it cannot be tested
// with &; a call is synchronous when the SND_ASYNC bit is clear.
#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010

typedef UINT MCIDEVICEID;
typedef DWORD MCIERROR;

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_STOP 0x0808

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_ALIAS 0x00000400L
#define MCI_OPEN_ELEMENT_ID 0x00000800L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L

// The cast turns -1 into the largest MCIDEVICEID, 0xFFFFFFFF with a 32-bit UINT, so it stays apart
// from small device numbers.
#define MCI_ALL_DEVICE_ID ((MCIDEVICEID)-1)

// MCI error codes are offsets from this base: MCIERR_FILE_NOT_FOUND is 256 + 19 = 275.
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_EXTENSION_NOT_FOUND (MCIERR_BASE + 25)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_DEVICE_TYPE_REQUIRED (MCIERR_BASE + 31)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)

// dwCallback comes first here and in MCI_OPEN_PARMS, so code that handles MCI_NOTIFY can read it
// through either type. Keep it first.
typedef struct tagMCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
} MCI_GENERIC_PARMS, *LPMCI_GENERIC_PARMS;

typedef struct tagMCI_OPEN_PARMS {
    DWORD_PTR dwCallback;
    // Filled in by a successful MCI_OPEN; the caller passes it as the device of later commands.
    MCIDEVICEID wDeviceID;
    LPCSTR lpstrDeviceType;
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
} MCI_OPEN_PARMS, *LPMCI_OPEN_PARMS;

extern "C" {

// Plays a wave file (a Windows path), or stops what plays when the name is null.
BOOL WINAPI sndPlaySound(LPCSTR soundName, UINT flags);
// The last argument carries the address of a parameter block cast to DWORD_PTR, which keeps all
// its bits on a 64-bit host. Zero means success; other results go to mciGetErrorString.
MCIERROR WINAPI mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags,
                               DWORD_PTR parameters);
BOOL WINAPI mciGetErrorString(MCIERROR error, LPSTR text, UINT size);
// The number of wave output devices: 1 when the machine has one, else 0.
UINT WINAPI waveOutGetNumDevs(void);

}  // extern "C"

#define mciSendCommandA mciSendCommand
#define mciGetErrorStringA mciGetErrorString

#pragma GCC visibility pop
