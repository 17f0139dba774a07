// WinHelp. On a desktop a person sees, winhost's help service shows the topic of the help
// file in its own window (see help_window.cpp). The headless desktop answers the request
// instead (it has no help viewer unless its script starts one). Every request is a
// transcript line.
#include <win/help.h>
#include <winhost/desktop.h>
#include <winhost/help_text.h>
#include <winhost/transcript.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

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
    std::optional<bool> answered = winhost::CurrentDesktop().AnswerHelp(command == HELP_QUIT);
    BOOL result = answered ? (*answered ? TRUE : FALSE) : ShownHelp(file, command, data);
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
