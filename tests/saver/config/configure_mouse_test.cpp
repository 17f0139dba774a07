// The configuration dialog operated by the mouse alone, at the places its controls show on
// the screen: each of them lies under a group box, which lets the clicks through.
#include <gtest/gtest.h>

#include <string>

#include <win/windows.h>
#include <winhost/module_registry.h>
#include <winhost/script.h>
#include <winhost/testing.h>

#include "host/lumisca.h"
#include "resources/lumisca_ids.h"
#include "saver_test_support.h"

namespace {

INT_PTR CALLBACK Probe(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

std::string Option(const std::string& key) {
    for (const auto& [name, value] : saver_test::SectionEntries(
             saver_test::WindowsFileText("control.ini"), saver_test::kSaverSection))
        if (name == key) return value;
    return "<missing>";
}

TEST(ConfigureByMouse, ClicksAtTheControlsSetTheOptions) {
    winhost::testing::TestMachine machine;
    saver_test::WriteWindowsFile("control.ini", std::string("[") + saver_test::kSaverSection +
                                                    "]\nSlideTime=9\nRandom=FALSE\n");
    HINSTANCE instance = winhost::ProgramInstance();
    // Where the controls show: the same template made with a procedure that leaves it where
    // the template puts it, as the dialog's own procedure does.
    HWND probe = CreateDialog(instance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), nullptr, Probe);
    ASSERT_NE(probe, nullptr);
    auto place = [&](int id, bool upperArrow = false) {
        RECT r{};
        GetWindowRect(GetDlgItem(probe, id), &r);
        int y = upperArrow ? r.top + 2 : (r.top + r.bottom) / 2;
        return std::to_string((r.left + r.right) / 2) + " " + std::to_string(y);
    };
    std::string script = "when dialog 2003\nend\n";
    int at = 1000;
    for (const std::string& where :
         {place(ID_RANDOM), place(ID_VIEW_LANDSCAPE), place(ID_SIZE_256),
          place(ID_SLIDE_TIME_SPIN, true), place(ID_PW_PROTECTED), place(IDOK)}) {
        script += "at " + std::to_string(at) + " click left " + where + "\n";
        at += 200;
    }
    DestroyWindow(probe);
    std::string message;
    auto parsed = winhost::ParseScript(script, "mouse.script", &message);
    ASSERT_TRUE(parsed) << message;
    winhost::InstallScript(*parsed);

    char commandLine[] = "/c";
    EXPECT_EQ(LumiscaMain(instance, nullptr, commandLine, SW_SHOWNORMAL), 1);
    EXPECT_EQ(Option("Random"), "TRUE");
    EXPECT_EQ(Option("ViewMode"), "527");
    EXPECT_EQ(Option("PcdSizeMode"), "532");
    EXPECT_EQ(Option("SlideTime"), "10");
    EXPECT_EQ(Option("PWProtected"), "1");
}

}  // namespace
