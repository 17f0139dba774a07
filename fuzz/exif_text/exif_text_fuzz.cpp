// Any bytes as an EXIF block (a TIFF header and its directories): its words come out within
// their lengths, and no read goes past the bytes given (the sanitizers watch).
#include <cstdint>
#include <vector>

#include "photo_text.h"
#include "support/check.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly `size`, so overreads are caught
    pic::ExifText text;
    pic::ReadExifText(bytes.data(), bytes.size(), text);
    for (const std::string* word : {&text.make, &text.model, &text.description, &text.title})
        Check(word->size() <= pic::kLongestText);
    Check(text.dateTimeOriginal.size() <= size && text.xmp.size() <= size);
    return 0;
}
