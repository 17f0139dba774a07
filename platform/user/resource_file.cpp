/*
 * Turns the bytes of a compiled resource file into a list of entries and finds entries by type and
 * name. A lookup gets the module's list from ModuleResources, which parses the file on first use
 * and keeps the result per module image. Names are brought to one form on both sides, a number or
 * upper-case text, so that they can be compared directly. Entries point into the image's bytes and
 * copy no data, so those bytes must outlive them.
 */
#include "resource_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include <winhost/module_registry.h>

#include "kernel/ansi_case.h"
#include "kernel/code_page.h"

namespace winhost {
namespace {

// Put together byte by byte, low byte first, so the address need not be aligned.
uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A type or name field of a resource header: 0xFFFF and a number, or a UTF-16 text.
bool ReadNameField(const uint8_t* header, size_t size, size_t* offset, ResourceName* out) {
    // A number takes 4 bytes, the 0xFFFF mark and the value; a text runs to its zero word. The
    // size passed in is the header's, so a name cannot run on into the data.
    if (*offset + 2 > size) return false;
    if (Word(header + *offset) == 0xFFFF) {
        if (*offset + 4 > size) return false;
        out->id = Word(header + *offset + 2);
        out->text.clear();
        *offset += 4;
        return true;
    }
    auto text = ReadUtf16Z(header, size, offset);
    if (!text || text->empty()) return false;
    out->id = 0;
    out->text = UpperAnsi(*text);
    return true;
}

// A number never equals a text, even one spelling the same digits.
bool SameName(const ResourceName& a, const ResourceName& b) {
    if (a.IsId() != b.IsId()) return false;
    return a.IsId() ? a.id == b.id : a.text == b.text;
}

}  // namespace

// On success the offset moves past the terminator: the bytes 41 00 00 00 at offset 8 give "A" and
// offset 12. Without a terminator inside size the result is nullopt and the offset stays put.
std::optional<std::string> ReadUtf16Z(const uint8_t* data, size_t size, size_t* offset) {
    size_t end = *offset;
    for (;;) {
        if (end + 2 > size) return std::nullopt;
        if (Word(data + end) == 0) break;
        end += 2;
    }
    std::string text = AnsiFromUtf16(data + *offset, (end - *offset) / 2);
    *offset = end + 2;
    return text;
}

std::optional<std::vector<ResourceEntry>> ReadResourceFile(const uint8_t* bytes, size_t size) {
    std::vector<ResourceEntry> entries;
    size_t at = 0;
    while (at < size) {
        // RESOURCEHEADER: DataSize, HeaderSize, TYPE, NAME, (DWORD align), DataVersion,
        // MemoryFlags, LanguageId, Version, Characteristics; then the data, DWORD aligned.
        if (size - at < 8) return std::nullopt;
        uint32_t dataSize = Dword(bytes + at);
        uint32_t headerSize = Dword(bytes + at + 4);
        // Each size is compared with what remains rather than added up, so a huge value cannot
        // overflow. The header must be checked first, or the subtraction for the data could wrap.
        if (headerSize < 8 || headerSize > size - at) return std::nullopt;
        if (dataSize > size - at - headerSize) return std::nullopt;
        const uint8_t* header = bytes + at;
        size_t offset = 8;
        ResourceEntry entry;
        if (!ReadNameField(header, headerSize, &offset, &entry.type)) return std::nullopt;
        if (!ReadNameField(header, headerSize, &offset, &entry.name)) return std::nullopt;
        // The fixed fields start on a DWORD boundary after the names, so offset 18 becomes 20.
        // With two numeric names it is 8 + 4 + 4 = 16, already aligned.
        offset = (offset + 3) & ~size_t{3};
        if (offset + 16 > headerSize) return std::nullopt;
        entry.memoryFlags = Word(header + offset + 4);
        entry.language = Word(header + offset + 6);
        entry.data = bytes + at + headerSize;
        entry.size = dataSize;
        // The file begins with an empty entry of type 0 that only marks the 32-bit format.
        if (!(entry.type.IsId() && entry.type.id == 0)) entries.push_back(std::move(entry));
        size_t next = at + headerSize + dataSize;
        // A 32-byte header with 5 bytes of data ends at 37, and the next entry starts at 40.
        // Padding may be absent after the last entry: the position then passes size and the loop
        // ends.
        next = (next + 3) & ~size_t{3};
        if (next <= at) return std::nullopt;
        at = next;
    }
    return entries;
}

const std::vector<ResourceEntry>& ModuleResources(HINSTANCE instance) {
    static std::mutex lock;
    static std::map<const ModuleImage*, std::vector<ResourceEntry>> tables;
    static const std::vector<ResourceEntry> none;
    if (!instance) instance = ProgramInstance();
    Module* module = ModuleFromHandle(instance);
    if (!module || !module->image || !module->image->resources) return none;
    std::lock_guard<std::mutex> hold(lock);
    auto found = tables.find(module->image);
    if (found != tables.end()) return found->second;
    // A file that cannot be read is stored as an empty list, so it is not parsed again. References
    // into a std::map survive later insertions, so the list can be used after the lock is
    // released.
    auto read = ReadResourceFile(module->image->resources, module->image->resourceSize);
    return tables.emplace(module->image, read ? std::move(*read) : std::vector<ResourceEntry>{})
        .first->second;
}

ResourceName ResourceNameFrom(LPCSTR name) {
    ResourceName out;
    if (IS_INTRESOURCE(name)) {
        out.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
        return out;
    }
    if (name[0] == '#') {
        unsigned value = 0;
        bool digits = name[1] != 0;
        for (const char* p = name + 1; *p; ++p) {
            // The limit is tested before multiplying, which keeps value small: "#70000" stops at
            // 7000. "#65539" gets through the loop but fails the 0xFFFF test below; both are then
            // taken as text.
            if (*p < '0' || *p > '9' || value > 6553) {
                digits = false;
                break;
            }
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (digits && value <= 0xFFFF) {
            out.id = static_cast<uint16_t>(value);
            return out;
        }
    }
    out.text = UpperAnsi(name);
    return out;
}

// The first match in file order wins, whatever its language. The pointer leads into the stored
// list and is not the caller's to free.
const ResourceEntry* FindModuleResource(HINSTANCE instance, const ResourceName& type,
                                        const ResourceName& name) {
    for (const auto& entry : ModuleResources(instance))
        if (SameName(entry.type, type) && SameName(entry.name, name)) return &entry;
    return nullptr;
}

}  // namespace winhost
