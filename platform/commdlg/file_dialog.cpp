// GetOpenFileName and GetSaveFileName. On the headless desktop the script chooses (or
// cancels); the flags are checked as on a screen, a refused name is told in a message box
// and the next answer is taken. On the window desktop the dialog of the era is shown.
#include <win/commdlg.h>
#include <win/dialog.h>

#include <winhost/desktop.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include "file_choice.h"

namespace winhost::commdlg {
namespace {

bool SizeAccepted(DWORD size) {
    return size == OPENFILENAME_SIZE_VERSION_400 || size == sizeof(OPENFILENAMEA);
}

bool Scripted(OPENFILENAMEA& ofn, Kind kind) {
    const char* word = kind == Kind::Open ? "openfile" : "savefile";
    auto answerKind =
        kind == Kind::Open ? ScriptAnswer::Kind::OpenFile : ScriptAnswer::Kind::SaveFile;
    std::string folder = StartFolder(ofn);
    for (;;) {
        ScriptAnswer* answer = TakeAnswer(answerKind, "");
        if (!answer) Unanswered(std::string(word) + " " + Quote(Title(ofn, kind)));
        if (!answer->path) {
            TranscriptLine(std::string(word) + " cancel");
            SetError(0);
            return false;
        }
        Outcome outcome = Check(ofn, kind, folder, *answer->path, ofn.hwndOwner);
        if (outcome.what == Outcome::What::Accept) {
            TranscriptLine(std::string(word) + " choose " + Quote(outcome.path));
            return Deliver(ofn, outcome.path);
        }
        if (outcome.what == Outcome::What::Refuse) {
            TranscriptLine(std::string(word) + " refuse " + Quote(*answer->path));
            MessageBoxA(ofn.hwndOwner, outcome.message.c_str(), Title(ofn, kind).c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
        }
        // Refused, or the user would not replace the file: the dialog stays open.
    }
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
    if (CurrentDesktop().IsHeadless()) return Scripted(*ofn, kind) ? TRUE : FALSE;
    std::string chosen;
    const char* word = kind == Kind::Open ? "openfile" : "savefile";
    if (!RunFileDialog(*ofn, kind, &chosen)) {
        TranscriptLine(std::string(word) + " cancel");
        return FALSE;
    }
    TranscriptLine(std::string(word) + " choose " + Quote(chosen));
    return Deliver(*ofn, chosen) ? TRUE : FALSE;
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
