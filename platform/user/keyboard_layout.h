// The US keyboard layout as the input queue uses it: the scan code of a key, the
// character a key makes with a key state (TranslateMessage), and the key that types a
// character (typed text from outside).
#pragma once

#include <win/user.h>

namespace winhost::user {

// A key state (256 entries, as GetKeyboardState gives): bit 7 set while the key is down.
inline bool KeyIsDown(const BYTE* keys, unsigned vk) {
    return (keys[vk & 0xFF] & 0x80) != 0;
}

// The set 1 scan code of a key; extended keys carry bit 8. 0 for a key without one here.
unsigned ScanCode(unsigned vk);
// The character of a key with this key state, or 0.
int CharOf(unsigned vk, const BYTE* keys);
// The key (and whether Shift is held) that types `c`; false when no key of the layout
// types it.
bool KeyOfChar(unsigned char c, unsigned* vk, bool* shift);

}  // namespace winhost::user
