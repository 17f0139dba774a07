// Conventional memory below 640 KB for real-mode calls. Blocks are paragraph aligned in one
// arena that stands for segments 1000h to 9FFFh; each block gets a selector (for the
// program) and a segment (for the real-mode side), like GlobalDosAlloc's answer.
#include "kernel/dos_memory.h"

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include <win/kernel.h>
#include <winhost/machine.h>

#include "allocation_failure.h"

namespace winhost {
namespace {

constexpr uint32_t kFirstSegment = 0x1000;
constexpr uint32_t kEndSegment = 0xA000;
constexpr uint32_t kArenaBytes = (kEndSegment - kFirstSegment) * 16;

struct DosBlock {
    uint32_t firstParagraph;  // relative to kFirstSegment
    uint32_t paragraphs;
    uint32_t bytes;
};

struct DosArena {
    std::mutex mutex;
    std::unique_ptr<unsigned char[]> memory{new unsigned char[kArenaBytes]};
    std::map<uint16_t, DosBlock> bySelector;
    std::map<uint32_t, uint16_t> byParagraph;  // first paragraph -> selector
    uint16_t nextSelector = 0x0107;
};

DosArena& Arena() {
    static DosArena* arena = new DosArena;
    return *arena;
}

ResetHook forgetDosMemory([] {
    DosArena& arena = Arena();
    std::lock_guard lock(arena.mutex);
    arena.bySelector.clear();
    arena.byParagraph.clear();
    arena.nextSelector = 0x0107;
});

uint16_t NewSelector(DosArena& arena) {
    for (int tries = 0; tries < 0x2000; ++tries) {
        uint16_t selector = arena.nextSelector;
        arena.nextSelector = static_cast<uint16_t>(arena.nextSelector + 8);
        if (arena.nextSelector < 0x0107) arena.nextSelector = 0x0107;
        if (!arena.bySelector.count(selector)) return selector;
    }
    return 0;
}

}  // namespace

void* DosMemoryAt(uint16_t segment, uint16_t offset, size_t* bytesLeft) {
    DosArena& arena = Arena();
    std::lock_guard lock(arena.mutex);
    uint32_t linear = uint32_t{segment} * 16 + offset;
    if (linear < kFirstSegment * 16) return nullptr;
    uint32_t relative = linear - kFirstSegment * 16;
    auto it = arena.byParagraph.upper_bound(relative / 16);
    if (it == arena.byParagraph.begin()) return nullptr;
    --it;
    const DosBlock& block = arena.bySelector.at(it->second);
    uint32_t start = block.firstParagraph * 16;
    if (relative >= start + block.bytes) return nullptr;
    if (bytesLeft) *bytesLeft = start + block.bytes - relative;
    return arena.memory.get() + relative;
}

}  // namespace winhost

using namespace winhost;

extern "C" {

DWORD WINAPI GlobalDosAlloc(DWORD bytes) {
    DosArena& arena = Arena();
    std::lock_guard lock(arena.mutex);
    if (AllocationShouldFail() || bytes == 0 || bytes > kArenaBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    uint32_t paragraphs = (bytes + 15) / 16;
    // First fit between the blocks, in address order.
    uint32_t candidate = 0;
    for (const auto& [first, selector] : arena.byParagraph) {
        if (first - candidate >= paragraphs) break;
        const DosBlock& block = arena.bySelector.at(selector);
        candidate = block.firstParagraph + block.paragraphs;
    }
    if (candidate + paragraphs > kEndSegment - kFirstSegment) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    uint16_t selector = NewSelector(arena);
    if (selector == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    arena.bySelector[selector] = DosBlock{candidate, paragraphs, bytes};
    arena.byParagraph[candidate] = selector;
    std::memset(arena.memory.get() + candidate * 16, 0, paragraphs * 16);
    uint16_t segment = static_cast<uint16_t>(kFirstSegment + candidate);
    return MAKELONG(selector, segment);
}

WORD WINAPI GlobalDosFree(WORD selector) {
    DosArena& arena = Arena();
    std::lock_guard lock(arena.mutex);
    auto it = arena.bySelector.find(selector);
    if (it == arena.bySelector.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return selector;
    }
    arena.byParagraph.erase(it->second.firstParagraph);
    arena.bySelector.erase(it);
    return 0;
}

LPVOID WINAPI SelectorOffsetToPointer(WORD selector, WORD offset) {
    DosArena& arena = Arena();
    std::lock_guard lock(arena.mutex);
    auto it = arena.bySelector.find(selector);
    if (it == arena.bySelector.end()) return nullptr;
    // Offsets past the block stay inside the 64 KB the selector's limit would allow only
    // when the block is that large; beyond the block there is nothing to point at.
    if (offset >= it->second.paragraphs * 16) return nullptr;
    return arena.memory.get() + it->second.firstParagraph * 16 + offset;
}

}  // extern "C"
