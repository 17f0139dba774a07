// FNV-1a, a quick hash that tells texts apart (never a guard against a chosen collision),
// in 32 or 64 bits, over the bytes as given or as `map` turns each one, from the basis or
// from where an earlier call left off.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace winhost {

struct SameByte {
    unsigned char operator()(unsigned char c) const { return c; }
};

template <typename Hash>
constexpr Hash Fnv1aBasis() {
    static_assert(std::is_same_v<Hash, uint32_t> || std::is_same_v<Hash, uint64_t>);
    if constexpr (std::is_same_v<Hash, uint64_t>)
        return 14695981039346656037ull;
    else
        return 2166136261u;
}

// The hash so far with one more byte, for callers that choose their bytes as they go.
template <typename Hash>
constexpr Hash Fnv1aStep(Hash hash, unsigned char byte) {
    const Hash prime =
        std::is_same_v<Hash, uint64_t> ? static_cast<Hash>(1099511628211ull) : Hash{16777619u};
    return static_cast<Hash>((hash ^ byte) * prime);
}

template <typename Hash, typename Map = SameByte>
Hash Fnv1a(std::string_view bytes, Map map = {}, Hash start = Fnv1aBasis<Hash>()) {
    Hash hash = start;
    for (char c : bytes) hash = Fnv1aStep(hash, map(static_cast<unsigned char>(c)));
    return hash;
}

}  // namespace winhost
