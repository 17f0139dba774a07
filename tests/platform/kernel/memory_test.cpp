// Near heap, global memory and DOS memory.
#include <cstring>

#include <gtest/gtest.h>
#include <win/windows.h>
#include <winhost/testing.h>

namespace {

using winhost::testing::FailAllocation;
using winhost::testing::TestMachine;

TEST(GlobalMemory, MovableBlockLocksToItsMemory) {
    TestMachine machine;
    HGLOBAL block = GlobalAlloc(GHND | GMEM_DISCARDABLE, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100000u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    // Zero-filled, and larger than 64 KB.
    for (DWORD i = 0; i < 100000; i += 997) EXPECT_EQ(bytes[i], 0) << i;
    // Touches the very last byte of the block and leaves a mark that is looked for again after the
    // block has been unlocked.
    bytes[99999] = 7;
    // The lock count is kept in part of the flags, so it has to be masked out before it is
    // compared.
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    EXPECT_TRUE(GlobalFlags(block) & GMEM_DISCARDABLE);
    // A second lock gives the same memory; unlocking reports whether a lock remains.
    EXPECT_EQ(GlobalLock(block), bytes);
    // The count goes from 2 to 1 (true), then to 0 (false with no error). One unlock more is also
    // false, and only the last error tells that misuse from a normal final unlock.
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    // Unlocked blocks keep their contents: nothing is ever discarded.
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[99999], 7);
    GlobalUnlock(block);
    // The lookup from address back to handle works although the block is no longer locked.
    EXPECT_EQ(GlobalHandle(bytes), block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);  // a freed handle is no handle
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
    TestMachine machine;
    HGLOBAL block = GlobalAlloc(GPTR, 16);
    ASSERT_NE(block, nullptr);
    // A fixed block never moves, so locking it just returns the same address and the handle can be
    // used as a pointer directly.
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(static_cast<char*>(block)[15], 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndTheMovableHandle) {
    TestMachine machine;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    // Four bytes, so the terminator is copied too and the string can be compared after the block
    // has grown.
    std::memcpy(GlobalLock(block), "abc", 4);
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, 70000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // The handle survives the growth but the memory may have moved, so the address must be fetched
    // again with a new lock.
    EXPECT_EQ(grown, block);
    auto* bytes = static_cast<char*>(GlobalLock(grown));
    EXPECT_STREQ(bytes, "abc");
    // The zero-fill flag covers the part that was added, up to its last byte.
    EXPECT_EQ(bytes[69999], 0);
    GlobalUnlock(grown);
    GlobalFree(grown);
}

TEST(GlobalMemory, CompactReportsMachineMemoryLeft) {
    TestMachine machine(
        "[machine]\nwindows = C:\\WINDOWS\nmemory = 1M\n[drive C]\npath = drive_c\n");
    EXPECT_EQ(GlobalCompact(0), 1024u * 1024u);
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 300000);
    HLOCAL b = LocalAlloc(LMEM_FIXED, 1000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Global and local blocks draw on one budget and count by their requested size: 1048576 -
    // 300000 - 1000 leaves 747576 bytes, which is why 800000 is refused next.
    EXPECT_EQ(GlobalCompact(0), 1024u * 1024u - 301000u);
    // More than is left fails cleanly, and so does a size no machine has.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 800000), nullptr);
    // Added to the 301000 bytes in use, this size would wrap in 32 bits to 300999 and seem to fit,
    // so the limit must hold without such a sum.
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(LocalAlloc(LPTR, 0xFFFFFFFFu), nullptr);
    GlobalFree(a);
    LocalFree(b);
    // Back to the full figure: the frees return what was taken, and the refused requests were
    // never charged.
    EXPECT_EQ(GlobalCompact(0), 1024u * 1024u);
}

TEST(LocalMemory, NearHeapBlocks) {
    TestMachine machine;
    HLOCAL fixed = LocalAlloc(LPTR, 40);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(LocalLock(fixed), fixed);
    EXPECT_EQ(LocalSize(fixed), 40u);
    HLOCAL movable = LocalAlloc(LHND, 10);
    char* text = static_cast<char*>(LocalLock(movable));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[9], 0);
    // False is the good result here: the only lock is gone.
    EXPECT_FALSE(LocalUnlock(movable));
    EXPECT_EQ(LocalFree(movable), nullptr);
    EXPECT_EQ(LocalFree(fixed), nullptr);
}

TEST(FailAllocation, TheNthAllocationFailsOnce) {
    TestMachine machine;
    // The countdown runs across local, global and DOS allocations together: the first succeeds,
    // the second fails, and the third succeeds because the failure is used up.
    FailAllocation(2);
    HLOCAL first = LocalAlloc(LPTR, 8);
    HGLOBAL second = GlobalAlloc(GHND, 8);
    DWORD third = GlobalDosAlloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, 0u);
    LocalFree(first);
    GlobalDosFree(LOWORD(third));

    FailAllocation(1);
    EXPECT_EQ(GlobalDosAlloc(16), 0u);
    // Zero arms no failure, so the next allocation goes through.
    FailAllocation(0);
    HGLOBAL fine = GlobalAlloc(GHND, 8);
    EXPECT_NE(fine, nullptr);
    GlobalFree(fine);
}

TEST(DosMemory, SelectorAndSegmentReachTheSameBlock) {
    TestMachine machine;
    DWORD a = GlobalDosAlloc(100);
    DWORD b = GlobalDosAlloc(40);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // One value carries both names of the block: the selector in the low word, for protected-mode
    // access, and the real-mode segment in the high word.
    WORD selectorA = LOWORD(a), segmentA = HIWORD(a);
    WORD segmentB = HIWORD(b);
    // Real-mode segments lie below 640 KB and do not overlap (100 bytes: 7 paragraphs).
    EXPECT_GE(segmentA, 0x1000);
    // A segment counts paragraphs of 16 bytes, so 0xA000 stands for 640 KB and the lower bound
    // 0x1000 for 64 KB.
    EXPECT_LT(segmentB, 0xA000);
    EXPECT_GE(segmentB, segmentA + 7);
    auto* p = static_cast<unsigned char*>(MAKELP(selectorA, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 0);
    // Offsets from a selector are plain byte offsets into the block, and once the block is freed
    // the selector leads to null.
    EXPECT_EQ(MAKELP(selectorA, 10), p + 10);
    EXPECT_EQ(GlobalDosFree(selectorA), 0);
    EXPECT_EQ(MAKELP(selectorA, 0), nullptr);
    // Zero means freed; a selector that is no longer valid is handed back unchanged.
    EXPECT_EQ(GlobalDosFree(selectorA), selectorA);
    // The freed space is handed out again.
    DWORD c = GlobalDosAlloc(64);
    // 64 bytes need 4 paragraphs and fit into the 7 that were freed below the second block, which
    // is still allocated, so the old segment is used again.
    EXPECT_EQ(HIWORD(c), segmentA);
    GlobalDosFree(LOWORD(c));
    GlobalDosFree(LOWORD(b));
    // More than the whole range below 640 KB could ever hold.
    EXPECT_EQ(GlobalDosAlloc(700 * 1024), 0u);
}

}  // namespace
