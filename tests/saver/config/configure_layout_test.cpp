// The configuration dialog's layout as the saver makes it, the More Options button of a
// front-end run included: no two of its controls overlap, where a person would see one
// drawn over the other (group boxes hold controls by design and are left out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/module_registry.h>
#include <winhost/testing.h>

#include "common/saver_globals.h"
#include "config/more_options_dialog.h"
#include "resources/lumisca_ids.h"
#include "saver_test_support.h"
#include "settings/settings.h"

namespace {

INT_PTR CALLBACK Probe(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

struct Control {
    int id;
    RECT rect;
};

// The dialog's controls a person sees, group boxes left out.
std::vector<Control> SeenControls(HWND dialog) {
    std::vector<Control> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = "";
        GetClassName(child, name, sizeof name);
        const LONG style = GetWindowLong(child, GWL_STYLE);
        if (lstrcmpi(name, "Button") == 0 && (style & 0x0F) == BS_GROUPBOX) continue;
        if (!(style & WS_VISIBLE)) continue;
        Control control{GetDlgCtrlID(child), {}};
        GetWindowRect(child, &control.rect);
        controls.push_back(control);
    }
    return controls;
}

TEST(ConfigureLayout, NoTwoControlsOverlapWithMoreOptionsOffered) {
    winhost::testing::TestMachine machine;
    HINSTANCE instance = winhost::ProgramInstance();
    saverInstance = instance;
    LoadString(instance, IDS_SAVER_SECTION, saverSection, kSaverSectionSize);
    saver_test::WriteWindowsFile(
        "control.ini", std::string("[") + saver_test::kSaverSection + "]\nMoreOptions=TRUE\n");
    theSettings = new Settings();
    ASSERT_TRUE(theSettings->more.offered);
    HWND dialog = CreateDialog(instance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), nullptr, Probe);
    ASSERT_NE(dialog, nullptr);
    OfferMoreOptions(dialog);
    ASSERT_NE(GetDlgItem(dialog, ID_MORE_OPTIONS), nullptr);

    const std::vector<Control> controls = SeenControls(dialog);
    EXPECT_GT(controls.size(), 30u);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT both{};
            EXPECT_FALSE(IntersectRect(&both, &controls[i].rect, &controls[j].rect))
                << "controls " << controls[i].id << " and " << controls[j].id << " overlap";
        }
    DestroyWindow(dialog);
    delete theSettings;
    theSettings = nullptr;
}

}  // namespace
