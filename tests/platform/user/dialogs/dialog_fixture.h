// What the dialog tests share: a fresh machine on the headless desktop, scripts written as
// text, and a dialog procedure that records what the dialog manager tells it.
#pragma once

#include <win/windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winhost/module_registry.h>
#include <winhost/script.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>
#include <winhost/transcript.h>

namespace dialog_tests {

struct Command {
    int id;
    int code;
    HWND control;
};

struct Scroll {
    UINT message;
    int code;
    int position;
    HWND bar;
};

// What the recording procedure saw; reset by each fixture.
struct Record {
    std::vector<Command> commands;
    std::vector<Scroll> scrolls;
    bool initReturnsTrue = true;
    int focusInInit = 0;  // a control to focus in WM_INITDIALOG (then it returns FALSE)
};

inline Record& Seen() {
    static Record record;
    return record;
}

// Records WM_COMMAND and WM_VSCROLL; checks plain radio buttons and plain check boxes on a
// click, as programs do; ends on OK and Cancel with their ids.
inline INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (Seen().focusInInit) {
                SetFocus(GetDlgItem(dialog, Seen().focusInInit));
                return FALSE;
            }
            return Seen().initReturnsTrue;
        case WM_COMMAND: {
            int id = LOWORD(wParam), code = HIWORD(wParam);
            Seen().commands.push_back({id, code, reinterpret_cast<HWND>(lParam)});
            if (code == BN_CLICKED && id >= 121 && id <= 123)
                CheckRadioButton(dialog, 121, 123, id);
            if (code == BN_CLICKED && id == 112)
                CheckDlgButton(dialog, 112, !IsDlgButtonChecked(dialog, 112));
            if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
            return TRUE;
        }
        case WM_VSCROLL:
            Seen().scrolls.push_back({message, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)),
                                      reinterpret_cast<HWND>(lParam)});
            return TRUE;
        default:
            return FALSE;
    }
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { Seen() = Record{}; }

    // Installs a script given as text (the clock becomes virtual).
    void UseScript(const std::string& text) {
        std::string message;
        auto script = winhost::ParseScript(text, "test.script", &message);
        ASSERT_TRUE(script) << message;
        winhost::testing::UseScript(std::move(*script));
    }

    HINSTANCE Instance() const { return winhost::ProgramInstance(); }

    // Dialog 100 made modeless and shown, with the recording procedure.
    HWND OpenEveryControl() {
        HWND dialog =
            CreateDialogParamA(Instance(), MAKEINTRESOURCE(100), nullptr, RecordingProc, 0);
        EXPECT_NE(dialog, nullptr);
        if (dialog) ShowWindow(dialog, SW_SHOWNORMAL);
        return dialog;
    }

    bool SawCommand(int id, int code) const {
        for (const auto& command : Seen().commands)
            if (command.id == id && command.code == code) return true;
        return false;
    }

    winhost::testing::TestMachine machine_;
};

}  // namespace dialog_tests
