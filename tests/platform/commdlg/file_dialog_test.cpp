// GetSaveFileName and GetOpenFileName answered by the script over drive C: the flags'
// checks, the default extension, the overwrite question, the buffers and the error codes.
#include <win/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <deque>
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
    bool IsHeadless() const override { return false; }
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
