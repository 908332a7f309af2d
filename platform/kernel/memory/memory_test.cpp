// Reserved, committed and guarded memory, as cooperative thread stacks use it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testing/system.h"
#include "win/kernel.h"

namespace {

// Page size the tests assume; every offset below is a whole multiple of it.
constexpr SIZE_T kPage = 4096;

// Builds a stack-like layout: 16 reserved pages with the top four committed, and the page below
// them made a no-access guard.
TEST(VirtualMemory, CommitInsideAReservationAndProtectAGuardPage) {
  char* base = static_cast<char*>(VirtualAlloc(nullptr, 16 * kPage, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  // Twelve pages above base, leaving four pages up to the end of the reservation.
  char* top = base + 12 * kPage;
  ASSERT_EQ(VirtualAlloc(top, 4 * kPage, MEM_COMMIT, PAGE_READWRITE), top);
  std::memset(top, 0xAB, 4 * kPage);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(top - kPage, kPage, PAGE_NOACCESS, &old));
  // Pages that were reserved but never committed are recorded as PAGE_NOACCESS.
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_NOACCESS));
  ASSERT_TRUE(VirtualProtect(top, kPage, PAGE_READONLY, &old));
  // Committed pages report the protection they were committed with.
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
  // Read access survives the switch to PAGE_READONLY, and the data written earlier stays.
  EXPECT_EQ(static_cast<unsigned char>(top[0]), 0xABu);
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, LocksPagesOfAnyRangeUnlessRefused) {
  std::vector<char> block(3 * kPage + 100, 'x');
  // The range starts 10 bytes into the vector and ends off a page boundary; the call locks every
  // whole page it touches.
  EXPECT_TRUE(VirtualLock(block.data() + 10, block.size() - 10));
  EXPECT_TRUE(VirtualUnlock(block.data() + 10, block.size() - 10));
  EXPECT_FALSE(VirtualLock(nullptr, 10));
  // The hook makes VirtualLock fail without calling mlock, which drives the quota error path.
  platform::test_hooks::RefusePageLocks(true);
  SetLastError(0);
  EXPECT_FALSE(VirtualLock(block.data(), block.size()));
  EXPECT_EQ(GetLastError(), ERROR_WORKING_SET_QUOTA);
  platform::test_hooks::RefusePageLocks(false);
}

// Writing a committed page works, while writing the reserved page just below it ends the child
// process with a fault.
TEST(VirtualMemoryDeathTest, TouchingAReservedPageFaults) {
  char* base = static_cast<char*>(VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  ASSERT_NE(VirtualAlloc(base + kPage, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
  base[kPage] = 1;
  EXPECT_DEATH({ *static_cast<volatile char*>(base) = 1; }, "");
  VirtualFree(base, 0, MEM_RELEASE);
}

TEST(VirtualMemory, RejectsWhatItCannotDo) {
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_NOACCESS), nullptr);
  int outside = 0;
  // A local variable's address lies in no reservation made through VirtualAlloc.
  EXPECT_EQ(VirtualAlloc(&outside, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);  // not reserved by us
  DWORD old;
  EXPECT_FALSE(VirtualProtect(&outside, sizeof outside, PAGE_NOACCESS, &old));
  char* base = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(VirtualFree(base, kPage, MEM_RELEASE));  // release takes the whole reservation
  // Release needs the reservation's exact base; an address inside it fails.
  EXPECT_FALSE(VirtualFree(base + kPage, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  // Releasing twice fails because the first release dropped the record.
  EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(LocalMemory, ZeroInitialisedBlocksAreAlignedForAnyType) {
  void* block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 40);
  ASSERT_NE(block, nullptr);
  // LocalAlloc is malloc underneath, so the block has malloc's alignment.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
  const char zeros[40] = {};
  EXPECT_EQ(std::memcmp(block, zeros, sizeof zeros), 0);
  EXPECT_EQ(LocalFree(block), nullptr);
}

}  // namespace
