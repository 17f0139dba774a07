// A start that cannot show a window ends at once with one line naming the display and the
// reason, and status 95, rather than running invisibly; with no display set at all, unless
// the headless desktop is asked for, it ends with status 94 and says so once.
#include <gtest/gtest.h>
#include <winhost/desktop.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../gdi/gdi_test_machine.h"
#include "virtual_display.h"

using namespace gdi_test;

namespace {

struct StartResult {
    int status = -1;
    std::vector<std::string> winhostLines;  // standard error's lines from winhost
};

// Runs the fade program with the given environment (a quit in the script ends a run
// that does start).
StartResult RunFade(const winhost::testing::TestMachine& machine, const std::string& environment) {
    machine.WriteFile("quit.script", "at 100 quit\n");
    std::string errors = (machine.prefix() / "stderr.txt").string();
    std::string command = "env -u WINHOST_DESKTOP -u DISPLAY -u WAYLAND_DISPLAY " + environment +
                          " WINHOST_PREFIX=" + machine.prefix().string() +
                          " WINHOST_SCRIPT=" + (machine.prefix() / "quit.script").string() +
                          " timeout 20 " WINHOST_BINARY_DIR
                          "/tests/platform/gdi/fade_program/gdi_fade_program 2> " +
                          errors;
    StartResult run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("winhost:", 0) == 0) run.winhostLines.push_back(line);
    return run;
}

TEST(DisplayRefusal, ADisplayThatShowsNothingEndsTheStartWithOneLine) {
    winhost::testing::TestMachine machine{ScreenIni(64, 48, 24)};
    struct Case {
        const char* environment;
        const char* display;  // as the line names it
        const char* reason;
    };
    const Case cases[] = {
        // No X server answers there: SDL cannot start its X driver.
        {"DISPLAY=:7999", ":7999", "the video system does not start"},
        {"WINHOST_DESKTOP=window DISPLAY=:7999", ":7999", "the video system does not start"},
        // Asked for a window with no display at all, SDL falls back to a driver that draws
        // into memory.
        {"WINHOST_DESKTOP=window", "(none set)", "video driver started, which shows nothing"},
        {"WINHOST_DESKTOP=window SDL_VIDEODRIVER=dummy", "(none set)", "\"dummy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        StartResult run = RunFade(machine, c.environment);
        EXPECT_EQ(run.status, winhost::kNoWindowExitStatus);
        ASSERT_EQ(run.winhostLines.size(), 1u);
        EXPECT_NE(run.winhostLines[0].find(std::string("display ") + c.display + ":"),
                  std::string::npos)
            << run.winhostLines[0];
        EXPECT_NE(run.winhostLines[0].find(c.reason), std::string::npos) << run.winhostLines[0];
    }
}

TEST(DisplayRefusal, NoDisplaySetEndsTheStartUnlessHeadlessIsAskedFor) {
    winhost::testing::TestMachine machine{ScreenIni(64, 48, 24)};
    StartResult refused = RunFade(machine, "");
    EXPECT_EQ(refused.status, winhost::kNoDisplayExitStatus);
    ASSERT_EQ(refused.winhostLines.size(), 1u);
    EXPECT_NE(refused.winhostLines[0].find("cannot open display"), std::string::npos)
        << refused.winhostLines[0];
    EXPECT_NE(refused.winhostLines[0].find("WINHOST_DESKTOP=headless"), std::string::npos);

    StartResult headless = RunFade(machine, "WINHOST_DESKTOP=headless");
    EXPECT_EQ(headless.status, 0);
    EXPECT_TRUE(headless.winhostLines.empty());
}

TEST(DisplayRefusal, APaletteXScreenIsRefused) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display{"640x480x8"};
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    winhost::testing::TestMachine machine{ScreenIni(64, 48, 24)};
    StartResult run = RunFade(machine, "DISPLAY=" + display.Name());
    EXPECT_EQ(run.status, winhost::kNoWindowExitStatus);
    ASSERT_EQ(run.winhostLines.size(), 1u);
    EXPECT_NE(run.winhostLines[0].find("display " + display.Name() + ": the screen is a palette"),
              std::string::npos)
        << run.winhostLines[0];
}

}  // namespace
