// GlobalDosAlloc's blocks over a small table: each block has a selector of its own, whose
// real-mode segment is the same number, so that the DOS core reaches a block both from the
// program's calls and from the real-mode calls DPMI simulates.
#include <win/windows.h>

#include <cstdlib>
#include <mutex>

#include "doscore/services.h"

namespace {

constexpr size_t kBlocks = 1024;
constexpr DWORD kLargestBlock = 0x10000;

struct Block {
    void* memory = nullptr;
    size_t bytes = 0;
};

struct Table {
    std::mutex mutex;
    Block blocks[kBlocks];  // index 0 is never used
};

Table& Blocks() {
    static Table* table = new Table;  // kept to the end: calls may come from destructors
    return *table;
}

// Selectors are index << 3 | 7 (a local descriptor at ring 3, as Windows gave them); the
// selectors of far pointers have the low bits 6.
uint16_t SelectorFor(size_t index) {
    return static_cast<uint16_t>(index << 3 | 7);
}

bool IndexOf(uint16_t selector, size_t* index) {
    if ((selector & 7) != 7) return false;
    *index = selector >> 3;
    return *index > 0 && *index < kBlocks;
}

}  // namespace

namespace winhost::dos::services {

void* SystemMemory(AddressSpace, uint16_t segment, uint16_t offset, size_t bytes) {
    size_t index;
    if (!IndexOf(segment, &index)) return nullptr;
    Table& table = Blocks();
    std::lock_guard lock(table.mutex);
    const Block& block = table.blocks[index];
    if (!block.memory || size_t{offset} + bytes > block.bytes) return nullptr;
    return static_cast<char*>(block.memory) + offset;
}

}  // namespace winhost::dos::services

extern "C" {

DWORD WINAPI win16_GlobalDosAlloc(DWORD bytes) {
    if (bytes == 0 || bytes > kLargestBlock) return 0;
    void* memory = std::calloc(1, bytes);
    if (!memory) return 0;
    Table& table = Blocks();
    std::lock_guard lock(table.mutex);
    for (size_t i = 1; i < kBlocks; ++i) {
        Block& block = table.blocks[i];
        if (block.memory) continue;
        block = Block{memory, bytes};
        const uint16_t selector = SelectorFor(i);
        return static_cast<DWORD>(selector) << 16 | selector;
    }
    std::free(memory);
    return 0;
}

WORD WINAPI win16_GlobalDosFree(WORD selector) {
    size_t index;
    if (!IndexOf(selector, &index)) return selector;
    Table& table = Blocks();
    std::lock_guard lock(table.mutex);
    Block& block = table.blocks[index];
    if (!block.memory) return selector;
    std::free(block.memory);
    block = Block{};
    return 0;
}

}  // extern "C"
