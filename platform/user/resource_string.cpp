// LoadString: string tables are blocks of 16 counted UTF-16 strings; string n lives in
// block n / 16 + 1 at position n % 16.
#include <win/dialog.h>

#include <cstring>

#include "kernel/code_page.h"
#include "resource_file.h"

namespace winhost {

// The text of string `id` of the module; false when the module has no such string.
bool FindResourceString(HINSTANCE instance, UINT id, std::string* text) {
    ResourceName type{6, ""};
    ResourceName block{static_cast<uint16_t>((id & 0xFFFF) / 16 + 1), ""};
    const ResourceEntry* entry = FindModuleResource(instance, type, block);
    if (!entry) return false;
    size_t offset = 0;
    for (unsigned index = 0; index <= (id & 0xFFFF) % 16; ++index) {
        if (offset + 2 > entry->size) return false;
        size_t length = entry->data[offset] | (entry->data[offset + 1] << 8);
        offset += 2;
        if (length * 2 > entry->size - offset) return false;
        if (index == (id & 0xFFFF) % 16) {
            if (length == 0) return false;
            *text = AnsiFromUtf16(entry->data + offset, length);
            return true;
        }
        offset += length * 2;
    }
    return false;
}

}  // namespace winhost

extern "C" int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    std::string text;
    if (!winhost::FindResourceString(instance, id, &text)) {
        buffer[0] = 0;
        return 0;
    }
    size_t count = text.size() < static_cast<size_t>(bufferMax - 1)
                       ? text.size()
                       : static_cast<size_t>(bufferMax - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return static_cast<int>(count);
}
