// Any bytes as an image pack: the header test, then every resolution decoded and turned, and
// written straight into rows (true colour and grey) where its rows stay rows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pcd::PackInfo info = pcd::ReadPackInfo(data, size);
    if (!info.isImagePack) return 0;
    for (int resolution : {pcd::kBase16, pcd::kBase4, pcd::kBase}) {
        pcd::RgbPicture picture = pcd::DecodePicture(data, size, resolution, info.rotation);
        if (picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3)
            __builtin_trap();
        for (bool grey : {false, true}) {
            const size_t stride =
                static_cast<size_t>(pcd::StoredWidth(resolution)) * (grey ? 1 : 3);
            std::vector<uint8_t> rows(stride * pcd::StoredHeight(resolution));
            pcd::WriteUprightRows(data, size, resolution, info.rotation, grey, rows.data(), stride,
                                  nullptr, nullptr);
        }
    }
    return 0;
}
