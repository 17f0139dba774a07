// Any bytes as a picture file whose words are read (JPEG, PNG, WebP or TIFF by their first
// bytes): every word comes out as valid UTF-8 of one line within its length, and no read goes
// past the bytes given (the sanitizers watch).
#include <cstdint>
#include <string>
#include <vector>

#include "photo_text.h"
#include "support/check.h"

using fuzz_support::Check;

namespace {

bool OneLineOfUtf8(const std::string& text, size_t longest) {
    if (text.size() > longest) return false;
    for (size_t i = 0; i < text.size();) {
        uint8_t lead = uint8_t(text[i]);
        if (lead < 0x20 || lead == 0x7F) return false;
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC2 ? 2
                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly `size`, so overreads are caught
    pic::PhotoText text = pic::ReadPhotoText(bytes.data(), bytes.size());
    Check(OneLineOfUtf8(text.camera, 2 * pic::kLongestText + 1));  // maker and model
    Check(OneLineOfUtf8(text.title, pic::kLongestText));
    Check(text.dateTaken.empty() || text.dateTaken.size() == 10 || text.dateTaken.size() == 19);
    return 0;
}
