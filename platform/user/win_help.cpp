// WinHelp. On a desktop a person sees, winhost's help service shows the topic of the help
// file in its own window (see help_window.cpp). On the headless desktop the machine has no
// help viewer, so every request fails, unless the script starts one for the next request
// ("when help start"). Every request is a transcript line.
#include <win/help.h>
#include <winhost/desktop.h>
#include <winhost/help_text.h>
#include <winhost/machine.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include <cstdio>
#include <string>

namespace {

bool viewerRunning = false;
winhost::ResetHook forgetViewer([] { viewerRunning = false; });

const char* CommandName(UINT command) {
    switch (command) {
        case HELP_CONTEXT:
            return "context";
        case HELP_QUIT:
            return "quit";
        case HELP_INDEX:
            return "index";
        case HELP_HELPONHELP:
            return "helponhelp";
        case HELP_SETINDEX:
            return "setindex";
        case HELP_CONTEXTPOPUP:
            return "contextpopup";
        case HELP_FORCEFILE:
            return "forcefile";
        case HELP_KEY:
            return "key";
        case HELP_COMMAND:
            return "command";
        case HELP_PARTIALKEY:
            return "partialkey";
        default:
            return nullptr;
    }
}

// What the help window does for a request: a context shows its topic; quitting closes the
// file's window; the index, the contents and key searches show the first topic.
BOOL ShownHelp(const std::string& file, UINT command, ULONG_PTR data) {
    switch (command) {
        case HELP_QUIT:
            return winhost::CloseHelpTopic(file) ? TRUE : FALSE;
        case HELP_SETINDEX:
            return TRUE;
        case HELP_CONTEXT:
        case HELP_CONTEXTPOPUP:
            return winhost::ShowHelpTopic(file, static_cast<uint32_t>(data)) ? TRUE : FALSE;
        default:
            return winhost::ShowHelpTopic(file, 0) ? TRUE : FALSE;
    }
}

}  // namespace

extern "C" BOOL WINAPI WinHelp(HWND, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    std::string file = helpFile ? helpFile : "";
    BOOL result = FALSE;
    if (!winhost::CurrentDesktop().IsHeadless()) {
        result = ShownHelp(file, command, data);
    } else if (command == HELP_QUIT) {
        // Closing a viewer that runs succeeds; with none there is nothing to close.
        result = viewerRunning ? TRUE : FALSE;
        viewerRunning = false;
    } else if (winhost::TakeAnswer(winhost::ScriptAnswer::Kind::Help, "")) {
        viewerRunning = true;
        result = TRUE;
    }
    std::string line = "help ";
    if (const char* name = CommandName(command)) {
        line += name;
    } else {
        char number[24];
        std::snprintf(number, sizeof number, "0x%04x", command);
        line += number;
    }
    line += " file=" + winhost::Quote(file);
    if (command == HELP_CONTEXT || command == HELP_CONTEXTPOPUP || command == HELP_SETINDEX)
        line += " context=" + std::to_string(static_cast<unsigned long>(data));
    else if ((command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND) && data)
        line += " key=" + winhost::Quote(reinterpret_cast<const char*>(data));
    line += " result=" + std::to_string(result);
    winhost::TranscriptLine(line);
    return result;
}
