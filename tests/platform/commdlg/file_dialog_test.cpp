// GetSaveFileName and GetOpenFileName answered by the script over drive C: the flags'
// checks, the default extension, the overwrite question, the buffers and the error codes.
#include <win/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <deque>
#include <functional>
#include <memory>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>
#include <winhost/script.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>
#include <winhost/transcript.h>

namespace {

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine_.WriteFile("drive_c/DOCS/LETTER.ULM", "a letter");
        machine_.WriteFile("drive_c/DOCS/NOTES.TXT", "notes");
    }

    void UseScript(const std::string& text) {
        std::string message;
        auto script = winhost::ParseScript(text, "test.script", &message);
        ASSERT_TRUE(script) << message;
        winhost::testing::UseScript(std::move(*script));
    }

    // The settings ULMSAVE gives its Save As dialog.
    OPENFILENAMEA SaveAs(DWORD flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST) {
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = 76;
        ofn.lpstrFilter = filter_;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.lpstrInitialDir = "C:\\DOCS";
        ofn.Flags = flags;
        ofn.lpstrDefExt = "ulm";
        return ofn;
    }

    bool Logged(const std::string& line) const {
        return winhost::TranscriptText().find(line) != std::string::npos;
    }

    winhost::testing::TestMachine machine_;
    char filter_[32] = "Ulmar Files\0";
    char file_[260] = "";
    char title_[260] = "";
};

TEST_F(FileDialogTest, ChosenPathFillsTheBuffers) {
    struct Case {
        const char* answer;
        const char* path;
        WORD offset, extension;
        const char* title;
        bool extensionDiffers;
    } cases[] = {
        {"C:\\DOCS\\NEW", "C:\\DOCS\\NEW.ulm", 8, 12, "NEW.ulm", false},    // default extension
        {"report.txt", "C:\\DOCS\\report.txt", 8, 15, "report.txt", true},  // in the start folder
        {"c:\\docs\\..\\top.ulm", "C:\\top.ulm", 3, 7, "top.ulm", false},
        {"\\ROOT.ULM", "C:\\ROOT.ULM", 3, 8, "ROOT.ULM", false},
    };
    for (const auto& c : cases) {
        UseScript(std::string("when savefile choose \"") + c.answer + "\"\n");
        OPENFILENAMEA ofn = SaveAs();
        ASSERT_TRUE(GetSaveFileNameA(&ofn)) << c.answer;
        EXPECT_STREQ(file_, c.path);
        EXPECT_EQ(ofn.nFileOffset, c.offset) << c.answer;
        EXPECT_EQ(ofn.nFileExtension, c.extension) << c.answer;
        EXPECT_STREQ(title_, c.title);
        EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDiffers) << c.answer;
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_TRUE(Logged(std::string("savefile choose ") + winhost::Quote(c.path)));
    }
}

TEST_F(FileDialogTest, CancelReturnsFalseWithoutAnError) {
    UseScript("when savefile cancel\n");
    OPENFILENAMEA ofn = SaveAs();
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file_, "");
    EXPECT_TRUE(Logged("savefile cancel"));
}

TEST_F(FileDialogTest, MissingFolderIsRefusedUnderPathMustExist) {
    UseScript(
        "when savefile choose \"C:\\NOPE\\A.ULM\"\n"
        "when messagebox \"Save As\" press ok\n"
        "when savefile choose \"C:\\DOCS\\B.ULM\"\n");
    OPENFILENAMEA ofn = SaveAs();
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\B.ULM");
    EXPECT_TRUE(Logged("savefile refuse \"C:\\NOPE\\A.ULM\""));
    EXPECT_TRUE(Logged("messagebox caption=\"Save As\""));

    // Without the flag the name is the program's business.
    UseScript("when savefile choose \"C:\\NOPE\\A.ULM\"\n");
    ofn = SaveAs(OFN_HIDEREADONLY);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\NOPE\\A.ULM");
}

TEST_F(FileDialogTest, OverwritePromptAsksBeforeAnExistingFile) {
    UseScript(
        "when savefile choose \"C:\\DOCS\\LETTER.ULM\"\n"
        "when messagebox \"Save As\" press no\n"
        "when savefile choose \"C:\\DOCS\\LETTER\"\n"  // the same file, by its default extension
        "when messagebox \"Save As\" press yes\n");
    OPENFILENAMEA ofn = SaveAs();
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\LETTER.ulm");
    EXPECT_TRUE(
        Logged("messagebox caption=\"Save As\" text=\"C:\\DOCS\\LETTER.ULM already "
               "exists.\\nReplace existing file?\" style=0x00000034 answer=no"))
        << winhost::TranscriptText();
    EXPECT_TRUE(Logged("answer=yes"));

    // Without the flag, no question.
    UseScript("when savefile choose \"C:\\DOCS\\LETTER.ULM\"\n");
    ofn = SaveAs(OFN_HIDEREADONLY);
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileUnderFileMustExist) {
    UseScript(
        "when openfile choose \"C:\\DOCS\\GONE.TXT\"\n"
        "when messagebox Open press ok\n"
        "when openfile choose \"C:\\DOCS\\NOTES.TXT\"\n");
    OPENFILENAMEA ofn = SaveAs(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ofn.lpstrDefExt = nullptr;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\NOTES.TXT");
    EXPECT_TRUE(Logged("openfile refuse \"C:\\DOCS\\GONE.TXT\""));
    EXPECT_TRUE(Logged("openfile choose \"C:\\DOCS\\NOTES.TXT\""));
}

TEST_F(FileDialogTest, BufferTooSmallAndBadStructureSize) {
    UseScript("when savefile choose \"C:\\DOCS\\LONGNAME.ULM\"\n");
    OPENFILENAMEA ofn = SaveAs();
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, file_, sizeof needed);
    EXPECT_EQ(needed, std::strlen("C:\\DOCS\\LONGNAME.ULM") + 1);

    ofn = SaveAs();
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    UseScript("when savefile choose \"C:\\DOCS\\X.ULM\"\n");
    ofn = SaveAs();
    ofn.lStructSize = sizeof(OPENFILENAMEA);
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
}

// The window desktop's dialog, used from the keyboard: each time its loop waits, the next
// step is typed (characters, or a key when the step is one virtual key).
class TypingDesktop : public winhost::Desktop {
  public:
    explicit TypingDesktop(std::deque<std::string> steps) : steps_(std::move(steps)) {}
    bool Wait(uint64_t deadlineMs) override {
        if (deadlineMs != UINT64_MAX) winhost::ClockAdvanceTo(deadlineMs);
        if (steps_.empty()) {
            ADD_FAILURE() << "the dialog is still open and the test has nothing left to type";
            winhost::InjectKey(VK_ESCAPE, true);
            winhost::InjectKey(VK_ESCAPE, false);
            return true;
        }
        std::string step = steps_.front();
        steps_.pop_front();
        if (step.size() == 1 && static_cast<unsigned char>(step[0]) < 0x20) {
            winhost::InjectKey(static_cast<unsigned char>(step[0]), true);
            winhost::InjectKey(static_cast<unsigned char>(step[0]), false);
        } else {
            for (unsigned char c : step) winhost::InjectChar(c);
        }
        return true;
    }
    void Poll() override {}
    void Present() override {}
    size_t left() const { return steps_.size(); }

  private:
    std::deque<std::string> steps_;
};

const std::string kEnter(1, static_cast<char>(VK_RETURN));
const std::string kEscape(1, static_cast<char>(VK_ESCAPE));

TEST_F(FileDialogTest, WindowDialogTakesATypedName) {
    // The name typed replaces the selected pattern; Enter is OK. The existing file brings
    // the question, where Enter is Yes (its first button).
    auto desktop =
        std::make_unique<TypingDesktop>(std::deque<std::string>{"letter", kEnter, kEnter});
    TypingDesktop* typing = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    OPENFILENAMEA ofn = SaveAs();
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\letter.ulm");
    EXPECT_EQ(typing->left(), 0u);
    EXPECT_TRUE(Logged("savefile choose \"C:\\DOCS\\letter.ulm\""));
    EXPECT_TRUE(Logged("answer=yes"));

    winhost::SetDesktop(std::make_unique<TypingDesktop>(std::deque<std::string>{kEscape}));
    ofn = SaveAs();
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // A folder name typed is entered; a missing file is refused (OK closes the notice).
    winhost::SetDesktop(std::make_unique<TypingDesktop>(std::deque<std::string>{
        "C:\\", kEnter, "gone.txt", kEnter, kEnter, "docs\\notes.txt", kEnter}));
    ofn = SaveAs(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ofn.lpstrDefExt = nullptr;
    ofn.lpstrInitialDir = "C:\\DOCS";
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\docs\\notes.txt");
    EXPECT_TRUE(Logged("openfile choose \"C:\\docs\\notes.txt\""));
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
}

// The window desktop's dialog, used by the mouse alone: each time its loop waits, the next
// step presses the mouse at a screen place it finds on the open dialog (a list entry, a
// button), as a person points at what the screen shows.
class PointingDesktop : public winhost::Desktop {
  public:
    using Step = std::function<POINT(HWND dialog)>;
    PointingDesktop(std::deque<Step> steps, int clicksPerStep)
        : steps_(std::move(steps)), clicks_(clicksPerStep) {}
    bool Wait(uint64_t deadlineMs) override {
        if (deadlineMs != UINT64_MAX) winhost::ClockAdvanceTo(deadlineMs);
        winhost::ClockAdvanceTo(winhost::ClockNow() + 600);
        HWND dialog = GetActiveWindow();
        if (steps_.empty() || !dialog) {
            ADD_FAILURE() << "the dialog is still open and the test has nothing left to do";
            winhost::InjectKey(VK_ESCAPE, true);
            winhost::InjectKey(VK_ESCAPE, false);
            return true;
        }
        POINT at = steps_.front()(dialog);
        steps_.pop_front();
        for (int i = 0; i < clicks_; ++i) {
            winhost::InjectButton(0, true, at.x, at.y);
            winhost::InjectButton(0, false, at.x, at.y);
        }
        return true;
    }
    void Poll() override {}
    void Present() override {}
    size_t left() const { return steps_.size(); }

  private:
    std::deque<Step> steps_;
    int clicks_;
};

POINT Centre(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The screen place of the entry with this text in a list box.
POINT ListPlace(HWND list, const std::string& text) {
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_NE(index, LB_ERR) << text << " is not listed";
    RECT item{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &at);
    return at;
}

// An entry of one of the dialog's list boxes.
PointingDesktop::Step Entry(int listId, std::string text) {
    return [listId, text](HWND dialog) { return ListPlace(GetDlgItem(dialog, listId), text); };
}

PointingDesktop::Step Control(int id) {
    return [id](HWND dialog) { return Centre(GetDlgItem(dialog, id)); };
}

// An entry in a combo box's dropped-down list, the list found at the place it drops to.
PointingDesktop::Step DroppedEntry(int comboId, std::string text) {
    return [comboId, text](HWND dialog) {
        RECT dropped{};
        SendMessageA(GetDlgItem(dialog, comboId), CB_GETDROPPEDCONTROLRECT, 0,
                     reinterpret_cast<LPARAM>(&dropped));
        return ListPlace(WindowFromPoint(POINT{dropped.left + 3, dropped.bottom - 3}), text);
    };
}

constexpr int kFileList = 0x460, kFolderList = 0x461, kTypeCombo = 0x470, kDriveCombo = 0x471;

TEST_F(FileDialogTest, WindowDialogByTheMouseAlone) {
    // Steps 600 ms apart, so that only a step's own two clicks make a double-click.
    bool wasVirtual = winhost::ClockIsVirtual();
    winhost::ClockSetVirtual(true);
    machine_.WriteFile("drive_c/DOCS/OLD/MEMO.ULM", "a memo");
    // Double-clicks: into [old], back out through [..], into [old] again, then on a file,
    // which chooses it; the existing file's question is answered at its Yes button.
    auto desktop = std::make_unique<PointingDesktop>(
        std::deque<PointingDesktop::Step>{Entry(kFolderList, "[old]"), Entry(kFolderList, "[..]"),
                                          Entry(kFolderList, "[old]"), Entry(kFileList, "memo.ulm"),
                                          Control(IDYES)},
        2);
    PointingDesktop* pointing = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    OPENFILENAMEA ofn = SaveAs();
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\old\\memo.ulm");
    EXPECT_EQ(pointing->left(), 0u);

    // Single clicks: a file entry puts its name in the edit, OK takes it; Cancel cancels.
    desktop = std::make_unique<PointingDesktop>(
        std::deque<PointingDesktop::Step>{Entry(kFileList, "letter.ulm"), Control(IDOK),
                                          Control(IDYES)},
        1);
    pointing = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    ofn = SaveAs();
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\letter.ulm");
    EXPECT_EQ(pointing->left(), 0u);

    // The type combo dropped down and its second type chosen lists the text files; the
    // drive combo's drive is chosen again; a text file double-clicked is taken.
    std::memcpy(filter_, "Ulmar\0*.ulm\0Text\0*.txt\0", 24);
    desktop = std::make_unique<PointingDesktop>(
        std::deque<PointingDesktop::Step>{Control(kTypeCombo), DroppedEntry(kTypeCombo, "Text"),
                                          Control(kDriveCombo), DroppedEntry(kDriveCombo, "[-c-]"),
                                          Control(kTypeCombo), DroppedEntry(kTypeCombo, "Text"),
                                          Entry(kFileList, "notes.txt"), Control(IDOK),
                                          Control(IDYES)},
        1);
    pointing = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    ofn = SaveAs();
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file_, "C:\\DOCS\\notes.txt");
    EXPECT_EQ(pointing->left(), 0u);

    winhost::SetDesktop(
        std::make_unique<PointingDesktop>(std::deque<PointingDesktop::Step>{Control(IDCANCEL)}, 1));
    ofn = SaveAs();
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
    winhost::ClockSetVirtual(wasVirtual);
}

TEST(FileDialogDeathTest, UnansweredDialogEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            winhost::testing::TestMachine machine;
            std::string message;
            auto script = winhost::ParseScript("when openfile cancel\n", "test.script", &message);
            winhost::testing::UseScript(std::move(*script));
            char file[260] = "";
            OPENFILENAMEA ofn;
            std::memset(&ofn, 0, sizeof ofn);
            ofn.lStructSize = 76;
            ofn.lpstrFile = file;
            ofn.nMaxFile = sizeof file;
            GetSaveFileNameA(&ofn);
        },
        ::testing::ExitedWithCode(97), "savefile");
}

}  // namespace
