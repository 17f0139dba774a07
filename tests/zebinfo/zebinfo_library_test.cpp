// ZEBINFO linked straight into a host: LibMain has run by the time the host calls, the
// module table gives the exports by name and ordinal, and the questions about a running
// client are answered from the programs and windows on the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <win/windows.h>
#include <winhost/machine.h>
#include <winhost/module_registry.h>
#include <winhost/started_programs.h>
#include <winhost/testing.h>
#include <winhost/testing_user.h>
#include <winhost/transcript.h>

#include "zebinfo.h"

namespace {

TEST(ZebInfoLibrary, ExportsByNameAndOrdinal) {
    winhost::testing::TestMachine machine;
    // GetModuleHandle loads nothing, so a handle here shows that linking alone registered the
    // module. LoadLibrary, given the name with its extension, must then find that same module and
    // not make a second one.
    HMODULE library = GetModuleHandle("ZEBINFO");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadLibrary("ZEBINFO.DLL"), library);
    struct Export {
        const char* name;
        int ordinal;
        void* address;
    };
    // The expected addresses come from the linker, so the table is checked against the real
    // functions. Callers may bind by number alone, which makes each ordinal as fixed as its name.
    const Export exports[] = {
        {"WEP", 1, reinterpret_cast<void*>(&WEP)},
        {"ZEBISRUNNING", 2, reinterpret_cast<void*>(&ZEBISRUNNING)},
        {"LIBMAIN", 3, reinterpret_cast<void*>(&LIBMAIN)},
        {"ZEBISINSTALLED", 4, reinterpret_cast<void*>(&ZEBISINSTALLED)},
        {"ZEBDBEXTRACT", 5, reinterpret_cast<void*>(&ZEBDBEXTRACT)},
        {"ZEBINSTALL", 6, reinterpret_cast<void*>(&ZEBINSTALL)},
        {"ZEBISINSTALLEDANDREGISTERED", 7, reinterpret_cast<void*>(&ZEBISINSTALLEDANDREGISTERED)},
        {"___EXPORTEDSTUB", 8, reinterpret_cast<void*>(&___EXPORTEDSTUB)},
        {"ZEBISREGISTERED", 9, reinterpret_cast<void*>(&ZEBISREGISTERED)},
        {"ZEBGOTO", 10, reinterpret_cast<void*>(&ZEBGOTO)},
        {"ZEBISONLINE", 11, reinterpret_cast<void*>(&ZEBISONLINE)},
        {"ZEBLAUNCH", 12, reinterpret_cast<void*>(&ZEBLAUNCH)},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, e.name)), e.address);
        // MAKEINTRESOURCE puts the ordinal in the low word of a pointer whose upper part is zero,
        // which is how GetProcAddress tells a number from a name.
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCE(e.ordinal))),
                  e.address);
    }
    // Balances the LoadLibrary call above; GetModuleHandle takes no reference of its own.
    FreeLibrary(library);
}

TEST(ZebInfoLibrary, StringsLoadWithTheLibrarysInstance) {
    winhost::testing::TestMachine machine;
    HMODULE library = GetModuleHandle("ZEBINFO");
    char text[256] = "";
    // LoadString returns the number of characters copied and 0 for an unknown id, so this must
    // hold before the text is compared.
    ASSERT_GT(LoadString(library, 1013, text, sizeof text), 0);
    EXPECT_STREQ(text, "The installed version of Zebnet Online does not have URL support.");

    // The install question comes from the library's own table: LibMain gave it hAppInst.
    winhost::Script script;
    winhost::ScriptAnswer no;
    no.kind = winhost::ScriptAnswer::Kind::MessageBox;
    no.target = "Zebnet Online";
    no.button = "no";
    script.answers.push_back(no);
    winhost::testing::UseScript(script);
    // "No" to the offer answers 8, the same code as a cancelled question. The test never creates
    // C:\SETUP.EXE, and the refusal comes before it would be needed.
    EXPECT_EQ(ZEBGOTO(0, NULL, NULL, "C:\\SETUP.EXE", NULL, NULL), 8);
    EXPECT_NE(winhost::TranscriptText().find("Would you like to install a copy now?"),
              std::string::npos)
        << winhost::TranscriptText();
}

// The client's window: its third menu's first item reads "Sign Off" while it is signed on.
HMENU ClientMenu(const char* firstSessionItem, int menus = 3) {
    // Item ids follow the menu's position: 100 and 101 in the first popup, 200 and 201 in the
    // second, 300 and 301 in the third. Only the popup at index 2 receives firstSessionItem, so
    // with two menus that text appears nowhere.
    HMENU bar = CreateMenu();
    for (int i = 0; i < menus; ++i) {
        HMENU popup = CreatePopupMenu();
        AppendMenu(popup, MF_STRING, 100 * (i + 1), i == 2 ? firstSessionItem : "Item");
        AppendMenu(popup, MF_STRING, 100 * (i + 1) + 1, "Other");
        // With MF_POPUP the id argument carries the popup's handle. The bar then owns the popup,
        // and destroying the bar destroys it too.
        AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, i == 2 ? "&Session" : "Menu");
    }
    return bar;
}

TEST(ZEBIsOnline, ReadsTheSessionMenuOfTheClientWindow) {
    struct Case {
        const char* what;
        bool running;
        const char* title;
        const char* item;
        int menus;
        int expected;
    };
    // Each later case changes one thing from the first, so its 1 can be traced to that condition.
    // The title must have two blanks and the item must match in case. As with ZEBISRUNNING, 0 is
    // the yes answer.
    const Case cases[] = {
        {"signed on", true, "Zebnet  Online", "Sign Off", 3, 0},
        {"signed off", true, "Zebnet  Online", "Sign On", 3, 1},
        {"other case", true, "Zebnet  Online", "sign off", 3, 1},
        {"title with one blank", true, "Zebnet Online", "Sign Off", 3, 1},
        {"only two menus", true, "Zebnet  Online", "Sign Off", 2, 1},
        {"window but the program is not loaded", false, "Zebnet  Online", "Sign Off", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        winhost::testing::TestMachine machine;
        EXPECT_EQ(ZEBISRUNNING(), 1);
        // In the last case the window, title and menu all match but belong to OTHER.EXE, which
        // shows that a fitting window is not enough unless ZIVU.EXE is loaded.
        const char* program = c.running ? "ZIVU.EXE" : "OTHER.EXE";
        winhost::testing::DeclareRunningProgram(program);
        winhost::testing::DeclareForeignWindow(program, "ZivuMain", c.title,
                                               ClientMenu(c.item, c.menus));
        EXPECT_EQ(ZEBISRUNNING(), c.running ? 0 : 1);
        EXPECT_EQ(ZEBISONLINE(), c.expected);
        // Both questions must go back to 1 once the program has ended, so neither may keep an
        // earlier answer.
        winhost::testing::EndRunningProgram(program);
        EXPECT_EQ(ZEBISRUNNING(), 1);
        EXPECT_EQ(ZEBISONLINE(), 1);
    }
}

TEST(ZEBIsRunning, FindsTheClientThatZEBLaunchStarted) {
    winhost::testing::TestMachine machine;
    std::filesystem::create_directories(machine.driveC() / "ZEB");
    std::filesystem::copy_file(WINHOST_BINARY_DIR "/tests/zebinfo/zeb_fake_client",
                               machine.driveC() / "ZEB" / "ZIVU.EXE");
    // The fake client sleeps for 700 milliseconds so that it is still alive when ZEBISRUNNING is
    // asked right after the launch. Without the pause it could end first and the answer would
    // depend on timing.
    machine.WriteFile("drive_c/ZEB/ZIVU.EXE.sleep", "700");
    machine.WriteFile("drive_c/WINDOWS/WIN.INI", "[ZIVU]\nAppPath=C:\\ZEB\n");
    EXPECT_EQ(ZEBISRUNNING(), 1);
    // The directory comes from AppPath in WIN.INI, written just before. The folder holds no
    // database, and this launch still answers 0.
    ASSERT_EQ(ZEBLAUNCH(NULL, 1, NULL, NULL, NULL, NULL), 0);
    EXPECT_EQ(ZEBISRUNNING(), 0);
    // The program must have ended before the last question, or ZEBISRUNNING would still rightly
    // answer 0.
    EXPECT_TRUE(winhost::WaitForStartedPrograms(5000));
    EXPECT_EQ(ZEBISRUNNING(), 1);
}

}  // namespace

namespace {

TEST(ZEBIsInstalled, ASearchRecordThatCannotBeAllocatedFindsNothing) {
    winhost::testing::TestMachine machine;
    machine.WriteFile("drive_c/APPS/ZEB/ZIVU.EXE", "client");
    machine.WriteFile("drive_c/APPS/ZEB/idb/main.idx", std::string(10, '\0'));
    // This first answer proves that the client can be found, so the 0 that follows can only come
    // from the failed allocation. A caller cannot tell that 0 from "no client". The last call
    // shows that the failure leaves nothing behind.
    EXPECT_EQ(ZEBISINSTALLED(), 1);
    winhost::testing::FailAllocation(1);
    EXPECT_EQ(ZEBISINSTALLED(), 0);
    winhost::testing::FailAllocation(0);
    EXPECT_EQ(ZEBISINSTALLED(), 1);
}

}  // namespace

namespace {

// A quit message while the installer runs ends the watch: the offer answers 128, and the
// quit is the watch's to take.
TEST(ZEBGoTo, AQuitDuringTheInstallerWatchIsNotAwaited) {
    // The 10M free are above the 5,500,000 bytes the offer asks for, so the installer starts
    // without a message about room and one scripted "yes" is enough.
    winhost::testing::TestMachine machine("[drive C]\npath = drive_c\nkind = fixed\nfree = 10M\n");
    std::filesystem::create_directories(machine.driveC() / "DISK1");
    std::filesystem::copy_file(WINHOST_BINARY_DIR "/tests/zebinfo/zeb_fake_client",
                               machine.driveC() / "DISK1" / "SETUP.EXE");
    // Half a second of sleep keeps the installer running while the watch looks at the message
    // queue; had it already ended, the quit might not be what stops the watch.
    machine.WriteFile("drive_c/DISK1/SETUP.EXE.sleep", "500");
    winhost::Script script;
    winhost::ScriptAnswer yes;
    yes.kind = winhost::ScriptAnswer::Kind::MessageBox;
    yes.target = "Zebnet Online";
    yes.button = "yes";
    script.answers.push_back(yes);
    winhost::testing::UseScript(script);
    // Posted before the call, the quit is already waiting in this thread's queue when the watch
    // begins, so the test needs no second thread or timing.
    PostQuitMessage(0);
    EXPECT_EQ(ZEBGOTO(0, NULL, NULL, "C:\\DISK1\\SETUP.EXE", NULL, NULL), 128);
    MSG msg;
    // PeekMessage with PM_REMOVE would fetch a quit that was still queued. Another kind of message
    // may be there without failing the test.
    EXPECT_FALSE(PeekMessage(&msg, NULL, 0, 0, PM_REMOVE) && msg.message == WM_QUIT);
    EXPECT_NE(winhost::TranscriptText().find("winexec \"C:\\DISK1\\SETUP.EXE\" show=5"),
              std::string::npos);
    // ZEBGOTO returned without waiting for the installer, which may still be asleep, so the test
    // waits for it before the machine goes out of scope.
    EXPECT_TRUE(winhost::WaitForStartedPrograms(5000));
}

}  // namespace

namespace {

TEST(ZebInfoLibrary, ModuleIdentityAndMessageTable) {
    winhost::testing::TestMachine machine;
    HMODULE library = GetModuleHandle("ZEBINFO");
    ASSERT_NE(library, nullptr);
    winhost::Module* module = winhost::FindModule("ZEBINFO");
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->image->description, "ZEB Information Retriever And Launcher Library");
    EXPECT_TRUE(module->image->library);
    EXPECT_TRUE(module->initialized);  // LibMain ran when the library was linked in
    char text[512] = "";

    // Several ids are 1000 plus a result code: 1008 goes with the 8 of a cancelled question, and
    // 1012 with the 12 that ZEBLAUNCH gives when both of its last two texts are set. Renumbering a
    // string would part it from its code.
    const std::vector<std::pair<UINT, std::string>> strings = {
        {100, "Zebnet Online"},
        {1002,
         "The copy of Zebnet Online for Windows on your hard disk appears to be corrupted.  "
         "Please re-install it."},
        {1003,
         "Zebnet Online for Windows was previously installed on your hard disk, but its files "
         "have been moved or deleted.  Please re-install it."},
        {1004, "There is not enough free memory to run Zebnet Online for Windows at this time."},
        {1005, "This program has experienced a Miscellaneous Error."},
        {1007, "Zebnet Online for Windows cannot be found on disk."},
        {1008, "Zebnet Online for Windows will not run because you asked to cancel."},
        {1012, "A Keywork OR Url may be defined, but NOT both."},
        {1013, "The installed version of Zebnet Online does not have URL support."},
        {1128,
         "You do not have a recent version of Zebnet Online for Windows installed on your hard "
         "disk.  Would you like to install a copy now?"},
        {1130, "You don't have enough free disk space to install Zebnet Online for Windows."},
    };
    for (const auto& [id, expected] : strings) {
        // The buffer is shared by all rounds, so the count is checked as well as the text; a
        // failed load might leave the previous string in it.
        EXPECT_GT(LoadString(library, id, text, sizeof text), 0) << id;
        EXPECT_EQ(std::string(text), expected) << id;
    }
    // Codes 0, 1, 14 and 128 have no text of their own.
    for (UINT id : {1000u, 1001u, 1014u, 1128u + 1u})
        EXPECT_EQ(LoadString(library, id, text, 512), 0);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize("ZEBINFO", &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfo("ZEBINFO", handle, size, block.data()));
    const std::vector<std::pair<std::string, std::string>> values = {
        {"FileDescription", "ZEBINFO"},
        {"ProductName", "Zebnet Online"},
        {"FileVersion", "2.01.000"},
    };
    for (const auto& [key, value] : values) {
        LPVOID found = nullptr;
        UINT length = 0;
        // The key names the string table by language 0409, US English, and code page 04e4, which
        // is 1252. For "FileVersion" the path is \StringFileInfo\040904e4\FileVersion. The pointer
        // returned leads into block, so it is valid only as long as block is and must not be
        // freed.
        ASSERT_TRUE(VerQueryValue(block.data(), ("\\StringFileInfo\\040904e4\\" + key).c_str(),
                                  &found, &length))
            << key;
        EXPECT_STREQ(static_cast<const char*>(found), value.c_str()) << key;
    }
}

}  // namespace
