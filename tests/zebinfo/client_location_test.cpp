// Finding the client: the recorded directory, the search of drive C for the newest
// database, the question to the user with the open-file dialog, ZEBIsInstalled's answer,
// and the disk-space test of the install offer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeb_machine.h"
#include "zebdb_builder.h"

using namespace zebdb;
using zebtest::RecordedPath;
using zebtest::Result;
using zebtest::ZebMachine;
using Args = std::vector<std::string>;

namespace {

// Client gives these stamps to main.idx alone, not to ZIVU.EXE, so the age of the database is what
// ranks the clients. They must stay nonzero, because Client takes a stamp of 0 as "leave the time
// as it is".
const time_t kDay1 = 946684800;  // 2000-01-01
const time_t kDay2 = kDay1 + 86400;
const time_t kDay3 = kDay2 + 86400;

// The two databases differ only in the account name, which lets a result tell which one was read:
// "jdoe" answers 0, and the "New User" name, with two blanks and a padding zero filling its 11
// bytes, answers 1.
const std::string kRegistered = Database().Add(kSettings, kUserList, UserList("jdoe")).bytes();
const std::string kPlaceholder =
    Database().Add(kSettings, kUserList, UserList("New User  ")).bytes();

// The placeholder sits in the newest client and both older ones are registered, so result 1 by
// itself shows that ZEB2 was read. ZEB3, three folders down, makes the search meet a deeper client
// that must lose by its date.
TEST(FindZEB, TheNewestDatabaseOnDriveCWinsAndIsRecorded) {
    ZebMachine machine;
    machine.Client("APPS/ZEB1", &kRegistered, kDay1);
    machine.Client("ZEB2", &kPlaceholder, kDay2);
    machine.Client("NODB", nullptr);  // the program without a database never wins
    machine.Client("APPS/DEEP/ER/ZEB3", &kRegistered, kDay1);
    auto run = machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"});
    EXPECT_EQ(Result(run), 1) << run.err << run.transcript;
    EXPECT_EQ(RecordedPath(machine), "C:\\ZEB2");

    // Recorded now: the next call neither searches nor asks (an unanswered box would end
    // the run with 97), even after a newer client appeared.
    machine.Client("ZEB4", &kRegistered, kDay3);
    // ZEB4 is newer and registered, so a fresh search would answer 0 and record C:\ZEB4. Result 1
    // therefore proves that the recorded path was used.
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"})), 1);
    EXPECT_EQ(RecordedPath(machine), "C:\\ZEB2");
}

// AAA and BBB tie on kDay2, and a later find has to be strictly newer to replace the one held.
// Result 0 belongs to AAA's registered database; BBB would give 1. The older client in AAA/SUB
// must not displace its parent either.
TEST(FindZEB, OnEqualStampsTheFirstFoundStays) {
    ZebMachine machine;
    machine.Client("AAA", &kRegistered, kDay2);
    machine.Client("BBB", &kPlaceholder, kDay2);
    machine.Client("AAA/SUB", &kPlaceholder, kDay1);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"})), 0);
    EXPECT_EQ(RecordedPath(machine), "C:\\AAA");
}

TEST(FindZEB, AClientInTheRootOfC) {
    ZebMachine machine;
    machine.Client("", &kRegistered, kDay1);
    // This call searches and records, and the one at the end starts from the recorded "C:", so the
    // root is covered on both ways to the database.
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"})), 0);
    EXPECT_EQ(RecordedPath(machine), "C:");
    // "C:" and "\idb\main.idx" make the database path.
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"})), 0);
}

TEST(ZEBIsInstalledAndRegistered, ARecordedDirectoryIsTakenAsItIs) {
    struct Case {
        const char* what;
        std::string appPath;
        int expected;
    };
    // The database path adds the 13 characters of "\idb\main.idx" to the directory. With 109 D's
    // the directory has 112 characters and the path 125; with 121 D's they are 124 and 137. Both
    // must be refused with 7 and not cut short.
    const std::vector<Case> cases = {
        {"the directory is gone", "C:\\GONE", 3},
        {"a registered client", "C:\\ZEB", 0},
        {"too long for its database path", "C:\\" + std::string(109, 'D'), 7},
        {"filling the whole buffer", "C:\\" + std::string(121, 'D'), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZebMachine machine;
        machine.Client("ZEB", &kRegistered, kDay1);
        // This newer placeholder is a decoy: a search of drive C would pick it and answer 1.
        // Results 3, 0 and 7 with AppPath unchanged show that a recorded directory, even a useless
        // one, is neither replaced nor searched around.
        machine.Client("OTHER", &kPlaceholder, kDay2);
        machine.WinIni("[ZIVU]\nAppPath=" + c.appPath + "\n");
        auto run = machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"});
        EXPECT_EQ(Result(run), c.expected) << run.err;
        EXPECT_EQ(RecordedPath(machine), c.appPath);
    }
}

const char* const kLocateQuestion =
    "Do you have a copy of Zebnet Online already installed?\n\nIf you answer 'Yes' below, "
    "you'll be asked to locate your current Zebnet Online directory.  It will only be "
    "necessary to prompt you for this information once.";

TEST(PromptForPath, TheUsersAnswers) {
    struct Case {
        const char* what;
        std::string script;
        int expected;
        std::string recorded;
    };
    // Cancelling answers 8 at either step, while "no" answers 3, the same as a recorded directory
    // that is gone. Only a chosen file leaves a record, and that is its directory without the file
    // name.
    const std::vector<Case> cases = {
        {"cancel", "when messagebox \"Zebnet Online\" press cancel\n", 8, "<none>"},
        {"no client", "when messagebox \"Zebnet Online\" press no\n", 3, "<none>"},
        {"the dialog cancelled",
         "when messagebox \"Zebnet Online\" press yes\nwhen openfile cancel\n", 8, "<none>"},
        {"the program chosen on drive D",
         "when messagebox \"Zebnet Online\" press yes\n"
         "when openfile choose \"D:\\ZEB\\ZIVU.EXE\"\n",
         0, "D:\\ZEB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The only client is on drive D, so the search of drive C comes up empty and the question
        // has to be asked.
        ZebMachine machine(
            "[drive C]\npath = drive_c\nkind = fixed\n[drive D]\npath = drive_d\nkind = fixed\n");
        machine.WriteFile("drive_d/ZEB/ZIVU.EXE", "client");
        machine.WriteFile("drive_d/ZEB/idb/main.idx", kRegistered);
        auto run = machine.ZebInfo({"ZEBISINSTALLEDANDREGISTERED"}, c.script);
        EXPECT_EQ(Result(run), c.expected) << run.err;
        EXPECT_EQ(RecordedPath(machine), c.recorded);
        auto boxes = test_support::EventsWith(run.transcript, "messagebox");
        // Exactly one box means that cancelling the dialog neither repeats the question nor brings
        // up a message. The style 0x23 below is MB_YESNOCANCEL with MB_ICONQUESTION.
        ASSERT_EQ(boxes.size(), 1u) << run.transcript;
        EXPECT_EQ(test_support::Count(run.transcript, test_support::MessageBoxEvent(
                                                          "Zebnet Online", kLocateQuestion, 0x23)),
                  1)
            << run.transcript;
    }
}

// Here 1 means found and 0 not found, the reverse of ZEBISINSTALLEDANDREGISTERED, where 0 is the
// good answer.
TEST(ZEBIsInstalled, TellsWhetherAClientIsBelowTheRecordedDirectory) {
    struct Case {
        const char* what;
        std::string winIni;
        int expected;
    };
    // The client is in C:\APPS\ZEB, so recording C:\APPS tests the descent into subfolders. The
    // last two cases answer 0 although that client exists: a recorded folder limits the search,
    // with no return to the whole drive.
    const std::vector<Case> cases = {
        {"nothing recorded: all of c:\\", "", 1},
        {"recorded client", "[ZIVU]\nAppPath=C:\\APPS\n", 1},
        {"recorded folder without a client", "[ZIVU]\nAppPath=C:\\EMPTY\n", 0},
        {"recorded folder gone", "[ZIVU]\nAppPath=C:\\GONE\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZebMachine machine;
        machine.Client("APPS/ZEB", &kRegistered, kDay1);
        std::filesystem::create_directories(machine.C("EMPTY/SUB"));
        machine.WinIni(c.winIni);
        auto run = machine.ZebInfo({"ZEBISINSTALLED"});
        EXPECT_EQ(Result(run), c.expected) << run.err;
    }
    ZebMachine empty;
    EXPECT_EQ(Result(empty.ZebInfo({"ZEBISINSTALLED"})), 0);
}

// The disk-space test of the install offer: more than 5,500,000 free bytes on one fixed
// drive; network and removable drives do not count, nor do several drives together.
TEST(IsDiskSpaceAvail, RoomOnOneFixedDrive) {
    struct Case {
        const char* what;
        std::string drives;
        bool room;
    };
    // The limit is strict, so one byte decides between the first two cases. Drives listed without
    // a kind count as fixed here.
    const std::vector<Case> cases = {
        {"exactly 5,500,000 bytes", "[drive C]\npath = drive_c\nfree = 5500000\n", false},
        {"5,500,001 bytes", "[drive C]\npath = drive_c\nfree = 5500001\n", true},
        {"a network drive with ample room",
         "[drive C]\npath = drive_c\nfree = 1K\n[drive N]\npath = drive_n\nkind = network\nfree = "
         "1G\n",
         false},
        {"two fixed drives that only together have room",
         "[drive C]\npath = drive_c\nfree = 3M\n[drive E]\npath = drive_e\nfree = 3M\n", false},
        {"a second fixed drive with room",
         "[drive C]\npath = drive_c\nfree = 1K\n[drive Z]\npath = drive_z\nfree = 6M\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZebMachine machine(c.drives);
        machine.Program("DISK1/SETUP.EXE");
        // The second answer serves only the message about missing room; when there is room it
        // stays unused.
        auto run = machine.ZebInfo(
            {"ZEBGOTO", "0", "NULL", "NULL", "C:\\DISK1\\SETUP.EXE", "NULL", "NULL"},
            "when messagebox \"Zebnet Online\" press yes\n"
            "when messagebox \"Zebnet Online\" press ok\n");
        auto boxes = test_support::EventsWith(run.transcript, "messagebox");
        if (c.room) {
            // The installer ran; no client was recorded, so the version test fails with 3.
            EXPECT_EQ(Result(run), 3) << run.err << run.transcript;
            EXPECT_EQ(boxes.size(), 1u) << run.transcript;
            // The installer writes its own start record from a separate process, so the test polls
            // for it.
            EXPECT_EQ(zebtest::WaitForStarts(machine, "DISK1/SETUP.EXE", 1).size(), 1u);
        } else {
            EXPECT_EQ(Result(run), 1) << run.err << run.transcript;
            // This has to be an ASSERT, since boxes[1] is read next.
            ASSERT_EQ(boxes.size(), 2u) << run.transcript;
            EXPECT_NE(boxes[1].find("You don't have enough free disk space to install Zebnet "
                                    "Online for Windows."),
                      std::string::npos);
            EXPECT_TRUE(machine.Starts("DISK1/SETUP.EXE").empty());
        }
    }
}

}  // namespace
