// The command-line host: operations by name in any case or by ordinal, the argument forms
// (NULL, numbers, @- from standard input), the output and exit status, and wrong usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeb_machine.h"

using zebtest::Result;
using zebtest::ZebMachine;
using Args = std::vector<std::string>;

namespace {

TEST(ZebInfoHost, CallsByNameOrOrdinal) {
    struct Case {
        Args args;
        int expected;
    };
    const std::vector<Case> cases = {
        {{"___EXPORTEDSTUB"}, 0},
        {{"@8"}, 0},
        {{"WEP", "0"}, 1},
        {{"@1", "-5"}, 1},
        {{"libmain", "0", "0", "0", "NULL"}, 1},
        {{"LIBMAIN", "7", "1", "4096", "anything"}, 1},
        {{"ZebIsRunning"}, 1},
        {{"@2"}, 1},
        {{"zebisonline"}, 1},
        {{"@9", "NULL"}, 7},
        {{"@12", "NULL", "0", "NULL", "NULL", "x", "y"}, 12},
    };
    ZebMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto run = machine.ZebInfo(c.args);
        EXPECT_EQ(run.out, "result=" + std::to_string(c.expected) + "\n") << run.err;
        EXPECT_EQ(run.status, c.expected);
    }
}

TEST(ZebInfoHost, WrongUsageExitsWith64) {
    const std::vector<Args> cases = {
        {},
        {"ZEBFLY"},
        {"@13"},
        {"@0"},
        {"@"},
        {"@2x"},
        {"ZEBISRUNNING", "extra"},
        {"ZEBISREGISTERED"},
        {"WEP", "many"},
        {"WEP", "40000"},
        {"ZEBLAUNCH", "NULL", "yes", "NULL", "NULL", "NULL", "NULL"},
        {"LIBMAIN", "0", "0", "-1", "NULL"},
    };
    ZebMachine machine;
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(nothing)" : args[0]);
        auto run = machine.ZebInfo(args);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: zebinfo OPERATION [ARGUMENT ...]"), std::string::npos);
    }
}

TEST(ZebInfoHost, ReadsTextsFromStandardInput) {
    ZebMachine machine;
    machine.WriteFile("drive_c/ZEB/idb/main.idx", std::string(10, '\0'));
    // Two texts from two lines: the first is the path, the second is unused here.
    auto run = machine.ZebInfo({"ZEBISREGISTERED", "@-"}, "", "C:\\ZEB\\idb\\main.idx\r\n");
    EXPECT_EQ(Result(run), 1) << run.err;
    auto missing = machine.ZebInfo({"ZEBISREGISTERED", "@-"}, "", "");
    EXPECT_EQ(Result(missing), 3);
}

// Standard input is read in blocks: each @- takes the next line, and a line longer than the
// longest text any operation takes (1,023 characters) is refused as wrong usage at once.
TEST(ZebInfoHost, StandardInputLinesFollowEachOtherAndHaveALimit) {
    ZebMachine machine;
    // The second line is the screen name: 130 characters make the command line too long (14).
    std::string name(130, 'n');
    auto launch = machine.ZebInfo({"ZEBLAUNCH", "@-", "0", "@-", "NULL", "NULL", "NULL"}, "",
                                  "ignored\n" + name + "\n");
    EXPECT_EQ(Result(launch), 14) << launch.err;

    struct Case {
        size_t length;
        bool refused;
    } cases[] = {{1023, false}, {1024, true}, {10u << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto run =
            machine.ZebInfo({"ZEBISREGISTERED", "@-"}, "", std::string(c.length, 'x') + "\r\n");
        if (c.refused) {
            EXPECT_EQ(run.status, 64);
            EXPECT_NE(
                run.err.find("zebinfo: a line of standard input is longer than 1023 characters"),
                std::string::npos)
                << run.err;
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_EQ(Result(run), 3) << run.err;
        }
    }
}

}  // namespace
