// The compiled resource file (.res, the 32-bit format windres writes) of a module, read
// into a table, and the resource lookups the loaders share. Every read is bounded by the
// image: a damaged file gives an empty table, never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <win/windef.h>
#include <winhost/visibility.h>

namespace winhost {

// A resource type or name: a number, or a text (kept upper case; names match without
// regard to case).
struct ResourceName {
    uint16_t id = 0;
    std::string text;  // empty when id names it
    bool IsId() const { return text.empty(); }
};

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    uint16_t memoryFlags = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Reads a whole .res image. nullopt when any header or length in it is damaged.
WINHOST_TREE_CALL std::optional<std::vector<ResourceEntry>> ReadResourceFile(const uint8_t* bytes,
                                                                             size_t size);

// The table of a module (null: the program's own), read once; empty when it has none.
const std::vector<ResourceEntry>& ModuleResources(HINSTANCE instance);

// A name as the calls take it: MAKEINTRESOURCE(n), "#n", or a text.
ResourceName ResourceNameFrom(LPCSTR name);

// The first resource of the type and name in the module (any language), or null.
const ResourceEntry* FindModuleResource(HINSTANCE instance, const ResourceName& type,
                                        const ResourceName& name);

// Reads a NUL-terminated UTF-16 text at `offset` of [data, data + size); advances offset
// past its NUL. nullopt when the text runs past the end.
std::optional<std::string> ReadUtf16Z(const uint8_t* data, size_t size, size_t* offset);

// The text of string `id` of the module's string tables; false when it has none.
bool FindResourceString(HINSTANCE instance, UINT id, std::string* text);

}  // namespace winhost
