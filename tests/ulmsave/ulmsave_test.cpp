// ULMSAVE end to end: the built program started as the print driver starts it, on a machine
// the test builds, with the Save As dialog and the message box answered by a script. What
// is checked is what the user and the driver see: the dialog's settings, the files, the
// message and the exit code. The driver's document is never lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/machine_run.h"
#include "support/transcript.h"

using Args = std::vector<std::string>;

namespace {

const std::string kProgram = WINHOST_BINARY_DIR "/ulmsave/ulmsave";
const std::string kDocument = "ULMAR document bytes\n";
const Args kDriverLine = {"/SC:\\DOCS", "/TC:\\SPOOL\\ULM0001.TMP"};

std::string ChooseTarget(const std::string& path) {
    return "when savefile choose \"" + path + "\"\n";
}

class UlmSave : public ::testing::Test {
  protected:
    test_support::Machine machine;

    void SetUp() override {
        machine.WriteFile("drive_c/SPOOL/ULM0001.TMP", kDocument);
        std::filesystem::create_directories(machine.C("DOCS"));
    }
    test_support::RunResult Save(const Args& args, const std::string& script,
                                 const Args& wrapper = {}) const {
        return machine.Run(kProgram, args, script, "", wrapper);
    }
    bool SourceKept() const { return machine.ReadFile("drive_c/SPOOL/ULM0001.TMP") == kDocument; }
};

TEST_F(UlmSave, SavesTheDocumentAndDeletesTheDriversFile) {
    auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM"));
    EXPECT_EQ(run.status, 0) << run.err << run.transcript;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), kDocument);
    EXPECT_FALSE(machine.Exists("drive_c/SPOOL/ULM0001.TMP"));
    EXPECT_TRUE(test_support::EventsWith(run.transcript, "messagebox").empty()) << run.transcript;
}

TEST_F(UlmSave, ReplacesAFileTheUserAgreedToOverwrite) {
    machine.WriteFile("drive_c/DOCS/LETTER.ULM", "the old letter");
    auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM") +
                                     "when messagebox \"Save As\" press yes\n");
    EXPECT_EQ(run.status, 0) << run.err << run.transcript;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), kDocument);
    EXPECT_FALSE(machine.Exists("drive_c/SPOOL/ULM0001.TMP"));
}

TEST_F(UlmSave, CancelKeepsTheDriversFile) {
    auto run = Save(kDriverLine, "when savefile cancel\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(SourceKept());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.C("DOCS")),
                            std::filesystem::directory_iterator()),
              0);
}

TEST_F(UlmSave, TheInstalledNameULMSAVEEXERunsTheSameProgram) {
    auto run = machine.Run(WINHOST_BINARY_DIR "/ulmsave/ULMSAVE.EXE", kDriverLine,
                           ChooseTarget("C:\\DOCS\\LETTER.ULM"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), kDocument);
}

// The command line as the dialog shows it: a name typed without folder or extension lands in
// the initial directory with the default extension; and whether the source was taken (a copy
// from the empty source of an invalid line fails with "Unknown error.").
TEST_F(UlmSave, ReadsTheCommandLine) {
    struct Case {
        const char* what;
        Args args;
        std::string chosen;  // where the typed name "OUT" lands
        bool sourceTaken;
    };
    // A folder of 259 characters, made of folders short enough for the host.
    std::string deep = "C:";
    while (deep.size() + 1 + 50 <= 259) deep += "\\" + std::string(50, 'D');
    deep += "\\" + std::string(259 - deep.size() - 1, 'E');
    const std::vector<Case> cases = {
        {"the driver's line", kDriverLine, "C:\\DOCS\\OUT.ulm", true},
        {"switches in lower case, runtime document",
         {"/sC:\\DOCS", "/tC:\\SPOOL\\ULM0001.TMP", "/r"},
         "C:\\DOCS\\OUT.exe",
         true},
        {"/S last keeps its last character",
         {"/TC:\\SPOOL\\ULM0001.TMP", "/L", "/SC:\\DOCS"},
         "C:\\DOCS\\OUT.ulm",
         true},
        {"exactly one character goes before a switch",
         {"/SC:\\DOCSX/TC:\\SPOOL\\ULM0001.TMP"},
         "C:\\DOCS\\OUT.ulm",
         true},
        {"the first value stays",
         {"/SC:\\DOCS", "/SC:\\OTHER", "/TC:\\SPOOL\\ULM0001.TMP"},
         "C:\\DOCS\\OUT.ulm",
         true},
        {"/X makes the line invalid",
         {"/SC:\\DOCS", "/TC:\\SPOOL\\ULM0001.TMP", "/X", "/R"},
         "C:\\OUT.ulm",
         false},
        {"a trailing / makes the line invalid",
         {"/SC:\\DOCS", "/TC:\\SPOOL\\ULM0001.TMP", "/"},
         "C:\\OUT.ulm",
         false},
        {"/R alone: invalid, and the flag is off again", {"/R"}, "C:\\OUT.ulm", false},
        {"/S without /T", {"/SC:\\DOCS"}, "C:\\OUT.ulm", false},
        {"a blank after the letter belongs to the value",
         {"/T", "C:\\SPOOL\\ULM0001.TMP", "/SC:\\DOCS"},
         "C:\\DOCS\\OUT.ulm",
         false},
        {"a value of 260 characters is refused, not cut",
         {"/S" + deep + "X", "/TC:\\SPOOL\\ULM0001.TMP"},
         "C:\\OUT.ulm",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::Machine local;
        local.WriteFile("drive_c/SPOOL/ULM0001.TMP", kDocument);
        std::filesystem::create_directories(local.C("DOCS"));
        std::filesystem::create_directories(local.C("OTHER"));
        auto run = local.Run(kProgram, c.args,
                             "when savefile choose \"OUT\"\n"
                             "when messagebox \"Driver Error\" press ok\n");
        EXPECT_EQ(test_support::Count(run.transcript,
                                      "savefile choose " + test_support::Quote(c.chosen) + "\n"),
                  1)
            << run.transcript;
        std::string host = c.chosen.substr(3);
        std::replace(host.begin(), host.end(), '\\', '/');
        if (c.sourceTaken) {
            EXPECT_EQ(run.status, 0) << run.transcript;
            EXPECT_EQ(local.ReadFile("drive_c/" + host), kDocument);
        } else {
            EXPECT_EQ(run.status, 255) << run.transcript;
            EXPECT_EQ(test_support::Count(run.transcript,
                                          test_support::MessageBoxEvent(
                                              "Driver Error",
                                              "An error occurred while saving the file '" +
                                                  c.chosen + "'.\nUnknown error.",
                                              0)),
                      1)
                << run.transcript;
            EXPECT_EQ(local.ReadFile("drive_c/SPOOL/ULM0001.TMP"), kDocument);
        }
    }

    // A folder of 259 characters is taken whole: the name lands in it (the dialog then
    // refuses a path longer than the program's 260-character buffer, which ends as a cancel).
    test_support::Machine local;
    local.WriteFile("drive_c/SPOOL/ULM0001.TMP", kDocument);
    std::string host = deep.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    std::filesystem::create_directories(local.C(host));
    auto run = local.Run(kProgram, {"/S" + deep, "/TC:\\SPOOL\\ULM0001.TMP"},
                         "when savefile choose \"OUT\"\n");
    EXPECT_EQ(test_support::Count(run.transcript,
                                  "savefile choose " + test_support::Quote(deep + "\\OUT.ulm")),
              1)
        << run.transcript;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(local.ReadFile("drive_c/SPOOL/ULM0001.TMP"), kDocument);
}

TEST_F(UlmSave, TheFolderMustExist) {
    auto run = Save(kDriverLine, ChooseTarget("C:\\NOWHERE\\LETTER.ULM") +
                                     "when messagebox \"Save As\" press ok\n" +
                                     ChooseTarget("C:\\DOCS\\LETTER.ULM"));
    EXPECT_EQ(run.status, 0) << run.transcript;
    EXPECT_EQ(test_support::Count(run.transcript, "savefile refuse \"C:\\NOWHERE\\LETTER.ULM\""), 1)
        << run.transcript;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), kDocument);
}

const char* const kSharing =
    "Sharing violation: the file is being used by another application or user.";

// How often the run reported that C:\DOCS\LETTER.ULM could not be saved for a sharing
// violation.
int SharingViolations(const test_support::RunResult& run) {
    return test_support::Count(
        run.transcript, test_support::MessageBoxEvent("Driver Error",
                                                      "An error occurred while saving the file "
                                                      "'C:\\DOCS\\LETTER.ULM'.\n" +
                                                          std::string(kSharing),
                                                      0));
}

// A failed copy: the message by the system's error code, with the chosen name, under
// "Driver Error" with only an OK button and no icon; exit code -1; nothing is deleted and
// what stood under the chosen name stays as it was.
TEST_F(UlmSave, AFailedCopyIsReportedAndLosesNothing) {
    struct Case {
        const char* what;
        std::string machineIni;  // "" for the default machine
        std::string target;
        std::string reason;
        std::string shown = "";  // the name as the dialog gives it back, when not as typed
    };
    const std::vector<Case> cases = {
        {"a missing source", "", "C:\\DOCS\\LETTER.ULM", "Unknown error."},
        {"the driver's own file, spelt otherwise", "", "c:\\spool\\ulm0001.tmp", kSharing,
         "C:\\spool\\ulm0001.tmp"},
        {"the driver's own file, reached through ..", "", "C:\\DOCS\\..\\SPOOL\\ULM0001.TMP",
         kSharing, "C:\\SPOOL\\ULM0001.TMP"},
        {"a read-only file", "", "C:\\DOCS\\READONLY.ULM",
         "Access denied: you do not have write access rights."},
        {"a full disk", "[drive C]\npath = drive_c\nkind = fixed\nfree = 10\n",
         "C:\\DOCS\\LETTER.ULM", "The disk is full."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::Machine local(c.machineIni);
        if (std::string(c.what) != "a missing source")
            local.WriteFile("drive_c/SPOOL/ULM0001.TMP", kDocument);
        local.WriteFile("drive_c/DOCS/READONLY.ULM", "kept");
        std::filesystem::permissions(local.C("DOCS/READONLY.ULM"),
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
        auto run = local.Run(kProgram, kDriverLine,
                             ChooseTarget(c.target) + "when messagebox \"Save As\" press yes\n" +
                                 "when messagebox \"Driver Error\" press ok\n");
        EXPECT_EQ(run.status, 255) << run.err << run.transcript;
        std::string text = "An error occurred while saving the file '" +
                           (c.shown.empty() ? c.target : c.shown) + "'.\n" + c.reason;
        EXPECT_EQ(test_support::Count(run.transcript,
                                      test_support::MessageBoxEvent("Driver Error", text, 0)),
                  1)
            << run.transcript;
        if (std::string(c.what) != "a missing source") {
            EXPECT_EQ(local.ReadFile("drive_c/SPOOL/ULM0001.TMP"), kDocument);
        }
        EXPECT_EQ(local.ReadFile("drive_c/DOCS/READONLY.ULM"), "kept");
        EXPECT_FALSE(local.Exists("drive_c/DOCS/LETTER.ULM"));
    }
}

TEST_F(UlmSave, ATargetLockedByAnotherProgramIsASharingViolation) {
    machine.WriteFile("drive_c/DOCS/LETTER.ULM", "open in the viewer");
    // This test process is the other program: it holds a lock on the whole file.
    int fd = open(machine.C("DOCS/LETTER.ULM").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
    auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM") +
                                     "when messagebox \"Save As\" press yes\n"
                                     "when messagebox \"Driver Error\" press ok\n");
    close(fd);
    EXPECT_EQ(run.status, 255) << run.err << run.transcript;
    EXPECT_EQ(SharingViolations(run), 1) << run.transcript;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), "open in the viewer");
    EXPECT_TRUE(SourceKept());
}

// The driver (this test process) still has its file: the copy is refused as a sharing
// violation and the file is kept, whatever way the driver holds it.
TEST_F(UlmSave, ADocumentTheDriverStillHoldsIsNotTaken) {
    struct Case {
        const char* what;
        int flags;
        bool (*hold)(int fd);
    };
    const Case cases[] = {
        {"open for writing", O_WRONLY | O_APPEND, [](int) { return true; }},
        {"a write lock on the whole file", O_RDWR,
         [](int fd) {
             struct flock lock = {};
             lock.l_type = F_WRLCK;
             lock.l_whence = SEEK_SET;
             return fcntl(fd, F_SETLK, &lock) == 0;
         }},
        {"a write lock on its first bytes", O_RDWR,
         [](int fd) {
             struct flock lock = {};
             lock.l_type = F_WRLCK;
             lock.l_whence = SEEK_SET;
             lock.l_len = 5;
             return fcntl(fd, F_SETLK, &lock) == 0;
         }},
        {"an exclusive flock", O_RDONLY, [](int fd) { return flock(fd, LOCK_EX) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = open(machine.C("SPOOL/ULM0001.TMP").c_str(), c.flags);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(c.hold(fd));
        auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM") +
                                         "when messagebox \"Driver Error\" press ok\n");
        close(fd);
        EXPECT_EQ(run.status, 255) << run.err << run.transcript;
        EXPECT_EQ(SharingViolations(run), 1) << run.transcript;
        EXPECT_TRUE(SourceKept());
        EXPECT_FALSE(machine.Exists("drive_c/DOCS/LETTER.ULM"));
    }
}

// Saved, but the driver's file cannot go (here: it is write-protected): the user is told,
// and the save still counts as done.
TEST_F(UlmSave, ADriversFileThatCannotBeDeletedIsTold) {
    std::filesystem::permissions(machine.C("SPOOL/ULM0001.TMP"),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM") +
                                     "when messagebox \"Driver Error\" press ok\n");
    EXPECT_EQ(run.status, 0) << run.err << run.transcript;
    EXPECT_EQ(
        test_support::Count(run.transcript, test_support::MessageBoxEvent(
                                                "Driver Error",
                                                "The file 'C:\\DOCS\\LETTER.ULM' was saved, but "
                                                "the print driver's copy of it could not be "
                                                "deleted.",
                                                0)),
        1)
        << run.transcript;
    EXPECT_EQ(machine.ReadFile("drive_c/DOCS/LETTER.ULM"), kDocument);
    EXPECT_TRUE(SourceKept());
}

TEST_F(UlmSave, AFolderTheUserMayNotWriteIsAccessDenied) {
    // Root may write anywhere, so as root the program runs as an ordinary user, from a copy
    // beside the machine (the build folder may be closed to other users).
    Args wrapper;
    std::string program = kProgram;
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
        // The ordinary user must reach the machine: a temporary folder closed to others (as
        // `mktemp -d` makes one) leaves no user but root who could run the program here.
        for (auto folder = machine.prefix().parent_path(); folder != folder.root_path();
             folder = folder.parent_path()) {
            struct stat st;
            if (stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
                GTEST_SKIP() << folder << " is closed to other users";
        }
        std::filesystem::path bin = machine.prefix() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(kProgram, bin / "ulmsave");
        std::filesystem::copy_file(WINHOST_BINARY_DIR "/platform/libwinhost.so",
                                   bin / "libwinhost.so");
        program = (bin / "ulmsave").string();
        wrapper = {"/usr/bin/setpriv",
                   "--reuid=65534",
                   "--regid=65534",
                   "--clear-groups",
                   "--",
                   "/usr/bin/env",
                   "LD_LIBRARY_PATH=" + bin.string()};
        std::filesystem::create_directories(machine.prefix() / "run");  // the transcript's
        for (const auto& dir : std::filesystem::recursive_directory_iterator(machine.prefix()))
            std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::filesystem::permissions(machine.prefix(), std::filesystem::perms::all);
    }
    std::filesystem::create_directories(machine.C("LOCKED"));
    std::filesystem::permissions(machine.C("LOCKED"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec |
                                                          std::filesystem::perms::others_read |
                                                          std::filesystem::perms::others_exec);
    auto run = machine.Run(
        program, kDriverLine,
        ChooseTarget("C:\\LOCKED\\LETTER.ULM") + "when messagebox \"Driver Error\" press ok\n", "",
        wrapper);
    ASSERT_EQ(run.status, 255) << run.err << run.transcript;
    EXPECT_EQ(
        test_support::Count(run.transcript, test_support::MessageBoxEvent(
                                                "Driver Error",
                                                "An error occurred while saving the file "
                                                "'C:\\LOCKED\\LETTER.ULM'.\nAccess denied: you do "
                                                "not have write access rights.",
                                                0)),
        1)
        << run.transcript;
    EXPECT_TRUE(SourceKept());
    EXPECT_FALSE(machine.Exists("drive_c/LOCKED/LETTER.ULM"));
}

}  // namespace

namespace {

// A named pipe or a device as the driver's file: refused at once as access denied, the
// program ends (the timeout would say 124 otherwise).
TEST_F(UlmSave, APipeOrADeviceAsTheDriversFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(machine.C("SPOOL/PIPE.TMP").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", machine.C("SPOOL/ZERO.TMP"));
    for (const char* source : {"/TC:\\SPOOL\\PIPE.TMP", "/TC:\\SPOOL\\ZERO.TMP"}) {
        SCOPED_TRACE(source);
        auto run = Save(
            {"/SC:\\DOCS", source},
            ChooseTarget("C:\\DOCS\\LETTER.ULM") + "when messagebox \"Driver Error\" press ok\n",
            {"/usr/bin/timeout", "5"});
        EXPECT_EQ(run.status, 255) << run.err << run.transcript;
        EXPECT_FALSE(machine.Exists("drive_c/DOCS/LETTER.ULM"));
    }
}

// The driver still appending to its file while ULMSAVE saves it: a file that changed after
// it was copied is copied again, or kept and the user told; no line is ever lost. Each line
// the writer wrote is in the saved document or in the driver's file that stays.
TEST_F(UlmSave, AFileItsDriverStillAppendsToIsNeverDeletedWithLinesMissing) {
    const std::filesystem::path spool = machine.C("SPOOL/ULM0001.TMP");
    int kept = 0, failed = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(machine.C("DOCS/LETTER.ULM"));
        machine.WriteFile("drive_c/SPOOL/ULM0001.TMP", "line 0\n");
        int lines[2];
        ASSERT_EQ(pipe(lines), 0);
        pid_t writer = fork();
        if (writer == 0) {
            close(lines[0]);
            for (int n = 1;; ++n) {
                usleep(static_cast<useconds_t>(20000 + (n * 7919 + round * 104729) % 40000));
                std::string line = "line " + std::to_string(n) + "\n";
                int fd = ::open(spool.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
                if (fd < 0) _exit(1);
                bool whole = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
                ::close(fd);
                if (!whole || ::write(lines[1], &n, sizeof n) != sizeof n) _exit(1);
            }
        }
        close(lines[1]);
        auto run = Save(kDriverLine, ChooseTarget("C:\\DOCS\\LETTER.ULM") +
                                         "when messagebox \"Save As\" press ok\n" +
                                         "when messagebox \"Driver Error\" press ok\n");
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        int written = 0, n;
        while (read(lines[0], &n, sizeof n) == sizeof n) written = n;
        close(lines[0]);
        // A save that failed (the file was in use each time) keeps the driver's file.
        ASSERT_TRUE(run.status == 0 ||
                    (run.status == 255 && machine.Exists("drive_c/SPOOL/ULM0001.TMP")))
            << run.status << run.err << run.transcript;
        if (run.status == 255) ++failed;
        std::string saved = machine.Exists("drive_c/DOCS/LETTER.ULM")
                                ? machine.ReadFile("drive_c/DOCS/LETTER.ULM")
                                : "";
        std::string left = machine.Exists("drive_c/SPOOL/ULM0001.TMP")
                               ? machine.ReadFile("drive_c/SPOOL/ULM0001.TMP")
                               : "";
        if (saved.rfind("line 0\n", 0) == 0 && left.rfind("line 0\n", 0) == 0) ++kept;
        for (int line = 0; line <= written; ++line) {
            std::string text = "line " + std::to_string(line) + "\n";
            ASSERT_TRUE(saved.find(text) != std::string::npos ||
                        left.find(text) != std::string::npos)
                << text << "saved:\n"
                << saved << "left:\n"
                << left;
        }
    }
    std::printf("driver's file kept in %d of 100 rounds, %d saves refused it as in use\n", kept,
                failed);
}

}  // namespace
