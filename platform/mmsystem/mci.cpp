// The MCI command interface, as far as the programs use it: opening the "waveaudio" device
// (to learn whether the machine can play sound) and closing it again.
#include <win/mmsystem.h>
#include <winhost/machine.h>

#include <cstring>
#include <map>
#include <string>

#include "kernel/ansi_case.h"
#include "mmsystem/system_ini.h"

namespace winhost::mmsystem {
namespace {

constexpr UINT kDeviceTypeWaveAudio = 522;  // MCI_DEVTYPE_WAVEFORM_AUDIO

struct OpenDevice {
    std::string element;
};

struct Devices {
    std::map<MCIDEVICEID, OpenDevice> open;
    // Numbers count up from 1, so closing a device does not free its number for the next one; a
    // reset starts again at 1.
    MCIDEVICEID next = 1;
};

Devices& TheDevices() {
    static Devices* devices = new Devices;  // outlives every static that resets the machine
    return *devices;
}
ResetHook forgetDevices([] { TheDevices() = Devices{}; });

bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (AnsiToLower(static_cast<unsigned char>(*a)) !=
            AnsiToLower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at whichever terminator comes first, so this holds only when both strings end
    // together: "wave" against "waveaudio" leaves 0 against 'a' and fails.
    return *a == *b;
}

// Settles first whether a wave device is meant, then whether the machine has one, and only then
// takes a number. A failed open therefore leaves the table and the caller's block unchanged.
MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMS* parameters) {
    if (!parameters) return MCIERR_NULL_PARAMETER_BLOCK;
    bool wave = false;
    // Tested before MCI_OPEN_TYPE because with this flag lpstrDeviceType carries a number, not a
    // pointer, and comparing it as text would read from a bogus address.
    if (flags & MCI_OPEN_TYPE_ID) {
        // Only the low word is the type: 0x0001020A gives 0x020A, which is 522.
        wave = LOWORD(reinterpret_cast<DWORD_PTR>(parameters->lpstrDeviceType)) ==
               kDeviceTypeWaveAudio;
    } else if (flags & MCI_OPEN_TYPE) {
        if (!parameters->lpstrDeviceType) return MCIERR_NULL_PARAMETER_BLOCK;
        wave = SameText(parameters->lpstrDeviceType, "waveaudio");
    } else if (flags & MCI_OPEN_ELEMENT) {
        // A file alone: the device is chosen by its extension.
        const char* name = parameters->lpstrElementName;
        if (!name) return MCIERR_NULL_PARAMETER_BLOCK;
        size_t length = std::strlen(name);
        // The length test keeps the pointer inside the string for names shorter than four
        // characters.
        wave = length >= 4 && SameText(name + length - 4, ".wav");
        if (!wave) return MCIERR_EXTENSION_NOT_FOUND;
    } else {
        return MCIERR_MISSING_PARAMETER;
    }
    if (!wave) return MCIERR_INVALID_DEVICE_NAME;
    if (!Config().waveDevice) return MCIERR_DEVICE_NOT_INSTALLED;
    OpenDevice device;
    // When the type was given, the element is optional and a null name leaves it empty. The file
    // itself is not looked for here.
    if ((flags & MCI_OPEN_ELEMENT) && parameters->lpstrElementName)
        device.element = parameters->lpstrElementName;
    Devices& devices = TheDevices();
    MCIDEVICEID id = devices.next++;
    devices.open[id] = device;
    parameters->wDeviceID = id;
    return 0;
}

}  // namespace
}  // namespace winhost::mmsystem

using namespace winhost::mmsystem;

extern "C" {

MCIERROR WINAPI mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags,
                               DWORD_PTR parameters) {
    EnsureSystemIniDrivers();
    Devices& devices = TheDevices();
    switch (message) {
        case MCI_OPEN:
            return Open(flags, reinterpret_cast<MCI_OPEN_PARMS*>(parameters));
        case MCI_CLOSE:
            // Closing everything succeeds even when nothing is open, unlike closing a single
            // number that is not in the table.
            if (device == MCI_ALL_DEVICE_ID) {
                devices.open.clear();
                return 0;
            }
            return devices.open.erase(device) ? 0 : MCIERR_INVALID_DEVICE_ID;
        default:
            // The number is checked first, so an unsupported command on a device that is not open
            // reports the bad number.
            if (!devices.open.count(device)) return MCIERR_INVALID_DEVICE_ID;
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

BOOL WINAPI mciGetErrorString(MCIERROR error, LPSTR text, UINT size) {
    static const std::map<MCIERROR, const char*> texts = {
        {0, "No error."},
        {MCIERR_INVALID_DEVICE_ID, "No device is open under this device number."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command."},
        {MCIERR_INVALID_DEVICE_NAME, "There is no device of this name or type."},
        {MCIERR_DEVICE_OPEN, "This device is already open."},
        {MCIERR_MISSING_PARAMETER, "The command needs a parameter that was not given."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out this command."},
        {MCIERR_FILE_NOT_FOUND, "The file cannot be found."},
        {MCIERR_EXTENSION_NOT_FOUND, "No device type belongs to this file extension."},
        {MCIERR_NULL_PARAMETER_BLOCK, "The parameter block is missing."},
        {MCIERR_DEVICE_NOT_INSTALLED, "This machine has no such device."},
    };
    // A size of zero must be turned away here, since size - 1 below would wrap to a huge count.
    if (!text || size == 0) return FALSE;
    auto found = texts.find(error);
    const char* message = found == texts.end() ? "Unknown error." : found->second;
    std::strncpy(text, message, size - 1);
    // strncpy adds no terminator when the message fills its count: with size 4 it copies "No "
    // from "No error." and this line ends it.
    text[size - 1] = 0;
    // An unknown code still gets a text, but the result is FALSE.
    return found != texts.end();
}

}  // extern "C"
