// GetOpenFileName and GetSaveFileName. The desktop answers for the person (the headless one
// from its script: a choice or a cancel), and the flags are checked as on a screen; or it
// leaves the choice to the person, and the dialog of the era is shown.
#include <win/commdlg.h>
#include <win/dialog.h>

#include <optional>

#include <winhost/desktop.h>
#include <winhost/transcript.h>

#include "file_choice.h"

namespace winhost::commdlg {
namespace {

bool SizeAccepted(DWORD size) {
    return size == OPENFILENAME_SIZE_VERSION_400 || size == sizeof(OPENFILENAMEA);
}

// The dialog of the era, shown to the person, who chooses or cancels.
BOOL Shown(OPENFILENAMEA& ofn, Kind kind, const char* word) {
    std::string chosen;
    if (!RunFileDialog(ofn, kind, &chosen)) {
        TranscriptLine(std::string(word) + " cancel");
        return FALSE;
    }
    TranscriptLine(std::string(word) + " choose " + Quote(chosen));
    return Deliver(ofn, chosen) ? TRUE : FALSE;
}

BOOL Run(LPOPENFILENAMEA ofn, Kind kind) {
    SetError(0);
    if (!ofn) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (!SizeAccepted(ofn->lStructSize)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetError(FNERR_INVALIDFILENAME);
        return FALSE;
    }
    const char* word = kind == Kind::Open ? "openfile" : "savefile";
    std::optional<std::string> folder;
    // A choice the desktop gives for the person is checked as the dialog checks a typed
    // name: a refused name is told in a message box and the next answer is taken.
    for (;;) {
        FileDialogAnswer answer =
            CurrentDesktop().AnswerFileDialog(kind == Kind::Save, Title(*ofn, kind));
        if (answer.kind == FileDialogAnswer::Kind::Shown) return Shown(*ofn, kind, word);
        if (answer.kind == FileDialogAnswer::Kind::Cancel) {
            TranscriptLine(std::string(word) + " cancel");
            SetError(0);
            return FALSE;
        }
        if (!folder) folder = StartFolder(*ofn);
        Outcome outcome = Check(*ofn, kind, *folder, answer.path, ofn->hwndOwner);
        if (outcome.what == Outcome::What::Accept) {
            TranscriptLine(std::string(word) + " choose " + Quote(outcome.path));
            return Deliver(*ofn, outcome.path) ? TRUE : FALSE;
        }
        if (outcome.what == Outcome::What::Refuse) {
            TranscriptLine(std::string(word) + " refuse " + Quote(answer.path));
            MessageBoxA(ofn->hwndOwner, outcome.message.c_str(), Title(*ofn, kind).c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
        }
        // Refused, or the user would not replace the file: the dialog stays open.
    }
}

}  // namespace
}  // namespace winhost::commdlg

extern "C" {

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return winhost::commdlg::Run(ofn, winhost::commdlg::Kind::Open);
}
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return winhost::commdlg::Run(ofn, winhost::commdlg::Kind::Save);
}
BOOL WINAPI GetOpenFileName(LPOPENFILENAME ofn) {
    return GetOpenFileNameA(ofn);
}
BOOL WINAPI GetSaveFileName(LPOPENFILENAME ofn) {
    return GetSaveFileNameA(ofn);
}

}  // extern "C"
