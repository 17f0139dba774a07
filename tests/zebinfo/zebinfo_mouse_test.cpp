// ZEBINFO's own boxes and the file dialog in a real window, answered by the mouse alone: the
// `zebinfo` host runs on the window desktop of a private X server, and xdotool clicks at the
// places where the buttons, lists and entries show. What is checked is what a person sees
// afterwards: the directory WIN.INI records, the programs started, the result and the boxes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/virtual_display.h"
#include "zeb_machine.h"
#include "zebdb_builder.h"

using namespace zebdb;
using zebtest::RecordedPath;
using zebtest::Result;
using zebtest::ZebMachine;

namespace {

// One press of the left button. Without a window manager the program's X window is the size
// of what it shows, so that size tells which box or dialog is up; the place is taken from
// the window's top left corner. The places were read off the boxes and the dialog as they
// show on the screen.
struct Click {
    const char* what;
    int width, height;  // the X window while the box or dialog shows
    int x, y;
    bool twice = false;
};

// The locate question (Yes, No, Cancel).
const int kQuestionW = 496, kQuestionH = 183;
const Click kLocateYes{"locate: Yes", kQuestionW, kQuestionH, 140, 148};
const Click kLocateNo{"locate: No", kQuestionW, kQuestionH, 245, 148};
const Click kLocateCancel{"locate: Cancel", kQuestionW, kQuestionH, 355, 148};
// "Please Select ZEB", the open-file dialog; with its drive list dropped down the window
// grows to hold the list.
const int kDialogW = 470, kDialogH = 228, kDroppedH = 296;
const Click kDrives{"dialog: the drive list", kDialogW, kDialogH, 270, 202};
const Click kDriveD{"dialog: drive d", kDialogW, kDroppedH, 215, 231};
const Click kFirstFolder{"dialog: the first folder", kDialogW, kDialogH, 225, 78, true};
const Click kFirstFile{"dialog: the first file", kDialogW, kDialogH, 50, 78};
const Click kDialogOk{"dialog: OK", kDialogW, kDialogH, 418, 42};
const Click kDialogCancel{"dialog: Cancel", kDialogW, kDialogH, 418, 69};
// The install question (Yes, No) and the message that there is no room (OK).
const Click kInstallYes{"install: Yes", 485, 151, 187, 116};
const Click kInstallNo{"install: No", 485, 151, 295, 116};
const Click kNoRoomOk{"no room: OK", 485, 135, 242, 100};

const std::string kRegistered = Database().Add(kSettings, kUserList, UserList("jdoe")).bytes();
const char* const kLocateQuestion =
    "Do you have a copy of Zebnet Online already installed?\\n\\nIf you answer 'Yes' below, "
    "you'll be asked to locate your current Zebnet Online directory.  It will only be "
    "necessary to prompt you for this information once.";
const char* const kInstallQuestion =
    "You do not have a recent version of Zebnet Online for Windows installed on your hard "
    "disk.  Would you like to install a copy now?";
const char* const kNoRoom =
    "You don't have enough free disk space to install Zebnet Online for Windows.";

using gdi_test::Field;
using gdi_test::Output;

// Waits (at most ten seconds) for the program's window to show at the click's size, then
// clicks there. False when it never showed so.
bool ClickWhenShown(const std::string& display, const Click& click) {
    const std::string env = "DISPLAY=" + display + " ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string shell = Output(env +
                                   "xdotool search --onlyvisible --name '^ZEBINFO$' "
                                   "getwindowgeometry --shell 2>/dev/null");
        if (Field(shell, "WIDTH") == click.width && Field(shell, "HEIGHT") == click.height) {
            // Let the box finish drawing and taking the focus before the press.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string press = env + "xdotool mousemove --sync " +
                                std::to_string(Field(shell, "X") + click.x) + " " +
                                std::to_string(Field(shell, "Y") + click.y) +
                                (click.twice ? " click --repeat 2 --delay 80 1" : " click 1");
            return std::system(press.c_str()) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class ZebInfoMouse : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb > /dev/null 2>&1") != 0 ||
            std::system("command -v xdotool > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }

    // Runs the host on the window desktop and makes the clicks in order while it runs.
    test_support::RunResult RunClicking(
        const ZebMachine& machine, const std::vector<std::string>& args,
        const std::vector<Click>& clicks,
        const std::function<void(const std::string& display, const Click&)>& after = {}) {
        gdi_test::VirtualDisplay display("800x600x24");
        EXPECT_FALSE(display.Name().empty()) << "Xvfb did not start";
        test_support::ProgramLaunch launch;
        launch.command = {zebtest::kHost};
        launch.command.insert(launch.command.end(), args.begin(), args.end());
        launch.prefix = machine.prefix();
        launch.runDir = machine.prefix() / "run";
        launch.environment = {{"DISPLAY", display.Name()},
                              {"WINHOST_DESKTOP", "window"},
                              {"WINHOST_LOG", (launch.runDir / "transcript.txt").string()}};
        // The D-Bus and X11 libraries SDL loads for the window keep a few blocks to the end of
        // the process, which a sanitizer build's leak check would take for the program's (its
        // headless runs in the other tests keep the check).
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        launch.environment["ASAN_OPTIONS"] =
            std::string(sanitizer && *sanitizer ? sanitizer + std::string(":") : "") +
            "detect_leaks=0";
        launch.timeout = std::chrono::seconds(40);
        auto running = std::async(std::launch::async, test_support::RunProgram, launch);
        for (const Click& click : clicks) {
            EXPECT_TRUE(ClickWhenShown(display.Name(), click))
                << click.what << " never showed at " << click.width << " x " << click.height;
            if (after) after(display.Name(), click);
        }
        test_support::RunResult run = running.get();
        EXPECT_FALSE(run.timedOut) << "the program was still waiting for the user";
        run.transcript = test_support::ReadHostFile(launch.runDir / "transcript.txt");
        return run;
    }
};

// The client on drive D, which the disk search of drive C does not reach: the user is asked.
TEST_F(ZebInfoMouse, LocatingTheClient) {
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        int expected;
        std::string recorded;
    };
    const std::vector<Case> cases = {
        {"Cancel at the question", {kLocateCancel}, 8, "<none>"},
        {"No: the user has no client", {kLocateNo}, 3, "<none>"},
        {"Yes, then Cancel in the dialog", {kLocateYes, kDialogCancel}, 8, "<none>"},
        {"Yes, then the program picked on drive D and OK",
         {kLocateYes, kDrives, kDriveD, kFirstFolder, kFirstFile, kDialogOk},
         0,
         "D:\\zeb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebMachine machine(
            "[drive C]\npath = drive_c\nkind = fixed\n[drive D]\npath = drive_d\nkind = fixed\n");
        machine.WriteFile("drive_d/ZEB/ZIVU.EXE", "client");
        machine.WriteFile("drive_d/ZEB/idb/main.idx", kRegistered);
        auto run = RunClicking(machine, {"ZEBISINSTALLEDANDREGISTERED"}, c.clicks);
        EXPECT_EQ(run.status, c.expected) << run.err << run.transcript;
        EXPECT_EQ(Result(run), c.expected);
        EXPECT_EQ(RecordedPath(machine), c.recorded);
        auto boxes = test_support::EventsWith(run.transcript, "messagebox");
        ASSERT_EQ(boxes.size(), 1u) << run.transcript;
        EXPECT_NE(boxes[0].find(kLocateQuestion), std::string::npos) << boxes[0];
    }
}

// The colour the screen shows at a place of the program's window, as "(r,g,b)".
std::string ColourAt(const std::string& display, int x, int y) {
    std::string shell = Output("DISPLAY=" + display +
                               " xdotool search --onlyvisible --name '^ZEBINFO$' "
                               "getwindowgeometry --shell 2>/dev/null");
    std::string pixel = Output("DISPLAY=" + display + " import -window root -crop 1x1+" +
                               std::to_string(Field(shell, "X") + x) + "+" +
                               std::to_string(Field(shell, "Y") + y) + " -depth 8 txt:- 2>&1");
    size_t open = pixel.find(": (");
    return open == std::string::npos ? pixel
                                     : pixel.substr(open + 2, pixel.find(')', open) - open - 1);
}

// The drive list drops down over the bottom of the dialog and beyond it; once a drive is
// chosen, the part of the dialog it covered shows the dialog again, not the list's rows.
TEST_F(ZebInfoMouse, TheDriveListLeavesNoTraceOnTheDialog) {
    if (std::system("command -v import > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's import is not installed";
    ZebMachine machine(
        "[drive C]\npath = drive_c\nkind = fixed\n[drive D]\npath = drive_d\nkind = fixed\n");
    machine.WriteFile("drive_d/ZEB/ZIVU.EXE", "client");
    std::string covered, beside;
    auto run = RunClicking(machine, {"ZEBISINSTALLEDANDREGISTERED"},
                           {kLocateYes, kDrives, kDriveD, kDialogCancel},
                           [&](const std::string& display, const Click& click) {
                               if (std::string(click.what) != kDriveD.what) return;
                               std::this_thread::sleep_for(std::chrono::milliseconds(700));
                               // Under the drive box, where the list's first row was, and
                               // beside it under the file types, which the list never covered.
                               covered = ColourAt(display, 215, 218);
                               beside = ColourAt(display, 60, 218);
                           });
    EXPECT_EQ(run.status, 8) << run.err << run.transcript;
    EXPECT_FALSE(beside.empty());
    EXPECT_EQ(covered, beside);
}

// The install offer of ZEBGoTo with no client recorded: Yes starts the installer, waits for it
// and then starts the client it recorded; No starts nothing; with no room only the message.
TEST_F(ZebInfoMouse, TheInstallOffer) {
    struct Case {
        const char* what;
        const char* freeSpace;
        std::vector<Click> clicks;
        int expected;
        size_t installerStarts, clientStarts;
        std::vector<const char*> shown;
    };
    const std::vector<Case> cases = {
        {"Yes: installed, then the client started",
         "10M",
         {kInstallYes},
         0,
         1,
         1,
         {kInstallQuestion}},
        {"No: nothing started", "10M", {kInstallNo}, 8, 0, 0, {kInstallQuestion}},
        {"Yes without room: the message, OK",
         "1K",
         {kInstallYes, kNoRoomOk},
         1,
         0,
         0,
         {kInstallQuestion, kNoRoom}},
    };
    const std::string recent = Database().Add(kSettings, kVersion, VersionData(0x5F)).bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZebMachine machine(std::string("[drive C]\npath = drive_c\nkind = fixed\nfree = ") +
                           c.freeSpace + "\n");
        machine.Program("DISK1/SETUP.EXE");
        machine.WriteFile("drive_c/DISK1/SETUP.EXE.sleep", "300");
        // What the installer leaves: the client, and WIN.INI recording its directory.
        machine.Client("ZEB", &recent);
        machine.WriteFile("drive_c/WINDOWS/WIN.NEW", "[ZIVU]\nAppPath=C:\\ZEB\n");
        machine.WriteFile("drive_c/DISK1/SETUP.EXE.move",
                          machine.C("WINDOWS/WIN.NEW").string() + "\n" +
                              machine.C("WINDOWS/WIN.INI").string() + "\n");
        auto run = RunClicking(
            machine, {"ZEBGOTO", "0", "jdoe", "NULL", "C:\\DISK1\\SETUP.EXE", "NULL", "NULL"},
            c.clicks);
        EXPECT_EQ(run.status, c.expected) << run.err << run.transcript;
        EXPECT_EQ(Result(run), c.expected);
        EXPECT_EQ(machine.Starts("DISK1/SETUP.EXE").size(), c.installerStarts);
        auto clients = zebtest::WaitForStarts(machine, "ZEB/ZIVU.EXE", c.clientStarts);
        ASSERT_EQ(clients.size(), c.clientStarts);
        if (c.clientStarts) {
            EXPECT_EQ(clients[0], std::vector<std::string>{"-njdoe"});
        }
        auto boxes = test_support::EventsWith(run.transcript, "messagebox");
        ASSERT_EQ(boxes.size(), c.shown.size()) << run.transcript;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].find(c.shown[i]), std::string::npos) << boxes[i];
    }
}

}  // namespace
