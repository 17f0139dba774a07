// Builds client databases ("idb\main.idx") record by record: a 10-byte file header, then
// records of a 22-byte header (magic 0x4552, GID item and group, length, flags, three
// uninterpreted words) and their data. Little-endian headers; numbers in the data are
// big-endian, as the client stores them.
#pragma once

#include <cstdint>
#include <string>

namespace zebdb {

constexpr uint16_t kSettings = 0x1400;
constexpr uint16_t kDialing = 0x1402;
constexpr uint16_t kVersion = 0x0006;
constexpr uint16_t kPhone = 0x000A;
constexpr uint16_t kUserList = 0x0010;
constexpr uint16_t kSpeed = 0x0011;
constexpr uint16_t kNetwork = 0x0013;
constexpr uint16_t kComPort = 0x0015;
constexpr uint16_t kDialMode = 0x0016;
constexpr uint16_t kPrefixSwitch = 0x0017;
constexpr uint16_t kCallWaitSwitch = 0x0018;
constexpr uint16_t kMpm = 0x002D;
constexpr uint16_t kDialPrefix = 0x0000;
constexpr uint16_t kCallWaitCode = 0x0004;
constexpr uint16_t kDeleted = 0x0400;

inline void PutWord(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void PutLong(std::string& out, uint32_t value) {
    PutWord(out, static_cast<uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<uint16_t>(value >> 16));
}

inline std::string FileHeader() {
    std::string out;
    PutWord(out, 0x4449);  // magic: read, not interpreted
    PutLong(out, 0);       // gid
    PutLong(out, 0);       // space
    return out;
}

// One record; `length` other than -1 writes that length whatever the data are.
inline std::string Record(uint16_t group, uint16_t item, const std::string& data,
                          uint16_t flags = 0, int length = -1, uint16_t magic = 0x4552) {
    std::string out;
    PutWord(out, magic);
    PutWord(out, item);
    PutWord(out, group);
    PutWord(out, static_cast<uint16_t>(length < 0 ? data.size() : length));
    PutWord(out, flags);
    PutLong(out, 0);  // lastused
    PutLong(out, 0);  // expiration
    PutLong(out, 0);  // offset
    return out + data;
}

// The account list: count, then the first entry's 11-byte name and 11-byte password.
inline std::string UserList(const std::string& name, uint8_t count = 1) {
    std::string out(1, static_cast<char>(count));
    std::string field = name.substr(0, 11);
    field.resize(11, '\0');
    out += field;
    out += std::string(11, '\0');
    return out;
}

// A version record's data: the level is the second byte.
inline std::string VersionData(uint8_t level) {
    return std::string{'\x01', static_cast<char>(level)};
}

class Database {
  public:
    Database() : bytes_(FileHeader()) {}
    Database& Add(uint16_t group, uint16_t item, const std::string& data, uint16_t flags = 0) {
        bytes_ += Record(group, item, data, flags);
        return *this;
    }
    Database& Raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace zebdb
