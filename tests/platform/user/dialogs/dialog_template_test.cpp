// DIALOG and DIALOGEX templates as windres compiles them, read back field by field, and a
// damaged template refused at every length it can be cut to.
#include <win/windows.h>

#include <gtest/gtest.h>

#include <vector>

#include <winhost/module_registry.h>

#include "user/dialog_template.h"

namespace {

// Loads dialog resources linked into the test program and checks what winhost::ReadDialogTemplate
// makes of their raw bytes. TemplateBytes copies a resource into a vector of its own, so a test
// can shorten the bytes at will; a resource that is not found records a failure and gives an empty
// vector. Two tests compare the parsed dialog with known values, one for the plain form and one
// for the extended form. The last feeds shortened copies of both to the same reader and expects
// each to be refused.
std::vector<uint8_t> TemplateBytes(LPCSTR name) {
    HRSRC resource = FindResourceA(winhost::ProgramInstance(), name, RT_DIALOG);
    EXPECT_NE(resource, nullptr);
    if (!resource) return {};
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, resource));
}

TEST(DialogTemplate, PlainDialogWithFontAndEveryControl) {
    std::vector<uint8_t> bytes = TemplateBytes(MAKEINTRESOURCE(100));
    auto dialog = winhost::ReadDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->extended);
    EXPECT_EQ(dialog->style & (DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT),
              static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(dialog->x, 20);
    EXPECT_EQ(dialog->cx, 260);
    EXPECT_EQ(dialog->cy, 180);
    EXPECT_EQ(dialog->caption, "Every Control");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->faceName, "MS Sans Serif");
    // Has to be an ASSERT: the rows below index items up to 19, and a shorter list would be read
    // past its end.
    ASSERT_EQ(dialog->items.size(), 22u);

    struct Expected {
        size_t index;
        const char* cls;
        uint32_t id;
        const char* text;
        DWORD styleBits;
    } expected[] = {
        {0, "STATIC", 0xFFFF, "&Name:", SS_LEFT},
        {1, "EDIT", 101, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {3, "EDIT", 102, "", ES_PASSWORD},
        {5, "SCROLLBAR", 104, "", SBS_VERT},
        {6, "BUTTON", 0xFFFF, "Options", BS_GROUPBOX},
        {7, "BUTTON", 111, "R&andom", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
        {13, "BUTTON", 125, "La&rge", BS_AUTORADIOBUTTON},
        {14, "LISTBOX", 131, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL},
        {16, "COMBOBOX", 141, "", CBS_DROPDOWNLIST | CBS_SORT},
        {17, "STATIC", 151, "#1", SS_ICON},
        {19, "BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON},
    };
    for (const auto& e : expected) {
        const auto& item = dialog->items[e.index];
        EXPECT_EQ(item.className, e.cls) << e.index;
        // A control declared with id -1 reads back as 0xFFFF, the 16-bit word of a plain template,
        // not widened to 0xFFFFFFFF.
        EXPECT_EQ(item.id, e.id) << e.index;
        EXPECT_EQ(item.text, e.text) << e.index;
        // Only the bits named in the row are compared, so further style bits on the control do not
        // fail the test.
        EXPECT_EQ(item.style & e.styleBits, e.styleBits) << e.index;
        EXPECT_TRUE(item.style & WS_CHILD) << e.index;
    }
    EXPECT_FALSE(dialog->items[13].style & WS_TABSTOP);  // NOT WS_TABSTOP
    // The four numbers are dialog units as the template stores them; the reader does no scaling to
    // pixels.
    const auto& list = dialog->items[14];
    EXPECT_EQ(list.x, 6);
    EXPECT_EQ(list.y, 70);
    EXPECT_EQ(list.cx, 100);
    EXPECT_EQ(list.cy, 50);
}

TEST(DialogTemplate, ExtendedDialogWithWeightAndItalicFont) {
    // Lower case here and "EXBOX" in the last test: resource names are matched without regard to
    // case.
    std::vector<uint8_t> bytes = TemplateBytes("exbox");
    auto dialog = winhost::ReadDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->extended);
    EXPECT_TRUE(dialog->style & DS_CENTER);
    EXPECT_EQ(dialog->caption, "Extended");
    EXPECT_EQ(dialog->pointSize, 10);
    EXPECT_EQ(dialog->weight, 700);
    EXPECT_TRUE(dialog->italic);
    EXPECT_EQ(dialog->faceName, "System");
    ASSERT_EQ(dialog->items.size(), 2u);
    EXPECT_EQ(dialog->items[0].className, "BUTTON");
    EXPECT_EQ(dialog->items[0].id, 301u);
    EXPECT_EQ(dialog->items[1].className, "EDIT");
    EXPECT_EQ(dialog->items[1].id, 302u);
    EXPECT_EQ(dialog->items[1].exStyle, static_cast<DWORD>(WS_EX_TRANSPARENT));
}

TEST(DialogTemplate, EveryCutOfATemplateIsRefused) {
    // The casts give both entries the one type that the braced list needs.
    for (LPCSTR name : {static_cast<LPCSTR>(MAKEINTRESOURCE(100)), static_cast<LPCSTR>("EXBOX")}) {
        std::vector<uint8_t> bytes = TemplateBytes(name);
        // With no bytes the loop below would not run once, and the test would pass having checked
        // nothing.
        ASSERT_FALSE(bytes.empty());
        // Cut anywhere before the last control's final word (the resource may be padded).
        for (size_t length = 0; length + 4 < bytes.size(); ++length) {
            // For 200 bytes the lengths 0 to 195 are tried. Each prefix gets its own buffer, so
            // the bytes after the cut are not there to be read by mistake.
            std::vector<uint8_t> cut(bytes.begin(),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(winhost::ReadDialogTemplate(cut.data(), cut.size()))
                << "length " << length;
        }
    }
}

}  // namespace
