// WinExec on the test machine: the program path through the drive map, the arguments split
// at blanks and never seen by a shell, the start results, the transcript line with the
// client's password hidden, and a started program known by its file name while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/clock.h>
#include <winhost/started_programs.h>
#include <winhost/testing.h>
#include <winhost/transcript.h>

namespace {

const char* const kProgram = WINHOST_BINARY_DIR "/tests/zebinfo/zeb_fake_client";

class WinExecTest : public ::testing::Test {
  protected:
    winhost::testing::TestMachine machine;

    void Program(const std::string& relative) {
        std::filesystem::path target = machine.driveC() / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(kProgram, target);
    }
    std::string Recorded(const std::string& relative) {
        EXPECT_TRUE(winhost::WaitForStartedPrograms(5000));
        std::ifstream in((machine.driveC() / relative).string() + ".args");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(WinExecTest, StartsTheProgramWithItsArgumentsSplitAtBlanks) {
    Program("APPS/ZIVU.EXE");
    // Shell characters are plain text in an argument; runs of blanks separate once.
    UINT started = WinExec("c:\\apps\\zivu.exe  -njoe   $(touch x);|* \"q\"", SW_SHOW);
    EXPECT_GE(started, 32u);
    EXPECT_EQ(Recorded("APPS/ZIVU.EXE"), "-njoe\n$(touch\nx);|*\nq\n--\n");
    EXPECT_FALSE(std::filesystem::exists(machine.driveC() / "x"));
    EXPECT_NE(winhost::TranscriptText().find("winexec \"c:\\apps\\zivu.exe  -njoe   $(touch x);|* "
                                             "\\\"q\\\"\" show=5 result=" +
                                             std::to_string(started)),
              std::string::npos)
        << winhost::TranscriptText();
}

// A quoted program path may hold blanks: the program inside the quotes starts, never the one
// the text before the first blank names. Arguments follow a Windows program's own rules.
TEST_F(WinExecTest, AQuotedProgramPathKeepsItsBlanks) {
    Program("ZEB ONLINE 2/ZIVU.EXE");
    Program("ZEB.EXE");  // the program an unquoted path would start
    const std::string line =
        "\"C:\\Zeb Online 2\\ZIVU.EXE\" -n\"a b\" c\\\\\"d e\" f\\\"g \"h\"\"i\" \"\"";
    EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
    EXPECT_EQ(Recorded("ZEB ONLINE 2/ZIVU.EXE"), "-na b\nc\\d e\nf\"g\nh\"i\n\n--\n");
    EXPECT_FALSE(std::filesystem::exists(machine.driveC() / "ZEB.EXE.args"));

    // Unquoted, the same path names C:\Zeb, which is looked for as C:\Zeb.exe.
    EXPECT_GE(WinExec("C:\\Zeb Online 2\\ZIVU.EXE -s", SW_SHOW), 32u);
    EXPECT_EQ(Recorded("ZEB.EXE"), "Online\n2\\ZIVU.EXE\n-s\n--\n");
    EXPECT_EQ(WinExec("\"\" -s", SW_SHOW), 2u);
}

TEST_F(WinExecTest, AProgramNamedWithoutExtensionIsAnExe) {
    Program("SETUP.EXE");
    EXPECT_GE(WinExec("C:\\SETUP /a", SW_SHOWNORMAL), 32u);
    EXPECT_EQ(Recorded("SETUP.EXE"), "/a\n--\n");
}

TEST_F(WinExecTest, FailedStarts) {
    machine.WriteFile("drive_c/DOCS/README.EXE", "text, not a program");
    machine.WriteFile("drive_c/DOCS/OLD.EXE", std::string("MZ\x90\0\3\0", 6));
    Program("DOCS/NOEXEC.EXE");
    std::filesystem::permissions(machine.driveC() / "DOCS/NOEXEC.EXE",
                                 std::filesystem::perms::owner_read);
    struct Case {
        const char* commandLine;
        UINT expected;
    };
    std::vector<Case> cases = {
        {"C:\\DOCS\\MISSING.EXE", 2},
        {"C:\\NOFOLDER\\ZIVU.EXE -s", 3},
        {"Q:\\ZIVU.EXE", 3},
        {"C:\\DOCS", 2},
        {"C:\\DOCS\\README.EXE", 11},
        {"C:\\DOCS\\NOEXEC.EXE", 5},
        {"", 2},
    };
    // A Windows program needs Wine; without it the file is not a program here.
    bool haveWine = access("/usr/bin/wine", X_OK) == 0 || access("/usr/local/bin/wine", X_OK) == 0;
    if (!haveWine) cases.push_back({"C:\\DOCS\\OLD.EXE", 11});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(WinExec(c.commandLine, SW_SHOW), c.expected);
        EXPECT_NE(winhost::TranscriptText().find(" result=" + std::to_string(c.expected) + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 2u);
}

TEST_F(WinExecTest, TheTranscriptHidesThePassword) {
    Program("ZEB/ZIVU.EXE");
    // One after the other, so that the three starts record in order.
    ASSERT_GE(WinExec("C:\\ZEB\\ZIVU.EXE -njoe -psecret -skw", SW_SHOW), 32u);
    ASSERT_TRUE(winhost::WaitForStartedPrograms(5000));
    ASSERT_GE(WinExec("C:\\ZEB\\ZIVU.EXE -njoe -pother", SW_SHOW), 32u);
    ASSERT_TRUE(winhost::WaitForStartedPrograms(5000));
    ASSERT_GE(WinExec("C:\\ZEB\\ZIVU.EXE -njoe -p -s", SW_SHOW), 32u);
    EXPECT_EQ(Recorded("ZEB/ZIVU.EXE"),
              "-njoe\n-psecret\n-skw\n--\n-njoe\n-pother\n--\n-njoe\n-p\n-s\n--\n");
    const std::string& transcript = winhost::TranscriptText();
    EXPECT_NE(transcript.find("winexec \"C:\\ZEB\\ZIVU.EXE -njoe -p******** -skw\" show=5"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("winexec \"C:\\ZEB\\ZIVU.EXE -njoe -p********\" show=5"),
              std::string::npos);
    EXPECT_NE(transcript.find("winexec \"C:\\ZEB\\ZIVU.EXE -njoe -p -s\" show=5"),
              std::string::npos);
    EXPECT_EQ(transcript.find("secret"), std::string::npos);
    EXPECT_EQ(transcript.find("other"), std::string::npos);
}

TEST_F(WinExecTest, AStartedProgramIsKnownByItsFileNameWhileItRuns) {
    Program("DISK1/SETUP.EXE");
    machine.WriteFile("drive_c/DISK1/SETUP.EXE.sleep", "400");
    EXPECT_FALSE(winhost::IsStartedProgramRunning("SETUP.EXE"));
    UINT started = WinExec("C:\\DISK1\\SETUP.EXE", SW_SHOW);
    ASSERT_GE(started, 32u);
    for (const char* name : {"SETUP.EXE", "setup.exe", "SETUP", "C:\\ELSEWHERE\\SETUP.EXE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(winhost::IsStartedProgramRunning(name));
        EXPECT_EQ(winhost::StartedProgramInstance(name), started);
    }
    EXPECT_FALSE(winhost::IsStartedProgramRunning("SETUP.DLL"));
    EXPECT_FALSE(winhost::IsStartedProgramRunning("ZIVU.EXE"));
    EXPECT_TRUE(winhost::WaitForStartedPrograms(5000));
    EXPECT_FALSE(winhost::IsStartedProgramRunning("SETUP.EXE"));
    EXPECT_EQ(winhost::StartedProgramInstance("SETUP.EXE"), 0u);
}

TEST_F(WinExecTest, UnderTheVirtualClockAStartedProgramKeepsPace) {
    Program("DISK1/SETUP.EXE");
    machine.WriteFile("drive_c/DISK1/SETUP.EXE.sleep", "300");
    winhost::ClockSetVirtual(true);
    uint64_t start = winhost::ClockNow();
    ASSERT_GE(WinExec("C:\\DISK1\\SETUP.EXE", SW_SHOW), 32u);
    // No virtual time has passed: the program still runs.
    EXPECT_TRUE(winhost::IsStartedProgramRunning("SETUP.EXE"));
    // A virtual second later it has had a real second, more than it needs.
    winhost::ClockAdvanceTo(start + 1000);
    EXPECT_FALSE(winhost::IsStartedProgramRunning("SETUP.EXE"));
    winhost::ClockSetVirtual(false);
}

}  // namespace

namespace {

TEST_F(WinExecTest, TheStartedProgramGetsNoneOfTheOpenFiles) {
    machine.WriteFile("drive_c/DATA/MAIN.IDX", "database");
    HFILE file = _lopen("C:\\DATA\\MAIN.IDX", OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // And one the process opened without close-on-exec, as a library might.
    machine.WriteFile("drive_c/DATA/OTHER.DAT", "other");
    int other = open((machine.driveC() / "DATA" / "OTHER.DAT").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // The stand-in program lists its open descriptors when it is named LISTFDS.EXE.
    Program("LISTFDS.EXE");
    ASSERT_GE(WinExec("C:\\LISTFDS.EXE", SW_SHOW), 32u);
    std::string recorded = Recorded("LISTFDS.EXE");
    _lclose(file);
    close(other);
    EXPECT_EQ(recorded.find("MAIN.IDX"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("OTHER.DAT"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("fd 0"), std::string::npos) << recorded;
}

}  // namespace
