// Any bytes as an XMP packet: its title and description come out within their length, and no
// read goes past the bytes given (the sanitizers watch).
#include <cstdint>
#include <string_view>
#include <vector>

#include "photo_text.h"
#include "support/check.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exactly `size`, so overreads are caught
    pic::XmpText text = pic::ReadXmpText(std::string_view(bytes.data(), bytes.size()));
    Check(text.title.size() <= pic::kLongestText);
    Check(text.description.size() <= pic::kLongestText);
    return 0;
}
