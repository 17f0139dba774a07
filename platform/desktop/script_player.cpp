// The running script: its timed input, played by the headless desktop as virtual time
// reaches it, and its answers, each given once in the order written.
#include "desktop/script_player.h"

#include <algorithm>
#include <cstdio>

#include <winhost/clock.h>
#include <winhost/machine.h>
#include <winhost/process_end.h>

#include "desktop/current_desktop.h"
#include "kernel/ansi_case.h"

namespace winhost {
namespace {

// Keeps the one running script and hands out its two parts. InstallScript replaces the script and
// switches the clock to virtual time. Events are read in time order with NextScriptEvent, and the
// position moves only when ScriptEventDone is called. Answers are found by TakeAnswer through a
// used mark on each, apart from the event position, and a reset drops everything.
struct ScriptState {
    Script script;
    bool have = false;
    size_t nextEvent = 0;
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

ResetHook resetScript([] { State() = ScriptState{}; });

// Dialog names are matched as Windows matches resource names: without regard to case.
bool SameName(const std::string& a, const std::string& b) {
    // An empty name matches nothing, so a missing alternate name can't match by accident.
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiToUpper(static_cast<unsigned char>(a[i])) !=
            AnsiToUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Matches(const ScriptAnswer& answer, const std::string& target, const std::string& alternate) {
    switch (answer.kind) {
        case ScriptAnswer::Kind::Dialog:
            return SameName(answer.target, target) || SameName(answer.target, alternate);
        // Unlike dialog names, captions are compared with regard to case; "*" fits any caption.
        case ScriptAnswer::Kind::MessageBox:
            return answer.target == "*" || answer.target == target ||
                   (!alternate.empty() && answer.target == alternate);
        default:
            return true;
    }
}

}  // namespace

void InstallScript(Script script) {
    ScriptState& state = State();
    // Sorted here as well, because NextScriptEvent and LastScriptEventTime rely on the order
    // whoever built the script.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    state.script = std::move(script);
    state.have = true;
    state.nextEvent = 0;
    ClockSetVirtual(true);
    ConnectDesktopToClock();
}

bool HaveScript() {
    return State().have;
}

// Gives the first unused answer that fits and skips the others without using them up. With "*"
// written before "Save", a box captioned Save takes "*". The pointer leads into the stored script
// and holds only until that is replaced or reset.
ScriptAnswer* TakeAnswer(ScriptAnswer::Kind kind, const std::string& target,
                         const std::string& alternateTarget) {
    ScriptState& state = State();
    if (!state.have) return nullptr;
    for (ScriptAnswer& answer : state.script.answers) {
        if (answer.used || answer.kind != kind) continue;
        if (!Matches(answer, target, alternateTarget)) continue;
        answer.used = true;
        return &answer;
    }
    return nullptr;
}

void Unanswered(const std::string& what) {
    if (HaveScript())
        std::fprintf(stderr, "winhost: %s has no answer in the script\n", what.c_str());
    else
        std::fprintf(stderr,
                     "winhost: %s needs an answer, and nothing can give one here "
                     "(the headless desktop without a script)\n",
                     what.c_str());
    // Callers go on to use the answer they lack, so this must not return.
    EndProcessNow(97);
}

const ScriptEvent* NextScriptEvent() {
    ScriptState& state = State();
    if (!state.have || state.nextEvent >= state.script.events.size()) return nullptr;
    return &state.script.events[state.nextEvent];
}

// Call once after each event played; until then NextScriptEvent gives the same one.
void ScriptEventDone() {
    ++State().nextEvent;
}

uint64_t NextScriptEventTime() {
    const ScriptEvent* e = NextScriptEvent();
    // The largest value sorts after every real time, so a search for the earliest time passes over
    // it.
    return e ? e->at : UINT64_MAX;
}

uint64_t LastScriptEventTime() {
    ScriptState& state = State();
    return state.script.events.empty() ? 0 : state.script.events.back().at;
}

}  // namespace winhost
