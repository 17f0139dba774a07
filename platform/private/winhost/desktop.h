// The desktop that shows the machine: headless (driven by a script) or a real window.
// The message loop calls Wait when the thread has nothing to do; the desktop turns what
// happens outside (scripted events, real keys and mouse) into input for the queues.
//
// The desktop is the one place where desktops differ, as a driver's table of entries: the
// API areas call these entries and never ask which desktop runs. The entries with a body
// are those of a desktop a person sees and answers; the headless desktop, which has no
// person, answers from its script instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <win/windef.h>
#include <winhost/script.h>

#pragma GCC visibility push(default)  // winhost/visibility.h

namespace winhost {

// A button of a message box: its id (IDOK...) and its name as an answer names it ("ok").
struct MessageBoxButton {
    int id;
    const char* name;
};

// An answer to a file dialog: shown to a person (who chooses in it), cancelled, or a path
// chosen for the person.
struct FileDialogAnswer {
    enum class Kind { Shown, Cancel, Choose };
    Kind kind = Kind::Shown;
    std::string path;  // Choose
};

// Sound samples to play: whole PCM frames, 8 bits unsigned or 16 bits signed little-endian.
struct SoundSamples {
    int channels = 1;
    int samplesPerSecond = 11025;
    int bitsPerSample = 8;
    const uint8_t* pcm = nullptr;
    size_t size = 0;
};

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

    // Takes the run's script to play (the clock becomes virtual); false when this desktop
    // plays none, as a person gives the input.
    virtual bool PlayScript(Script& script);
    // A dialog (`name`: its resource id as digits, or its name) has been created: the
    // desktop answers it through its controls, or leaves it to the person.
    virtual void AnswerDialog(HWND dialog, const std::string& name);
    // A message box: the id of the button the desktop presses, or 0 to show the box to
    // the person.
    virtual int AnswerMessageBox(const std::string& caption,
                                 const std::vector<MessageBoxButton>& buttons);
    // An open (or save) file dialog with this title: the next answer. Asked again after a
    // refused choice, as the dialog stays open.
    virtual FileDialogAnswer AnswerFileDialog(bool save, const std::string& title);
    // A help request (`quit`: HELP_QUIT): the result the desktop gives, or nullopt where the
    // help window shows the topic.
    virtual std::optional<bool> AnswerHelp(bool quit);
    // Plays a sound aloud (replacing what plays); false when it is not heard.
    virtual bool PlaySound(const SoundSamples& sound, bool loop);
    virtual void StopSound();
};

// The process's desktop, chosen from WINHOST_DESKTOP on first use.
Desktop& CurrentDesktop();
void SetDesktop(std::unique_ptr<Desktop> desktop);

// Makes the real window desktop; null when no display can be opened, or only a video
// driver that shows nothing (offscreen, dummy), or a screen it cannot draw on.
std::unique_ptr<Desktop> MakeWindowDesktop();
// Why the last MakeWindowDesktop gave null, in words for standard error.
const std::string& WindowDesktopFailure();

// On the real clock, lets the desktop wait until the clock shows the next millisecond or
// input arrives (a program that polls in a loop then does not spin a core); on the virtual
// clock, returns at once.
void WaitForNextMillisecond();

// How many times in this process a look waited for the next millisecond (the tests read it
// through winhost::testing::IdleWaits).
uint64_t IdleWaitCount();

// The exit status of a start that wanted a window and could not open one.
constexpr int kNoWindowExitStatus = 95;
// The exit status of a start with no display set (neither DISPLAY nor WAYLAND_DISPLAY) that
// did not ask for the headless desktop.
constexpr int kNoDisplayExitStatus = 94;

// Makes a desktop that shows the screen in an X window of another program's (the screen-saver
// daemon's, or a settings dialog's preview), scaled to it, or with `windowId` 0 in a small
// window of its own titled `title`. It takes no input: the window's owner decides when the show
// ends. SIGTERM and SIGINT close the program's windows, so that it ends as when closed. Null when
// the window cannot be reached.
std::unique_ptr<Desktop> MakeForeignWindowDesktop(unsigned long windowId, const std::string& title);
// The size of an X window; false when the display cannot be asked.
bool ForeignWindowSize(unsigned long windowId, int* width, int* height);

// Makes the headless desktop.
std::unique_ptr<Desktop> MakeHeadlessDesktop();

}  // namespace winhost

#pragma GCC visibility pop
