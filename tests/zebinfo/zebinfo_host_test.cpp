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
    machine.Write("drive_c/ZEB/idb/main.idx", std::string(10, '\0'));
    // Two texts from two lines: the first is the path, the second is unused here.
    auto run = machine.ZebInfo({"ZEBISREGISTERED", "@-"}, "", "C:\\ZEB\\idb\\main.idx\r\n");
    EXPECT_EQ(Result(run), 1) << run.err;
    auto missing = machine.ZebInfo({"ZEBISREGISTERED", "@-"}, "", "");
    EXPECT_EQ(Result(missing), 3);
}

}  // namespace
