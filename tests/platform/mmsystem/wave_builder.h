// Wave files built byte by byte for the sound tests.
#pragma once

#include <cstdint>
#include <string>

namespace mmsystem_test {

inline void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}
inline void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

// A RIFF WAVE of `sampleBytes` bytes of PCM; `dataSizeClaimed` (when non-zero) is what the
// data chunk's header says, which may be more than it holds.
inline std::string Wave(int rate, int bits, int channels, uint32_t sampleBytes,
                        uint32_t dataSizeClaimed = 0, uint16_t format = 1) {
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, uint16_t(channels));
    Put32(fmt, uint32_t(rate));
    Put32(fmt, uint32_t(rate * channels * bits / 8));
    Put16(fmt, uint16_t(channels * bits / 8));
    Put16(fmt, uint16_t(bits));
    std::string body = "WAVE";
    body += "LIST";  // a chunk the player skips
    Put32(body, 3);
    body += std::string("abc") + '\0';  // odd size, padded
    body += "fmt ";
    Put32(body, uint32_t(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, dataSizeClaimed ? dataSizeClaimed : sampleBytes);
    body += std::string(sampleBytes, char(bits == 8 ? 0x80 : 0));
    std::string file = "RIFF";
    Put32(file, uint32_t(body.size()));
    return file + body;
}

}  // namespace mmsystem_test
