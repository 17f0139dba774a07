// A compiled resource file as outside input: the .res reader, then every reader of the
// resources in it (icon images, dialog templates), must stay inside the bytes they are given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "user/dialog_template.h"
#include "user/resource_file.h"
#include "user/resource_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy, so that a read past the end is a read past a heap block the sanitizer watches.
    std::vector<uint8_t> bytes(data, data + size);
    auto entries = winhost::ReadResourceFile(bytes.data(), bytes.size());
    if (!entries) return 0;
    for (const auto& entry : *entries) {
        std::vector<uint8_t> body(entry.data, entry.data + entry.size);
        if (entry.type.IsId() && entry.type.id == 3) {
            winhost::IconImage image;
            winhost::DecodeIconImage(body.data(), body.size(), &image);
        }
        if (entry.type.IsId() && entry.type.id == 5)
            winhost::ReadDialogTemplate(body.data(), body.size());
    }
    return 0;
}
