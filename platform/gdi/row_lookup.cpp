/*
 * Translates rows of 8-bit pixels through a 256-entry table, into bytes or 32-bit colours. For
 * bytes, the processor is tested at run time and the row goes either to a vector loop or to the
 * scalar one; colours use the scalar loop. A separate test tells whether a byte table maps each
 * value to itself, in which case a lookup would change nothing.
 */
#include "gdi/row_lookup.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WINHOST_ROW_LOOKUP_VBMI 1
#endif

namespace winhost::gdi {
namespace {

// The table needs all 256 entries, since any byte can be an index and none is checked.
template <typename Pixel>
void LookupScalar(const uint8_t* in, const Pixel* table, Pixel* out, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        out[i] = table[in[i]];
        out[i + 1] = table[in[i + 1]];
        out[i + 2] = table[in[i + 2]];
        out[i + 3] = table[in[i + 3]];
    }
    for (; i < count; ++i) out[i] = table[in[i]];
}

#ifdef WINHOST_ROW_LOOKUP_VBMI
// 64 pixels at a time: two 128-entry permutes cover the table, the top bit of each index
// picks which one.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void LookupBytesVbmi(
    const uint8_t* in, const uint8_t* table, uint8_t* out, size_t count) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512i index = _mm512_loadu_si512(in + i);
        // The permutes read only the low 7 bits of each index. Index 0x85 picks entry 5 of both
        // halves, and its set top bit then selects the high one, table[133].
        __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        __mmask64 top = _mm512_movepi8_mask(index);
        _mm512_storeu_si512(out + i, _mm512_mask_blend_epi8(top, low, high));
    }
    if (i < count) {
        // For the last 1 to 63 pixels, the mask keeps loads and stores inside the row: a count of
        // 70 leaves 6 pixels and 6 set bits.
        __mmask64 rest = _bzhi_u64(~uint64_t{0}, unsigned(count - i));
        __m512i index = _mm512_maskz_loadu_epi8(rest, in + i);
        __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        __mmask64 top = _mm512_movepi8_mask(index);
        _mm512_mask_storeu_epi8(out + i, rest, _mm512_mask_blend_epi8(top, low, high));
    }
}

// Must be true before LookupBytesVbmi runs, as its instructions would fault on other processors.
// The answer is worked out once and kept.
bool HasVbmi() {
    static const bool has = __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2");
    return has;
}
#endif

}  // namespace

bool IsIdentityTable(const uint8_t* table) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

void LookupBytes(const uint8_t* in, const uint8_t* table, uint8_t* out, size_t count) {
#ifdef WINHOST_ROW_LOOKUP_VBMI
    if (HasVbmi()) {
        LookupBytesVbmi(in, table, out, count);
        return;
    }
#endif
    LookupScalar(in, table, out, count);
}

void LookupColours(const uint8_t* in, const uint32_t* table, uint32_t* out, size_t count) {
    LookupScalar(in, table, out, count);
}

}  // namespace winhost::gdi
