// The script's answers to message boxes, file dialogs and help requests.
#include "desktop/script_answers.h"

#include <winhost/machine.h>
#include <winhost/transcript.h>

#include "desktop/script_player.h"

namespace winhost {
namespace {

// Answers each message box, file dialog or help start with the first unused script answer that
// fits, which TakeAnswer marks as used. A message box or file dialog without one ends the run
// through Unanswered, while a help start just fails. The flag here carries over between help
// calls: a start sets it, a quit clears it, and the hook puts it back to false.
bool viewerRunning = false;
ResetHook forgetViewer([] { viewerRunning = false; });

}  // namespace

int AnswerMessageBoxFromScript(const std::string& caption,
                               const std::vector<MessageBoxButton>& buttons) {
    ScriptAnswer* answer = TakeAnswer(ScriptAnswer::Kind::MessageBox, caption);
    if (!answer) Unanswered("messagebox " + Quote(caption));
    // Names are compared exactly; the parser stores the button in lower case.
    for (const MessageBoxButton& button : buttons)
        if (answer->button == button.name) return button.id;
    Unanswered("messagebox " + Quote(caption) + " (it has no " + answer->button + " button; line " +
               std::to_string(answer->line) + ")");
}

FileDialogAnswer AnswerFileDialogFromScript(bool save, const std::string& title) {
    ScriptAnswer* answer =
        TakeAnswer(save ? ScriptAnswer::Kind::SaveFile : ScriptAnswer::Kind::OpenFile, "");
    if (!answer) Unanswered(std::string(save ? "savefile" : "openfile") + " " + Quote(title));
    if (!answer->path) return {FileDialogAnswer::Kind::Cancel, ""};
    return {FileDialogAnswer::Kind::Choose, *answer->path};
}

bool AnswerHelpFromScript(bool quit) {
    if (quit) {
        // Closing a viewer that runs succeeds; with none there is nothing to close.
        bool closed = viewerRunning;
        viewerRunning = false;
        return closed;
    }
    if (!TakeAnswer(ScriptAnswer::Kind::Help, "")) return false;
    viewerRunning = true;
    return true;
}

}  // namespace winhost
