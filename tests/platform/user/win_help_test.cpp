// WinHelp: on the headless desktop no help viewer on the machine, unless the script starts
// one; on a desktop a person sees, winhost's help window with the file's topic.
#include <gtest/gtest.h>
#include <winhost/desktop.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include "../gdi/gdi_test_machine.h"

namespace {

bool HasLine(const std::string& text) {
    return winhost::TranscriptText().find(text) != std::string::npos;
}

TEST(WinHelp, FailsWithoutAViewer) {
    winhost::testing::TestMachine machine;
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_TRUE(HasLine(" help context file=\"control.hlp\" context=9000 result=0\n"));
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_QUIT, 0));
    EXPECT_TRUE(HasLine(" help quit file=\"control.hlp\" result=0\n"));
}

TEST(WinHelp, TheScriptStartsTheViewerForOneRequest) {
    winhost::testing::TestMachine machine;
    std::string message;
    auto script = winhost::ParseScript("when help start\n", "help.script", &message);
    ASSERT_TRUE(script) << message;
    winhost::InstallScript(*script);
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_TRUE(HasLine(" help context file=\"control.hlp\" context=9000 result=1\n"));
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_INDEX, 0));  // the answer is used up
    EXPECT_TRUE(HasLine(" help index file=\"control.hlp\" result=0\n"));
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_QUIT, 0));  // the started viewer closes
    EXPECT_TRUE(HasLine(" help quit file=\"control.hlp\" result=1\n"));
}

// A desktop a person would see; the test pumps the messages itself.
class SeenDesktop : public winhost::Desktop {
  public:
    bool Wait(uint64_t) override { return true; }
    void Poll() override {}
    void Present() override {}
};

std::string Title(HWND window) {
    char text[128] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(WinHelp, TheHelpWindowShowsTheTopicOfTheFile) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/WINDOWS/TEST.HLP",
                      "@topic 1 Contents\nAll of it.\n@topic 9000 Passwords\nType it twice.\n");
    winhost::SetDesktop(std::make_unique<SeenDesktop>());

    EXPECT_TRUE(WinHelp(nullptr, "test.hlp", HELP_CONTEXT, 9000));
    EXPECT_TRUE(HasLine(" help context file=\"test.hlp\" context=9000 result=1\n"));
    HWND help = FindWindowA("WinhostHelp", nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(Title(help), "Passwords");
    EXPECT_EQ(GetWindowLongA(help, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);  // over a saver

    // Another request for the file reuses its window; an unknown context shows the contents.
    EXPECT_TRUE(WinHelp(nullptr, "TEST.HLP", HELP_CONTEXT, 77));
    EXPECT_EQ(FindWindowA("WinhostHelp", nullptr), help);
    EXPECT_EQ(Title(help), "Contents");

    // The Close button, by its click, closes it; quitting then finds nothing to close.
    SendMessageA(GetDlgItem(help, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(help));
    EXPECT_FALSE(WinHelp(nullptr, "test.hlp", HELP_QUIT, 0));

    EXPECT_TRUE(WinHelp(nullptr, "test.hlp", HELP_INDEX, 0));
    EXPECT_TRUE(WinHelp(nullptr, "test.hlp", HELP_QUIT, 0));
    EXPECT_EQ(FindWindowA("WinhostHelp", nullptr), nullptr);

    // A file that is missing, or that is not a help text of ours, starts nothing.
    machine.WriteFile("drive_c/WINDOWS/OTHER.HLP", std::string("?_\x03\x00", 4));
    EXPECT_FALSE(WinHelp(nullptr, "missing.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(WinHelp(nullptr, "other.hlp", HELP_CONTEXT, 9000));
    EXPECT_FALSE(WinHelp(nullptr, "C:\\NOWHERE\\TEST.HLP", HELP_CONTEXT, 9000));
    EXPECT_EQ(FindWindowA("WinhostHelp", nullptr), nullptr);
    EXPECT_TRUE(WinHelp(nullptr, "C:\\WINDOWS\\TEST.HLP", HELP_CONTEXT, 9000));
    winhost::SetDesktop(nullptr);
}

}  // namespace
