// The desktop that shows the machine: headless (driven by a script) or a real window.
// The message loop calls Wait when the thread has nothing to do; the desktop turns what
// happens outside (scripted events, real keys and mouse) into input for the queues.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace winhost {

class Desktop {
  public:
    virtual ~Desktop() = default;
    // Waits until `deadlineMs` on the machine's clock or until input arrives, whichever is
    // first; returns true when input (or a quit) arrived. A deadline of UINT64_MAX waits
    // for input only. Headless with a script: jumps virtual time to the next event.
    virtual bool Wait(uint64_t deadlineMs) = 0;
    // Delivers input that has come due without waiting (called on every clock step).
    virtual void Poll() = 0;
    // The screen changed; a window desktop shows the framebuffer again.
    virtual void Present() = 0;
    virtual bool IsHeadless() const = 0;
};

// The process's desktop, chosen from WINHOST_DESKTOP on first use.
Desktop& CurrentDesktop();
void SetDesktop(std::unique_ptr<Desktop> desktop);

// Makes the real window desktop (gdi area); null when no display can be opened, or only a
// video driver that shows nothing (offscreen, dummy), or a screen it cannot draw on.
std::unique_ptr<Desktop> MakeWindowDesktop();
// Why the last MakeWindowDesktop gave null, in words for standard error.
const std::string& WindowDesktopFailure();

// On the real clock, lets the desktop wait until the clock shows the next millisecond or
// input arrives (a program that polls in a loop then does not spin a core); on the virtual
// clock, returns at once.
void WaitForNextMillisecond();

// The exit status of a start that wanted a window and could not open one.
constexpr int kNoWindowExitStatus = 95;

// Makes a desktop that shows the screen in an X window of another program's (the screen-saver
// daemon's, or a settings dialog's preview), scaled to it, or with `windowId` 0 in a small
// window of its own. It takes no input: the window's owner decides when the show ends.
// SIGTERM and SIGINT close the program's windows, so that it ends as when closed. Null when
// the window cannot be reached.
std::unique_ptr<Desktop> MakeForeignWindowDesktop(unsigned long windowId);
// The size of an X window and the root window's id; false when the display cannot be asked.
bool ForeignWindowSize(unsigned long windowId, int* width, int* height);
bool RootWindowId(unsigned long* windowId);

// Makes the headless desktop (user area).
std::unique_ptr<Desktop> MakeHeadlessDesktop();

}  // namespace winhost
