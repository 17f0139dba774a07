// The shuffle's place as a person or a broken file may leave it in control.ini: read back,
// then drawn from a catalog of a size the input gives. Every draw must be a picture of the
// catalog, and the place must read back as written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sources/shuffle_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t total = (data[0] | data[1] << 8) % 5000;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text = text.substr(0, text.find('\0'));
    ShuffleOrder order;
    order.Restore(text.c_str());
    for (int i = 0; i < 50; ++i) {
        int32_t n = order.Next(total, static_cast<uint32_t>(i));
        if (total == 0 ? n != -1 : (n < 0 || n >= total)) std::abort();
    }
    char place[kShuffleTextSize];
    order.Describe(place, sizeof place);
    ShuffleOrder again;
    again.Restore(place);
    char back[kShuffleTextSize];
    again.Describe(back, sizeof back);
    if (std::strcmp(place, back) != 0) std::abort();
    return 0;
}
