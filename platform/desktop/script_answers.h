// The headless desktop's answers, taken from the running script in the order written; a
// request the script does not answer ends the run (status 97) where a person would have
// to answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <win/windef.h>
#include <winhost/desktop.h>

namespace winhost {

// Acts the script's block for the dialog through its controls (dialog_answer.cpp). A
// modeless dialog without an answer is left for the script's timed input.
void AnswerDialogFromScript(HWND dialog, const std::string& name);
// The id of the button the script presses.
int AnswerMessageBoxFromScript(const std::string& caption,
                               const std::vector<MessageBoxButton>& buttons);
// The script's next choice (or cancel) for a file dialog.
FileDialogAnswer AnswerFileDialogFromScript(bool save, const std::string& title);
// The machine has no help viewer: a request succeeds only when the script starts one for it
// ("when help start"), and quitting succeeds while one runs.
bool AnswerHelpFromScript(bool quit);

}  // namespace winhost
