// The headless desktop: no window; the script's timed input enters the machine when
// virtual time reaches it, and a program that waits with nothing left to wait for ends.
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>
#include <winhost/machine.h>
#include <winhost/program.h>
#include <winhost/process_end.h>
#include <winhost/screen.h>
#include <winhost/started_programs.h>
#include <winhost/transcript.h>

#include <win/user.h>

#include "desktop/script_answers.h"
#include "desktop/script_player.h"

namespace winhost {
namespace {

// After the script's last event the program may go on (its timers still tick), but not
// for ever: a run that no script line can end any more is stopped after this much more
// virtual time.
constexpr uint64_t kRunAfterScriptMs = 10 * 60 * 1000;

// Real milliseconds slept at each jump of virtual time while a started program runs.
constexpr int kRealPaceMs = 10;

bool quitDelivered = false;
uint64_t outsideTime = 0;  // virtual time spent while started programs ran
bool delivering = false;

[[noreturn]] void NothingLeft(const char* why) {
    std::fprintf(stderr, "winhost: the program waits for a message, but %s\n", why);
    EndProcessNow(kExitNothingLeft);
}

void PressKey(const ScriptEvent& e) {
    if (e.shift) InjectKey(VK_SHIFT, true);
    if (e.ctrl) InjectKey(VK_CONTROL, true);
    if (e.alt) InjectKey(VK_MENU, true);
    InjectKey(e.virtualKey, true);
    InjectKey(e.virtualKey, false);
    if (e.alt) InjectKey(VK_MENU, false);
    if (e.ctrl) InjectKey(VK_CONTROL, false);
    if (e.shift) InjectKey(VK_SHIFT, false);
}

void Snapshot(const std::string& name) {
    const char* folder = std::getenv("WINHOST_SNAPSHOT");
    std::filesystem::path file =
        std::filesystem::path(folder && *folder ? folder : ".") / (name + ".png");
    if (!WriteScreenPng(file)) TranscriptLine("snapshot " + Quote(name) + " failed");
}

void Deliver(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::Mouse:
            InjectMouseMove(e.x, e.y);
            break;
        case ScriptEvent::Kind::Key:
            PressKey(e);
            break;
        case ScriptEvent::Kind::Type:
            InjectText(e.text.c_str());
            break;
        case ScriptEvent::Kind::Click:
            InjectButton(e.button, true, e.x, e.y);
            InjectButton(e.button, false, e.x, e.y);
            break;
        case ScriptEvent::Kind::Snapshot:
            Snapshot(e.text);
            break;
        case ScriptEvent::Kind::Quit:
            quitDelivered = true;
            InjectCloseAll();
            break;
    }
}

class HeadlessDesktop : public Desktop {
  public:
    bool Wait(uint64_t deadlineMs) override {
        DeliverDueScriptEvents(ClockNow());
        // Windows that could not be closed when the script said quit (a dialog had them
        // disabled) are closed once they can be.
        if (quitDelivered && InjectCloseAll() > 0) return true;
        if (!ClockIsVirtual()) {
            if (deadlineMs == UINT64_MAX)
                NothingLeft("it has no timer and nothing can give it input (no script)");
            ClockAdvanceTo(deadlineMs);
            return false;
        }
        uint64_t next = std::min(NextScriptEventTime(), deadlineMs);
        // A program started from this one runs in real time: while it runs, virtual time
        // waits for real time a little at each jump, so that a watch over it neither
        // spins nor runs out its virtual time before the program has done its work.
        bool outsideProgramRuns = !WaitForStartedPrograms(0);
        if (next == UINT64_MAX && !outsideProgramRuns)
            NothingLeft(HaveScript() ? "it has no timer and the script has nothing left"
                                     : "it has no timer and no script gives it input");
        if (outsideProgramRuns) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRealPaceMs));
            if (next == UINT64_MAX) return false;
            outsideTime += std::min<uint64_t>(next - std::min(next, ClockNow()), kRunAfterScriptMs);
        } else if (NextScriptEventTime() == UINT64_MAX && HaveScript() &&
                   next > LastScriptEventTime() + outsideTime + kRunAfterScriptMs) {
            NothingLeft("the script ended long ago and only timers are left");
        }
        ClockAdvanceTo(next);
        DeliverDueScriptEvents(ClockNow());
        return true;
    }

    void Poll() override { DeliverDueScriptEvents(ClockNow()); }
    void Present() override {}

    // No person sees this desktop: the script gives the input and every answer.
    bool PlayScript(Script& script) override {
        InstallScript(std::move(script));
        return true;
    }
    void AnswerDialog(HWND dialog, const std::string& name) override {
        AnswerDialogFromScript(dialog, name);
    }
    int AnswerMessageBox(const std::string& caption,
                         const std::vector<MessageBoxButton>& buttons) override {
        return AnswerMessageBoxFromScript(caption, buttons);
    }
    FileDialogAnswer AnswerFileDialog(bool save, const std::string& title) override {
        return AnswerFileDialogFromScript(save, title);
    }
    std::optional<bool> AnswerHelp(bool quit) override { return AnswerHelpFromScript(quit); }
    // A headless run (scripted, or with no display) makes no noise.
    bool PlaySound(const SoundSamples&, bool) override { return false; }
};

ResetHook forgetRun([] {
    quitDelivered = false;
    outsideTime = 0;
});

}  // namespace

void DeliverDueScriptEvents(uint64_t now) {
    if (delivering) return;
    delivering = true;
    while (const ScriptEvent* e = NextScriptEvent()) {
        if (e->at > now) break;
        ScriptEvent event = *e;
        ScriptEventDone();
        Deliver(event);
    }
    delivering = false;
}

std::unique_ptr<Desktop> MakeHeadlessDesktop() {
    return std::make_unique<HeadlessDesktop>();
}

}  // namespace winhost
