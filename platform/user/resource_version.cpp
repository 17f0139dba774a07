// The version block (VERSIONINFO) of a module: GetFileVersionInfoSize, GetFileVersionInfo
// and VerQueryValue. The block is stored as the resource compiler wrote it (UTF-16 texts);
// the caller's copy is twice its size, and the second half receives the ANSI form of each
// text that VerQueryValueA hands out, at the offset of its UTF-16 form, as Windows does.
#include <win/dialog.h>

#include <cctype>
#include <cstring>
#include <string>

#include <winhost/module_registry.h>

#include "kernel/code_page.h"
#include "resource_file.h"

namespace winhost {
namespace {

constexpr char kAnsiMark[4] = {'W', 'H', 'V', 'A'};

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
size_t Align4(size_t n) {
    return (n + 3) & ~size_t{3};
}

const ResourceEntry* VersionResource(LPCSTR file) {
    if (!file) return nullptr;
    Module* module = FindModule(file);
    if (!module) return nullptr;
    for (const auto& entry : ModuleResources(HandleOfModule(module)))
        if (entry.type.IsId() && entry.type.id == 16) return &entry;
    return nullptr;
}

// One node of the block: wLength, wValueLength, wType, key, value, children.
struct Node {
    size_t start = 0, end = 0;
    std::string key;
    size_t value = 0;  // offset of the value
    size_t valueBytes = 0;
    bool text = false;
    size_t children = 0;  // offset of the first child
};

bool ReadNode(const uint8_t* block, size_t limit, size_t at, Node* node) {
    if (at + 6 > limit) return false;
    size_t length = Word(block + at);
    if (length < 6 || length > limit - at) return false;
    node->start = at;
    node->end = at + length;
    size_t valueLength = Word(block + at + 2);
    node->text = Word(block + at + 4) == 1;
    size_t offset = at + 6;
    auto key = ReadUtf16Z(block, node->end, &offset);
    if (!key) return false;
    node->key = *key;
    node->value = Align4(offset);
    node->valueBytes = node->text ? valueLength * 2 : valueLength;
    if (node->value > node->end || node->valueBytes > node->end - node->value) {
        // Some compilers count a text value in bytes; a value that does not fit is empty.
        node->valueBytes = 0;
        node->value = std::min(node->value, node->end);
    }
    node->children = std::min(Align4(node->value + node->valueBytes), node->end);
    return true;
}

bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace
}  // namespace winhost

extern "C" {

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
    if (handle) *handle = 0;
    const auto* entry = winhost::VersionResource(file);
    if (!entry || entry->size < 6) return 0;
    return entry->size * 2;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
    const auto* entry = winhost::VersionResource(file);
    if (!entry || entry->size < 6 || !data) return FALSE;
    auto* out = static_cast<uint8_t*>(data);
    size_t raw = std::min<size_t>(entry->size, winhost::Word(entry->data));
    if (size < raw) {
        std::memcpy(out, entry->data, size);
        return TRUE;
    }
    std::memcpy(out, entry->data, raw);
    // The caller's block ends after the raw copy unless it has room for the ANSI half.
    if (size >= raw * 2 && raw >= sizeof winhost::kAnsiMark) {
        std::memset(out + raw, 0, raw);
        std::memcpy(out + raw, winhost::kAnsiMark, sizeof winhost::kAnsiMark);
    }
    return TRUE;
}

BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    if (!block || !subBlock || !buffer) return FALSE;
    auto* base = static_cast<uint8_t*>(const_cast<void*>(block));
    size_t raw = winhost::Word(base);
    winhost::Node node;
    if (!winhost::ReadNode(base, raw, 0, &node)) return FALSE;

    std::string path = subBlock;
    size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == '\\') ++at;
        if (at >= path.size()) break;
        size_t end = path.find('\\', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end;
        bool found = false;
        winhost::Node child;
        for (size_t offset = node.children; offset < node.end;
             offset = winhost::Align4(child.end)) {
            if (!winhost::ReadNode(base, node.end, offset, &child)) return FALSE;
            if (winhost::SameKey(child.key, part)) {
                found = true;
                break;
            }
        }
        if (!found) return FALSE;
        node = child;
    }

    if (!node.text) {
        *buffer = base + node.value;
        if (length) *length = static_cast<UINT>(node.valueBytes);
        return node.valueBytes != 0;
    }
    if (std::memcmp(base + raw, winhost::kAnsiMark, sizeof winhost::kAnsiMark) != 0 ||
        node.value < sizeof winhost::kAnsiMark)
        return FALSE;
    size_t units = node.valueBytes / 2;
    while (units > 0 && winhost::Word(base + node.value + 2 * (units - 1)) == 0) --units;
    std::string text = winhost::AnsiFromUtf16(base + node.value, units);
    char* ansi = reinterpret_cast<char*>(base + raw + node.value);
    std::memcpy(ansi, text.c_str(), text.size() + 1);
    *buffer = ansi;
    if (length) *length = static_cast<UINT>(text.size() + 1);
    return TRUE;
}

}  // extern "C"
