/*
 * Keeps a timestamped log of the run in memory and, when WINHOST_LOG names a path, copies each
 * entry there as well. TranscriptLine feeds both from one shared state, which the reset hook
 * empties. Quote only formats text for callers to put in a line.
 */
#include <winhost/transcript.h>

#include <cstdio>
#include <cstdlib>

#include <winhost/clock.h>
#include <winhost/machine.h>

namespace winhost {
namespace {

struct TranscriptState {
    std::string text;
    std::FILE* file = nullptr;
    bool opened = false;
};

TranscriptState& State() {
    static TranscriptState state;
    return state;
}

ResetHook resetTranscript([] {
    TranscriptState& state = State();
    state.text.clear();
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
    state.opened = false;
});

}  // namespace

void TranscriptLine(std::string_view line) {
    TranscriptState& state = State();
    std::string entry = std::to_string(ClockNow());
    entry += ' ';
    entry += line;
    entry += '\n';
    state.text += entry;
    if (!state.opened) {
        // Set before the open, so the environment is read once per reset and a failed fopen is not
        // retried.
        state.opened = true;
        if (const char* path = std::getenv("WINHOST_LOG"); path && *path)
            state.file = std::fopen(path, "w");
    }
    if (state.file) {
        std::fwrite(entry.data(), 1, entry.size(), state.file);
        std::fflush(state.file);
    }
}

std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    // A backslash stands for itself unless a quote, another backslash or the closing
    // quote follows it, so Windows paths read as they are.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted += '\\';
        if (c == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'))
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

const std::string& TranscriptText() {
    return State().text;
}

}  // namespace winhost
