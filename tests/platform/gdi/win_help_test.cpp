// WinHelp: no help viewer on the machine, unless the script starts one.
#include <gtest/gtest.h>
#include <winhost/script.h>
#include <winhost/transcript.h>

#include "gdi_test_machine.h"

namespace {

// Calls WinHelp and checks both its return value and the line each call adds to the transcript.
// HasLine searches the whole transcript so far, so the expected texts differ in command or result
// to tell the calls apart.
bool HasLine(const std::string& text) {
    return winhost::TranscriptText().find(text) != std::string::npos;
}

TEST(WinHelp, FailsWithoutAViewer) {
    winhost::testing::TestMachine machine;
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_CONTEXT, 9000));
    // The closing newline is part of the search, so nothing may follow the result on that line.
    EXPECT_TRUE(HasLine(" help context file=\"control.hlp\" context=9000 result=0\n"));
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_QUIT, 0));
    EXPECT_TRUE(HasLine(" help quit file=\"control.hlp\" result=0\n"));
}

TEST(WinHelp, TheScriptStartsTheViewerForOneRequest) {
    winhost::testing::TestMachine machine;
    std::string message;
    auto script = winhost::ParseScript("when help start\n", "help.script", &message);
    // A script that does not parse ends the test with the parser's message, before the result is
    // dereferenced.
    ASSERT_TRUE(script) << message;
    // The script must be installed before the first request, which it is meant to answer.
    winhost::InstallScript(*script);
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_TRUE(HasLine(" help context file=\"control.hlp\" context=9000 result=1\n"));
    EXPECT_FALSE(WinHelp(nullptr, "control.hlp", HELP_INDEX, 0));  // the answer is used up
    EXPECT_TRUE(HasLine(" help index file=\"control.hlp\" result=0\n"));
    EXPECT_TRUE(WinHelp(nullptr, "control.hlp", HELP_QUIT, 0));  // the started viewer closes
    EXPECT_TRUE(HasLine(" help quit file=\"control.hlp\" result=1\n"));
}

}  // namespace
