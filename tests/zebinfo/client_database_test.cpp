// The client database readers, end to end through `zebinfo` on databases built record by
// record: the account question, the connection settings with the dial string, and the
// walk's answer to short, damaged and hostile files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zeb_machine.h"
#include "zebdb_builder.h"

using namespace zebdb;
using zebtest::Output;
using zebtest::Result;
using zebtest::ZebMachine;

namespace {

// This is the DOS name of the host file that the tests write as machine.C("ZEB/idb/main.idx"). The
// two spellings must stay in step, or zebinfo would look for a database nobody wrote.
const char* const kDatabasePath = "C:\\ZEB\\idb\\main.idx";

// Takes ints so that values such as 0xFF can be listed without a narrowing error. The string's
// length comes from the list, not from a NUL, so zero bytes are kept and Bytes({}) gives an empty
// record.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// One database and the answer it must give. The rows are filled by position, so the order of the
// fields matters.
struct RegisteredCase {
    const char* what;
    std::string database;
    // 0 means a real account was found, 1 that there is none or only the placeholder name, and 2
    // that the file is damaged.
    int expected;
};

// The placeholder is matched without regard to case, but its two trailing blanks are required. The
// first list not marked deleted settles the answer even when a later list would answer otherwise.
TEST(ZEBIsRegistered, AnswersFromTheFirstLiveAccountList) {
    // The size cases pin the limit for a wanted record at 1024 bytes. UserList("jdoe") counts for
    // 23 bytes, so 1024 - 23 = 1001 filler bytes still give 0, and one more gives 2. The limit
    // does not apply to records the question has no use for. Short data is also judged by kind: a
    // wanted record that is cut off gives 2, while an unwanted one claiming 60000 bytes just ends
    // the walk, and having found no account gives 1.
    const std::vector<RegisteredCase> cases = {
        {"placeholder in capitals, two blanks kept",
         Database().Add(kSettings, kUserList, UserList("NEW USER  ")).bytes(), 1},
        {"placeholder without its two blanks is a real name",
         Database().Add(kSettings, kUserList, UserList("New User")).bytes(), 0},
        {"a real account", Database().Add(kSettings, kUserList, UserList("jdoe")).bytes(), 0},
        {"an 11-character name without NUL",
         Database().Add(kSettings, kUserList, UserList("abcdefghijk")).bytes(), 0},
        {"deleted list passed over, live one answers",
         Database()
             .Add(kSettings, kUserList, UserList("jdoe"), kDeleted)
             .Add(kSettings, kUserList, UserList("New User  "))
             .bytes(),
         1},
        {"deleted placeholder passed over",
         Database()
             .Add(kSettings, kUserList, UserList("New User  "), kDeleted)
             .Add(kSettings, kUserList, UserList("jdoe"))
             .bytes(),
         0},
        {"only the first live list counts",
         Database()
             .Add(kSettings, kUserList, UserList("jdoe"))
             .Add(kSettings, kUserList, UserList("New User  "))
             .bytes(),
         0},
        {"no account list", Database().Add(kSettings, kPhone, "5551234").bytes(), 1},
        {"the 10-byte header alone", FileHeader(), 1},
        {"list too short for a first name",
         Database().Add(kSettings, kUserList, Bytes({1, 'j', 'd'})).bytes(), 1},
        {"list counting no account",
         Database().Add(kSettings, kUserList, UserList("jdoe", 0)).bytes(), 1},
        {"other groups and items are passed over",
         Database()
             .Add(0x1401, kUserList, UserList("New User  "))
             .Add(kSettings, 0x0011, "x")
             .Add(kSettings, kUserList, UserList("jdoe"))
             .bytes(),
         0},
        {"empty file", "", 2},
        {"header cut short", FileHeader().substr(0, 9), 2},
        {"record header cut short", FileHeader() + Record(kSettings, kPhone, "").substr(0, 21), 2},
        {"wrong record magic",
         FileHeader() + Record(kSettings, kUserList, UserList("jdoe"), 0, -1, 0x4553), 2},
        {"wanted record of 1025 bytes",
         FileHeader() +
             Record(kSettings, kUserList, UserList("jdoe") + std::string(1025 - 23, 'x')),
         2},
        {"wanted record of exactly 1024 bytes",
         FileHeader() +
             Record(kSettings, kUserList, UserList("jdoe") + std::string(1024 - 23, 'x')),
         0},
        {"unwanted record of 1025 bytes is passed over",
         Database()
             .Add(kSettings, kMpm, std::string(1025, 'm'))
             .Add(kSettings, kUserList, UserList("jdoe"))
             .bytes(),
         0},
        {"wanted record's data cut short",
         FileHeader() + Record(kSettings, kUserList, UserList("jdoe")).substr(0, 30), 2},
        {"unwanted record claiming more than the file holds ends the walk",
         FileHeader() + Record(kSettings, kPhone, "555", 0, 60000), 1},
    };
    // One machine serves all the cases because each case writes the database anew before its run.
    ZebMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::WriteHostFile(machine.C("ZEB/idb/main.idx"), c.database);
        auto run = machine.ZebInfo({"ZEBISREGISTERED", kDatabasePath});
        EXPECT_EQ(Result(run), c.expected) << run.out << run.err;
        // The answer comes out twice, in the printed result and as the exit status of zebinfo, and
        // both must agree.
        EXPECT_EQ(run.status, c.expected);
    }
}

TEST(ZEBIsRegistered, MissingPathsFoldersAndDevices) {
    // Drive D is the host's device folder (D:\ZERO would never end): a device, like a folder,
    // is not a file that can be opened as the database.
    ZebMachine machine(
        "[drive C]\npath = drive_c\nkind = fixed\n[drive D]\npath = /dev\nkind = fixed\n");
    std::filesystem::create_directories(machine.C("ZEB/idb/main.idx"));  // a folder

    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", "NULL"})), 7);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", "C:\\NONE\\idb\\main.idx"})), 3);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", "Q:\\ZEB\\idb\\main.idx"})), 3);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", kDatabasePath})), 3);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", "D:\\ZERO"})), 3);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBISREGISTERED", "D:\\NULL"})), 3);
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBDBEXTRACT", "D:\\ZERO"})), 3);  // D:\ZERO\idb\...
    // A named pipe as the database is refused at once (the timeout would end a wait for a
    // writer with 124).
    std::filesystem::create_directories(machine.C("PIPE/idb"));
    ASSERT_EQ(mkfifo(machine.C("PIPE/idb/main.idx").c_str(), 0644), 0);
    for (const char* call : {"ZEBISREGISTERED", "ZEBDBEXTRACT"}) {
        std::string path =
            std::string(call) == "ZEBDBEXTRACT" ? "C:\\PIPE" : "C:\\PIPE\\idb\\main.idx";
        auto run = machine.Run(zebtest::kHost, {call, path}, "", "", {"/usr/bin/timeout", "5"});
        EXPECT_EQ(Result(run), 3) << call << run.err;
    }
}

// The settings are held as text because they are compared with what zebinfo prints, numbers
// included. A setting that was not found is "0" for a number and "" for a text.
struct ExtractCase {
    const char* what;
    std::string database;
    int expected;
    std::string mpm, port, speed, phone, network;
};

// The dial string is put together in a fixed order, whatever the order of the records: T or F for
// the dial mode, the prefix, the call waiting code, the phone number. The prefix and the code go
// in only when their switch is 1. Unlike the account question, this walk also uses records marked
// deleted, so a later deleted "new" replaces "old".
TEST(ZEBDBExtract, ReadsTheSettingsAndComposesTheDialString) {
    // Dial mode 1 gives "T", prefix switch 1 lets "9," in, and call waiting switch 0 keeps "*70,"
    // out, so the result is "T9,5551234". The speed bytes 0x00 0x03 are the number 3, an index
    // into a table, which stands for 2400.
    const std::string full = Database()
                                 .Add(kSettings, kMpm, "mpm-text")
                                 .Add(kSettings, kComPort, Bytes({2}))
                                 .Add(kSettings, kSpeed, Bytes({0x00, 0x03}))
                                 .Add(kSettings, kNetwork, Bytes({4}))
                                 .Add(kSettings, kDialMode, Bytes({1}))
                                 .Add(kSettings, kPrefixSwitch, Bytes({1}))
                                 .Add(kSettings, kCallWaitSwitch, Bytes({0}))
                                 .Add(kDialing, kDialPrefix, "9,")
                                 .Add(kDialing, kCallWaitCode, "*70,")
                                 .Add(kSettings, kPhone, "5551234")
                                 .bytes();
    // Numbers are read with the high byte first: 00 00 01 02 FF gives 0x0102 = 258, the fifth byte
    // being ignored. The phone text is built with an explicit length of 7 so that the bytes after
    // its NUL really reach the file. Speed 10 is the last in its table (57600), while 11 gives 0.
    // In the dial string case each text fits alone, but 200 + 100 = 300 characters exceed 255, and
    // the call fails with no phone at all.
    const std::vector<ExtractCase> cases = {
        {"every setting; call waiting switched off", full, 0, "mpm-text", "2", "2400", "T9,5551234",
         "ZEBnet"},
        {"the 10-byte header alone", FileHeader(), 0, "", "0", "0", "", ""},
        {"both switches on, pulse dialling",
         Database()
             .Add(kSettings, kDialMode, Bytes({0}))
             .Add(kSettings, kPrefixSwitch, Bytes({1}))
             .Add(kSettings, kCallWaitSwitch, Bytes({0, 1}))
             .Add(kDialing, kDialPrefix, "9,")
             .Add(kDialing, kCallWaitCode, "*70,")
             .Add(kSettings, kPhone, "5551234")
             .bytes(),
         0, "", "0", "0", "F9,*70,5551234", ""},
        {"no dial mode: the string starts with the prefix",
         Database()
             .Add(kSettings, kPrefixSwitch, Bytes({1}))
             .Add(kDialing, kDialPrefix, "9,")
             .Add(kSettings, kPhone, "5551234")
             .bytes(),
         0, "", "0", "0", "9,5551234", ""},
        {"a prefix without its switch is left out",
         Database().Add(kDialing, kDialPrefix, "9,").Add(kSettings, kPhone, "5551234").bytes(), 0,
         "", "0", "0", "5551234", ""},
        {"a text ends at its NUL; numbers use at most four bytes",
         Database()
             .Add(kSettings, kPhone, std::string("555\0999", 7))
             .Add(kSettings, kComPort, Bytes({0x00, 0x00, 0x01, 0x02, 0xFF}))
             .Add(kSettings, kSpeed, Bytes({}))
             .bytes(),
         0, "", "258", "0", "555", ""},
        {"network 0 is the empty name; later records replace earlier ones, deleted or not",
         Database()
             .Add(kSettings, kNetwork, Bytes({5}))
             .Add(kSettings, kNetwork, Bytes({0}))
             .Add(kSettings, kSpeed, Bytes({10}))
             .Add(kSettings, kMpm, "old")
             .Add(kSettings, kMpm, "new", kDeleted)
             .bytes(),
         0, "new", "0", "57600", "", ""},
        {"numbers beyond their tables give none",
         Database()
             .Add(kSettings, kSpeed, Bytes({11}))
             .Add(kSettings, kNetwork, Bytes({6}))
             .Add(kSettings, kDialMode, Bytes({2}))
             .Add(kSettings, kPrefixSwitch, Bytes({2}))
             .Add(kDialing, kDialPrefix, "9,")
             .Add(kSettings, kPhone, "5551234")
             .bytes(),
         0, "", "0", "0", "5551234", ""},
        {"a text of 255 characters fits",
         Database().Add(kSettings, kMpm, std::string(255, 'm')).bytes(), 0, std::string(255, 'm'),
         "0", "0", "", ""},
        {"a text of 256 characters is refused, not cut",
         Database().Add(kSettings, kPhone, std::string(256, '5')).bytes(), 2, "", "0", "0", "", ""},
        {"a dial string over 255 characters is refused",
         Database()
             .Add(kSettings, kPrefixSwitch, Bytes({1}))
             .Add(kDialing, kDialPrefix, std::string(200, '9'))
             .Add(kSettings, kPhone, std::string(100, '5'))
             .bytes(),
         2, "", "0", "0", "", ""},
        {"a wanted record of 1025 bytes",
         Database().Add(kSettings, kMpm, std::string(1025, 'm')).bytes(), 2, "", "0", "0", "", ""},
        {"a file shorter than its header", FileHeader().substr(0, 4), 2, "", "0", "0", "", ""},
    };
    ZebMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::WriteHostFile(machine.C("ZEB/idb/main.idx"), c.database);
        // Only the client's folder is passed, so the reader has to add \idb\main.idx itself.
        auto run = machine.ZebInfo({"ZEBDBEXTRACT", "C:\\ZEB"});
        // A wrong result ends the whole test here, as the outputs compared below would mean little
        // after it.
        ASSERT_EQ(Result(run), c.expected) << run.out << run.err;
        // The completed path is expected in the failing cases too, so it must be written back
        // whether or not the database can be read.
        EXPECT_EQ(Output(run, "lpszZIVUPath"), "C:\\ZEB\\idb\\main.idx");
        EXPECT_EQ(Output(run, "lpszMPM"), c.mpm);
        EXPECT_EQ(Output(run, "lpwComPort"), c.port);
        EXPECT_EQ(Output(run, "lpwSpeed"), c.speed);
        EXPECT_EQ(Output(run, "lpszPhone"), c.phone);
        EXPECT_EQ(Output(run, "lpszNetwork"), c.network);
    }
}

// The path argument is both input and output. One that already ends in \idb\main.idx must come
// back unchanged, not with the suffix doubled.
TEST(ZEBDBExtract, CompletesTheDatabasePathInTheCallersBuffer) {
    ZebMachine machine;
    test_support::WriteHostFile(machine.C("ZEB/idb/main.idx"),
                                Database().Add(kSettings, kPhone, "5551234").bytes());

    auto completed = machine.ZebInfo({"ZEBDBEXTRACT", "C:\\ZEB\\idb\\main.idx"});
    EXPECT_EQ(Result(completed), 0);
    EXPECT_EQ(Output(completed, "lpszZIVUPath"), "C:\\ZEB\\idb\\main.idx");
    EXPECT_EQ(Output(completed, "lpszPhone"), "5551234");

    // The suffix is compared with case: in other letters it is appended once more.
    auto otherCase = machine.ZebInfo({"ZEBDBEXTRACT", "C:\\ZEB\\IDB\\MAIN.IDX"});
    EXPECT_EQ(Result(otherCase), 3);
    // The lengthened path names no file, hence the 3, yet the caller still gets it back and can
    // see what was tried.
    EXPECT_EQ(Output(otherCase, "lpszZIVUPath"), "C:\\ZEB\\IDB\\MAIN.IDX\\idb\\main.idx");
    EXPECT_EQ(Output(otherCase, "lpszPhone"), "");

    EXPECT_EQ(Result(machine.ZebInfo({"ZEBDBEXTRACT", "NULL"})), 7);
    // A folder that does not exist fails only when the database is opened, so it gives 3 and not
    // the 7 of an absent argument.
    EXPECT_EQ(Result(machine.ZebInfo({"ZEBDBEXTRACT", "C:\\NOWHERE"})), 3);
}

}  // namespace
