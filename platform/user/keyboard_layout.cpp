/*
 * Turns virtual keys into scan codes and characters, and characters back into keys. CharOf and
 * KeyOfChar read the same table, one by key and the other by character, so a change to an entry
 * shows in both directions. Letters follow from arithmetic on their codes and are not in the
 * table, and neither are the number pad's digits, which CharOf works out by range. Nothing is
 * remembered between calls: the key state comes in from the caller.
 */
#include "user/keyboard_layout.h"

#include <cstring>

namespace winhost::user {
namespace {

// The US layout: the character a key makes with Shift up and down.
struct KeyChar {
    unsigned vk;
    char plain;
    char shifted;
};
// The order counts for KeyOfChar, which takes the first entry that matches. Keys that ignore Shift
// repeat their character in both columns.
constexpr KeyChar kLayout[] = {
    {'0', '0', ')'},           {'1', '1', '!'},          {'2', '2', '@'},
    {'3', '3', '#'},           {'4', '4', '$'},          {'5', '5', '%'},
    {'6', '6', '^'},           {'7', '7', '&'},          {'8', '8', '*'},
    {'9', '9', '('},           {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},     {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, 27, 27},
    {VK_TAB, '\t', '\t'},      {VK_BACK, 8, 8},          {VK_MULTIPLY, '*', '*'},
    {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};

}  // namespace

unsigned ScanCode(unsigned vk) {
    static const char* row1 = "1234567890";
    // '1' is at index 0 and gives 0x02, '9' is at index 8 and gives 0x0A; '0' follows them as
    // 0x0B.
    if (vk >= '0' && vk <= '9')
        return vk == '0'
                   ? 0x0B
                   : 0x02 + static_cast<unsigned>(std::strchr(row1, static_cast<int>(vk)) - row1);
    // Indexed by vk - 'A', so the entries must stay in alphabetical order, whatever the order of
    // the keys on the board.
    static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= 'A' && vk <= 'Z') return letters[vk - 'A'];
    // The codes run on without a gap only to F10 (0x3B + 9 = 0x44); F11 and F12 have their own
    // cases below.
    if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
    switch (vk) {
        case VK_ESCAPE:
            return 0x01;
        case VK_OEM_MINUS:
            return 0x0C;
        case VK_OEM_PLUS:
            return 0x0D;
        case VK_BACK:
            return 0x0E;
        case VK_TAB:
            return 0x0F;
        case VK_OEM_4:
            return 0x1A;
        case VK_OEM_6:
            return 0x1B;
        case VK_RETURN:
            return 0x1C;
        // The key without a side gets the left key's code, as for Shift and Alt below.
        case VK_CONTROL:
        case VK_LCONTROL:
            return 0x1D;
        case VK_RCONTROL:
            return 0x11D;
        case VK_OEM_1:
            return 0x27;
        case VK_OEM_7:
            return 0x28;
        case VK_OEM_3:
            return 0x29;
        case VK_SHIFT:
        case VK_LSHIFT:
            return 0x2A;
        case VK_OEM_5:
            return 0x2B;
        case VK_OEM_COMMA:
            return 0x33;
        case VK_OEM_PERIOD:
            return 0x34;
        case VK_OEM_2:
            return 0x35;
        case VK_RSHIFT:
            return 0x36;
        case VK_MULTIPLY:
            return 0x37;
        case VK_MENU:
        case VK_LMENU:
            return 0x38;
        case VK_RMENU:
            return 0x138;
        case VK_SPACE:
            return 0x39;
        case VK_CAPITAL:
            return 0x3A;
        case VK_NUMLOCK:
            return 0x145;
        case VK_SCROLL:
            return 0x46;
        case VK_NUMPAD7:
            return 0x47;
        case VK_NUMPAD8:
            return 0x48;
        case VK_NUMPAD9:
            return 0x49;
        case VK_SUBTRACT:
            return 0x4A;
        case VK_NUMPAD4:
            return 0x4B;
        case VK_NUMPAD5:
            return 0x4C;
        case VK_NUMPAD6:
            return 0x4D;
        case VK_ADD:
            return 0x4E;
        case VK_NUMPAD1:
            return 0x4F;
        case VK_NUMPAD2:
            return 0x50;
        case VK_NUMPAD3:
            return 0x51;
        case VK_NUMPAD0:
            return 0x52;
        case VK_DECIMAL:
            return 0x53;
        case VK_F11:
            return 0x57;
        case VK_F12:
            return 0x58;
        // The navigation keys share their low byte with number pad keys and differ in bit 8: Home
        // is 0x147, number pad 7 is 0x47.
        case VK_HOME:
            return 0x147;
        case VK_UP:
            return 0x148;
        case VK_PRIOR:
            return 0x149;
        case VK_LEFT:
            return 0x14B;
        case VK_RIGHT:
            return 0x14D;
        case VK_END:
            return 0x14F;
        case VK_DOWN:
            return 0x150;
        case VK_NEXT:
            return 0x151;
        case VK_INSERT:
            return 0x152;
        case VK_DELETE:
            return 0x153;
        case VK_DIVIDE:
            return 0x135;
        default:
            return 0;
    }
}

// `keys` must hold 256 entries. The order of the tests sets what wins: letters first, then number
// pad digits, then Ctrl, then the table.
int CharOf(unsigned vk, const BYTE* keys) {
    bool shift = KeyIsDown(keys, VK_SHIFT);
    bool ctrl = KeyIsDown(keys, VK_CONTROL);
    // Bit 0 is the toggle, so this asks whether Caps Lock is on, not whether its key is held down.
    bool caps = (keys[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl wins over Shift and Caps Lock: Ctrl+C gives 3 in either case.
        if (ctrl) return static_cast<int>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so with both the letter is lower case.
        bool upper = shift != caps;
        return upper ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
    // With Ctrl held the table is never reached: a key not named here, such as Ctrl+2, makes no
    // character.
    if (ctrl) {
        switch (vk) {
            case VK_OEM_4:
                return 27;
            case VK_OEM_5:
                return 28;
            case VK_OEM_6:
                return 29;
            case VK_RETURN:
                return '\n';
            case VK_BACK:
                return 127;
            case VK_ESCAPE:
                return 27;
            case VK_SPACE:
                return ' ';
            default:
                return 0;
        }
    }
    // Caps Lock plays no part here; it changes letters only.
    for (const KeyChar& k : kLayout)
        if (k.vk == vk) return static_cast<unsigned char>(shift ? k.shifted : k.plain);
    return 0;
}

// On failure `*shift` is false and `*vk` is left as it was. The answer supposes Caps Lock is off:
// with it on, CharOf would turn the key for 'a' into 'A'.
bool KeyOfChar(unsigned char c, unsigned* vk, bool* shift) {
    *shift = false;
    if (c >= 'a' && c <= 'z') {
        *vk = c - 'a' + 'A';
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *vk = c;
        *shift = true;
        return true;
    }
    // The number pad's keys type what the main keys type; the main keys are taken.
    for (const KeyChar& k : kLayout) {
        // So '*' comes back as the 8 key with Shift, and '+' as VK_OEM_PLUS with Shift.
        if (k.vk >= VK_MULTIPLY && k.vk <= VK_DIVIDE) continue;
        // The plain column is tested first, so Space, Enter and Tab are reported without Shift.
        if (static_cast<unsigned char>(k.plain) == c) {
            *vk = k.vk;
            return true;
        }
        if (static_cast<unsigned char>(k.shifted) == c) {
            *vk = k.vk;
            *shift = true;
            return true;
        }
    }
    return false;
}

}  // namespace winhost::user
