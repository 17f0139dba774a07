// Far pointers and DOS memory over a small selector table. A selector stands for a base
// address: FP_SEG gives the one for the 64 KB of address space a pointer lies in (so
// pointers into the same 64 KB share it, as pointers into one segment did) and FP_OFF the
// offset there; GlobalDosAlloc's blocks get selectors of their own, whose real-mode segment
// is the same number. Selector 0 is never handed out: MK_FP(0, ...) is NULL.
#include <win/windows.h>

#include <cstring>
#include <mutex>

#include "far_pointers.h"

namespace {

constexpr size_t kSelectors = 1024;
constexpr uintptr_t kSegmentBytes = 0x10000;

struct Entry {
    uintptr_t base = 0;
    size_t bytes = 0;  // 0: a 64 KB window of ordinary memory
    bool used = false;
    bool dosBlock = false;
};

struct Table {
    std::mutex mutex;
    Entry entries[kSelectors];
};

Table& Selectors() {
    static Table* table = new Table;  // kept to the end: calls may come from destructors
    return *table;
}

// Selectors are table index << 3 | 7 (a local descriptor at ring 3, as Windows gave them),
// so none is 0.
uint16_t SelectorFor(size_t index) {
    return static_cast<uint16_t>(index << 3 | 7);
}

bool IndexOf(uint16_t selector, size_t* index) {
    if ((selector & 7) != 7) return false;
    *index = selector >> 3;
    return *index < kSelectors;
}

}  // namespace

namespace win16 {

void* FarToPointer(uint16_t selector, uint16_t offset, size_t bytes) {
    size_t index;
    if (!IndexOf(selector, &index)) return nullptr;
    Table& table = Selectors();
    std::lock_guard lock(table.mutex);
    const Entry& e = table.entries[index];
    if (!e.used) return nullptr;
    size_t limit = e.dosBlock ? e.bytes : kSegmentBytes;
    if (static_cast<size_t>(offset) + bytes > limit) return nullptr;
    return reinterpret_cast<void*>(e.base + offset);
}

}  // namespace win16

extern "C" {

uint16_t win16_FP_SEG(const volatile void* pointer) {
    if (!pointer) return 0;
    const uintptr_t base = reinterpret_cast<uintptr_t>(pointer) & ~(kSegmentBytes - 1);
    Table& table = Selectors();
    std::lock_guard lock(table.mutex);
    size_t freeIndex = kSelectors;
    for (size_t i = 1; i < kSelectors; ++i) {
        const Entry& e = table.entries[i];
        if (e.used && !e.dosBlock && e.base == base) return SelectorFor(i);
        if (!e.used && freeIndex == kSelectors) freeIndex = i;
    }
    if (freeIndex == kSelectors) return 0;
    table.entries[freeIndex] = Entry{base, 0, true, false};
    return SelectorFor(freeIndex);
}

uint16_t win16_FP_OFF(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer) & (kSegmentBytes - 1));
}

void* win16_MK_FP(uint16_t selector, uint16_t offset) {
    return win16::FarToPointer(selector, offset, 0);
}

DWORD WINAPI win16_GlobalDosAlloc(DWORD bytes) {
    if (bytes == 0 || bytes > kSegmentBytes) return 0;
    void* block = std::calloc(1, bytes);
    if (!block) return 0;
    Table& table = Selectors();
    std::lock_guard lock(table.mutex);
    for (size_t i = 1; i < kSelectors; ++i) {
        Entry& e = table.entries[i];
        if (e.used) continue;
        e = Entry{reinterpret_cast<uintptr_t>(block), bytes, true, true};
        const uint16_t selector = SelectorFor(i);
        return static_cast<DWORD>(selector) << 16 | selector;
    }
    std::free(block);
    return 0;
}

WORD WINAPI win16_GlobalDosFree(WORD selector) {
    size_t index;
    if (!IndexOf(selector, &index)) return selector;
    Table& table = Selectors();
    std::lock_guard lock(table.mutex);
    Entry& e = table.entries[index];
    if (!e.used || !e.dosBlock) return selector;
    std::free(reinterpret_cast<void*>(e.base));
    e = Entry{};
    return 0;
}

}  // extern "C"
