// FNV-1a, a quick hash that tells texts apart (never a guard against a chosen collision),
// in 32 or 64 bits, over the bytes as given or as `map` turns each one.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace winhost {

struct SameByte {
    unsigned char operator()(unsigned char c) const { return c; }
};

template <typename Hash, typename Map = SameByte>
Hash Fnv1a(std::string_view bytes, Map map = {}) {
    static_assert(std::is_same_v<Hash, uint32_t> || std::is_same_v<Hash, uint64_t>);
    constexpr bool wide = std::is_same_v<Hash, uint64_t>;
    Hash hash = wide ? static_cast<Hash>(14695981039346656037ull) : static_cast<Hash>(2166136261u);
    const Hash prime = wide ? static_cast<Hash>(1099511628211ull) : static_cast<Hash>(16777619u);
    for (char c : bytes) {
        hash ^= map(static_cast<unsigned char>(c));
        hash *= prime;
    }
    return hash;
}

}  // namespace winhost
