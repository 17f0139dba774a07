// The near heap (Local*) and global memory (Global*). Both live in one table of blocks: the
// programs run in one flat address space, so a block never moves and is never discarded; a
// movable block's handle is an opaque number that GlobalLock turns into its address, a fixed
// block's handle is its address, as in Win32. The machine's memory size bounds what can be
// allocated at once, so that GlobalCompact and a failing allocation tell the same story.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <win/kernel.h>
#include <winhost/machine.h>
#include <winhost/testing.h>

#include "allocation_failure.h"

namespace winhost {
namespace {

struct Block {
    void* data = nullptr;
    DWORD size = 0;
    UINT flags = 0;
    unsigned lockCount = 0;
    bool movable = false;
};

struct Heap {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block> blocks;  // by handle
    std::unordered_map<void*, uintptr_t> owners;  // address -> handle
    uint64_t used = 0;
    uintptr_t nextMovable = 0;
    int failCountdown = 0;
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // outlives every static object that frees a block
    return *heap;
}

// Movable handles are never valid addresses: malloc's addresses are 16-byte aligned, and
// these numbers always have bit 1 set.
uintptr_t NewMovableHandle(Heap& heap) {
    heap.nextMovable += 16;
    return 0x10000 + heap.nextMovable + 2;
}

uint64_t MachineMemory() {
    return Config().memoryBytes;
}

ResetHook forgetHeap([] {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    for (auto& [handle, block] : heap.blocks) std::free(block.data);
    heap.blocks.clear();
    heap.owners.clear();
    heap.used = 0;
    heap.nextMovable = 0;
    heap.failCountdown = 0;
});

HANDLE Allocate(UINT flags, uint64_t bytes) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    if (AllocationShouldFail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    uint64_t limit = MachineMemory();
    if (bytes > limit || heap.used + bytes > limit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t hostBytes = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, hostBytes) : std::malloc(hostBytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool movable = (flags & GMEM_MOVEABLE) != 0;
    uintptr_t handle = movable ? NewMovableHandle(heap) : reinterpret_cast<uintptr_t>(data);
    heap.blocks[handle] = Block{data, static_cast<DWORD>(bytes), flags, 0, movable};
    heap.owners[data] = handle;
    heap.used += bytes;
    return reinterpret_cast<HANDLE>(handle);
}

Block* Find(Heap& heap, HANDLE mem) {
    auto it = heap.blocks.find(reinterpret_cast<uintptr_t>(mem));
    if (it == heap.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

HANDLE Free(HANDLE mem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return mem;
    heap.used -= block->size;
    heap.owners.erase(block->data);
    std::free(block->data);
    heap.blocks.erase(reinterpret_cast<uintptr_t>(mem));
    return nullptr;
}

LPVOID Lock(HANDLE mem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return nullptr;
    if (block->movable && block->lockCount < GMEM_LOCKCOUNT) ++block->lockCount;
    return block->data;
}

BOOL Unlock(HANDLE mem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return FALSE;
    if (!block->movable) return TRUE;  // a fixed block is always "locked"
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --block->lockCount;
    if (block->lockCount == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

DWORD Size(HANDLE mem) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    return block ? block->size : 0;
}

UINT Flags(HANDLE mem, UINT discardableFlag) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return 0;
    UINT flags = block->lockCount & GMEM_LOCKCOUNT;
    if (block->flags & GMEM_DISCARDABLE) flags |= discardableFlag;
    return flags;
}

HANDLE ReAllocate(HANDLE mem, uint64_t bytes, UINT flags) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    Block* block = Find(heap, mem);
    if (!block) return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only the discardable mark can change; the block stays where and what it is.
        block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    uint64_t limit = MachineMemory();
    uint64_t usedWithout = heap.used - block->size;
    if (bytes > limit || usedWithout + bytes > limit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A fixed block may move only when the caller allows it.
    if (!block->movable && bytes > block->size && !(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    size_t hostBytes = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    void* data = std::realloc(block->data, hostBytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
    Block moved = *block;
    heap.owners.erase(moved.data);
    heap.used = usedWithout + bytes;
    moved.data = data;
    moved.size = static_cast<DWORD>(bytes);
    uintptr_t handle = reinterpret_cast<uintptr_t>(mem);
    if (!moved.movable) {
        heap.blocks.erase(handle);
        handle = reinterpret_cast<uintptr_t>(data);
    }
    heap.blocks[handle] = moved;
    heap.owners[data] = handle;
    return reinterpret_cast<HANDLE>(handle);
}

DWORD LargestFree() {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    uint64_t limit = MachineMemory();
    uint64_t left = heap.used >= limit ? 0 : limit - heap.used;
    return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(left);
}

}  // namespace

bool AllocationShouldFail() {
    // Allocations come from the program's one thread; the heap's lock may be held already.
    int& countdown = TheHeap().failCountdown;
    if (countdown <= 0) return false;
    return --countdown == 0;
}

void SetAllocationFailure(int n) {
    TheHeap().failCountdown = n < 0 ? 0 : n;
}

}  // namespace winhost

using namespace winhost;

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes) {
    return Allocate(flags, bytes);
}
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    return ReAllocate(mem, bytes, flags);
}
HGLOBAL WINAPI GlobalFree(HGLOBAL mem) {
    return Free(mem);
}
LPVOID WINAPI GlobalLock(HGLOBAL mem) {
    return Lock(mem);
}
BOOL WINAPI GlobalUnlock(HGLOBAL mem) {
    return Unlock(mem);
}
DWORD WINAPI GlobalSize(HGLOBAL mem) {
    return Size(mem);
}
UINT WINAPI GlobalFlags(HGLOBAL mem) {
    return Flags(mem, GMEM_DISCARDABLE);
}

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.owners.find(const_cast<void*>(address));
    if (it == heap.owners.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

DWORD WINAPI GlobalCompact(DWORD) {
    return LargestFree();
}

// The near heap shares the table; its flags have the same values as the global ones, but
// LMEM_DISCARDABLE is a different bit.
static UINT GlobalFlagsFromLocal(UINT flags) {
    UINT global = flags & (LMEM_MOVEABLE | LMEM_ZEROINIT | LMEM_MODIFY);
    if (flags & LMEM_DISCARDABLE) global |= GMEM_DISCARDABLE;
    return global;
}

HLOCAL WINAPI LocalAlloc(UINT flags, UINT bytes) {
    return Allocate(GlobalFlagsFromLocal(flags), bytes);
}
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
    return ReAllocate(mem, bytes, GlobalFlagsFromLocal(flags));
}
HLOCAL WINAPI LocalFree(HLOCAL mem) {
    return Free(mem);
}
LPVOID WINAPI LocalLock(HLOCAL mem) {
    return Lock(mem);
}
BOOL WINAPI LocalUnlock(HLOCAL mem) {
    return Unlock(mem);
}
UINT WINAPI LocalSize(HLOCAL mem) {
    return Size(mem);
}
UINT WINAPI LocalFlags(HLOCAL mem) {
    return Flags(mem, LMEM_DISCARDABLE);
}
UINT WINAPI LocalCompact(UINT) {
    DWORD left = LargestFree();
    return left;
}

}  // extern "C"
