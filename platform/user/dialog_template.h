// Dialog templates (DIALOG and DIALOGEX resources, or a template a program built in
// memory) read into one form. Reading is bounded by the size it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <win/styles.h>
#include <win/windef.h>

#include "resource_file.h"

#include <winhost/visibility.h>

namespace winhost {

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t id = 0;
    std::string className;  // "BUTTON", "EDIT", ... for the predefined atoms
    std::string text;       // "#n" when the template gives a resource number
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DIALOGEX
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    ResourceName menu;                 // id 0 and no text: none
    std::string className;             // empty: the dialog class
    std::string caption;
    int pointSize = 0;  // with DS_SETFONT
    int weight = 0;
    bool italic = false;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// A dialog the layer builds in memory (its file and folder dialogs): a modal frame centred on
// the screen, in the dialogs' font, `cx` by `cy` dialog units.
inline DialogTemplate LayerDialogTemplate(const std::string& caption, int cx, int cy) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.caption = caption;
    dialog.pointSize = 8;
    dialog.faceName = "MS Sans Serif";
    return dialog;
}

// Adds a visible child control of the class given to a template the layer builds.
inline void AddDialogItem(DialogTemplate& dialog, const char* cls, const char* text, int id,
                          DWORD style, int x, int y, int cx, int cy) {
    DialogItemTemplate item;
    item.className = cls;
    item.text = text;
    item.id = static_cast<uint32_t>(id & 0xFFFF);
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    dialog.items.push_back(item);
}

// Reads a template of either form; nullopt when it is damaged or runs past `size`.
WINHOST_TREE_CALL std::optional<DialogTemplate> ReadDialogTemplate(const uint8_t* bytes,
                                                                   size_t size);

}  // namespace winhost
