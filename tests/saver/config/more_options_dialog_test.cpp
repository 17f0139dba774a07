// The More Options dialog as a person uses it: `lumisca --pictures DIR /c` headless, the
// settings dialog's "More Options..." button and its dialog answered by a script, then
// control.ini looked at. A machine of its own shows the settings dialog as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <winhost/testing.h>

#include "saver_test_support.h"

namespace {

using saver_test::RunLumisca;

class MoreOptionsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    std::string Option(const std::string& key) {
        for (const auto& [name, value] : saver_test::SectionEntries(
                 saver_test::WindowsFileText("control.ini"), saver_test::kSaverSection))
            if (name == key) return value;
        return "<missing>";
    }

    winhost::testing::TestMachine machine;
    std::filesystem::path folder = machine.prefix() / "Fotos";
};

TEST_F(MoreOptionsDialogTest, ItsChoicesAreWrittenOnOkAndNotOnCancel) {
    struct Case {
        const char* name;
        const char* answers;  // in MOREBOX
        const char* order;
        const char* clock;
        const char* fill;
        const char* motion;
        const char* monitors;
    } cases[] = {
        {"all changed",
         "  uncheck 3001\n  click 3004\n  click 3100\n  click 3105\n  check 3040\n  press 1\n",
         "Random", "TimeAndDate", "Off", "Lively", "Same"},
        {"pairs, gentle", "  click 3102\n  click 3104\n  press 1\n", "<missing>", "Off", "Pairs",
         "Gentle", "<missing>"},
        // The shuffle, the fill, the motion and the monitors as the front-end gives them: left
        // to its values.
        {"the clock alone", "  click 3003\n  press 1\n", "<missing>", "Time", "<missing>",
         "<missing>", "<missing>"},
        {"cancelled", "  click 3004\n  uncheck 3001\n  click 3105\n  check 3040\n  press 2\n",
         "<missing>", "<missing>", "<missing>", "<missing>", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saver_test::WriteWindowsFile("control.ini", "");
        auto run = RunLumisca(machine, {"--pictures", folder.string(), "/c"},
                              std::string("when dialog 2003\n  click 3000\n  press 2\nend\n"
                                          "when dialog MOREBOX\n") +
                                  c.answers + "end\n");
        ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
        EXPECT_NE(run.transcript.find("dialog open MOREBOX"), std::string::npos) << run.transcript;
        EXPECT_EQ(Option("Order"), c.order);
        EXPECT_EQ(Option("Clock"), c.clock);
        EXPECT_EQ(Option("Fill"), c.fill);
        EXPECT_EQ(Option("Motion"), c.motion);
        EXPECT_EQ(Option("Monitors"), c.monitors);
    }
}

// The caption's template is kept in UTF-8 and edited in the dialog's code page: a typed one is
// written in UTF-8, and one with characters the dialog cannot show stays as it was unless it
// is changed.
TEST_F(MoreOptionsDialogTest, TheCaptionTemplateIsKeptInUtf8) {
    struct Case {
        const char* name;
        const char* before;   // control.ini's saver section
        const char* answers;  // in MOREBOX
        const char* caption;
    } cases[] = {
        {"typed with a middle dot", "", "  set 3010 \"{date} \xB7 {folder}\"\n  press 1\n",
         "{date} \xC2\xB7 {folder}"},
        {"Cyrillic left alone", "Caption={title} \xE2\x80\x94 \xD0\x9C\xD0\xBE\n", "  press 1\n",
         "{title} \xE2\x80\x94 \xD0\x9C\xD0\xBE"},
        {"cancelled", "", "  set 3010 \"{name}\"\n  press 2\n", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saver_test::WriteWindowsFile(
            "control.ini", std::string("[") + saver_test::kSaverSection + "]\n" + c.before);
        auto run = RunLumisca(machine, {"--pictures", folder.string(), "/c"},
                              std::string("when dialog 2003\n  click 3000\n  press 2\nend\n"
                                          "when dialog MOREBOX\n") +
                                  c.answers + "end\n");
        ASSERT_EQ(run.status, 1) << run.errors << run.transcript;
        EXPECT_EQ(Option("Caption"), c.caption);
    }
}

TEST_F(MoreOptionsDialogTest, AMachineOfItsOwnHasNoButtonForIt) {
    auto run = RunLumisca(machine, {"/c"}, "when dialog 2003\n  click 3000\n  press 2\nend\n");
    EXPECT_EQ(run.transcript.find("MOREBOX"), std::string::npos) << run.transcript;
    EXPECT_EQ(Option("Order"), "<missing>");
}

}  // namespace
