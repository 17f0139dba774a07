#include "doscore/far_pointer.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <win/dos.h>

#include "doscore/services.h"

namespace winhost::dos {
namespace {

constexpr uint16_t kLowBits = 6;
constexpr size_t kSelectors = 8192;  // an LDT's worth; index 0 is never used

struct SelectorTable {
    std::mutex mutex;
    std::vector<uintptr_t> bases = std::vector<uintptr_t>(kSelectors, 0);
    std::vector<bool> used = std::vector<bool>(kSelectors, false);
    std::unordered_map<uintptr_t, uint16_t> byBase;
    uint16_t next = 1;
};

SelectorTable& Table() {
    static SelectorTable* table = new SelectorTable;
    return *table;
}

}  // namespace

uint16_t SelectorOf(const volatile void* pointer) {
    if (!pointer) return 0;
    uintptr_t base = reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t{0xFFFF};
    SelectorTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byBase.find(base);
    if (it != t.byBase.end()) return static_cast<uint16_t>(it->second << 3 | kLowBits);
    // Hand out the next index; when all are taken the oldest is used again.
    uint16_t index = t.next;
    t.next = static_cast<uint16_t>(t.next + 1 == kSelectors ? 1 : t.next + 1);
    if (t.used[index]) t.byBase.erase(t.bases[index]);
    t.bases[index] = base;
    t.used[index] = true;
    t.byBase[base] = index;
    return static_cast<uint16_t>(index << 3 | kLowBits);
}

uint16_t OffsetOf(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer) & 0xFFFF);
}

void* FarToHost(uint16_t selector, uint16_t offset) {
    if (selector == 0) return nullptr;
    if ((selector & 7) != kLowBits)
        return services::SystemMemory(AddressSpace::Protected, selector, offset, 0);
    SelectorTable& t = Table();
    std::lock_guard lock(t.mutex);
    uint16_t index = selector >> 3;
    if (index == 0 || !t.used[index]) return nullptr;
    return reinterpret_cast<void*>(t.bases[index] + offset);
}

}  // namespace winhost::dos

extern "C" {

uint16_t _FP_SEG(const volatile void* pointer) {
    return winhost::dos::SelectorOf(pointer);
}
uint16_t _FP_OFF(const volatile void* pointer) {
    return winhost::dos::OffsetOf(pointer);
}
void* _MK_FP(uint16_t selector, uint16_t offset) {
    return winhost::dos::FarToHost(selector, offset);
}

}  // extern "C"

namespace winhost::dos {

void* HostAddress(AddressSpace space, uint16_t segment, uint16_t offset, size_t bytes) {
    if (space == AddressSpace::Protected && (segment & 7) == kLowBits)
        return FarToHost(segment, offset);
    return services::SystemMemory(space, segment, offset, bytes);
}

}  // namespace winhost::dos
