// Input from outside the program (a script or a real window) entering the machine. The
// user area turns each call into the messages Windows would make, in the queue of the
// focused (keys) or pointed-at (mouse) window, and records it for the queue-status query.
#pragma once

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

void InjectKey(unsigned virtualKey, bool down);  // the shift/ctrl/alt state follows VK_SHIFT etc.
void InjectChar(unsigned char character);        // a WM_CHAR without key messages
void InjectMouseMove(int x, int y);              // screen coordinates, clamped to the screen
void InjectButton(int button, bool down, int x, int y);  // 0 left, 1 right, 2 middle
// The user closes every window of the program that can be closed now (visible, enabled)
// and has not been closed so already (script "quit", a display gone); returns how many.
int InjectCloseAll();

// Types a text as the keyboard would: for each character its key presses (with Shift
// where needed) so that TranslateMessage makes its WM_CHAR; characters no key makes
// arrive as a bare WM_CHAR.
void InjectText(const char* text);

// What the window desktop shows of the pointer: false when the program set no cursor
// (SetCursor(NULL)) or hid it with ShowCursor.
bool CursorVisible();

}  // namespace winhost

#pragma GCC visibility pop
