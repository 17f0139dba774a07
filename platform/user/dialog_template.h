// Dialog templates (DIALOG and DIALOGEX resources, or a template a program built in
// memory) read into one form. Reading is bounded by the size it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Reads a template of either form; nullopt when it is damaged or runs past `size`.
WINHOST_TREE_CALL std::optional<DialogTemplate> ReadDialogTemplate(const uint8_t* bytes,
                                                                   size_t size);

}  // namespace winhost
