// Block handles: the table's growth and reuse, locking, resizing, the
// table error, stale handles, and the selectors for clients and others.
#include <gtest/gtest.h>

#include <cstring>

#include "block_table.h"
#include "core_test_support.h"
#include "win/kernel.h"

namespace cincore::test_support {
namespace {

// Example: 16 blocks fill the first step (handles 256 to 271), and the 17th grows count to 32 and
// gets 272.
TEST(BlockTable, GrowsBySixteenAndTakesTheLowestFreeEntryUnderANewNumber) {
  BlockTable table;
  const BlockHandle first = table.New(8);
  EXPECT_EQ(first, 256u);
  EXPECT_EQ(table.count(), 16u);
  BlockHandle handles[16] = {first};
  for (int i = 1; i < 16; ++i) handles[i] = table.New(8);
  EXPECT_EQ(handles[15], 256u + 15);
  EXPECT_EQ(table.count(), 16u);
  EXPECT_EQ(table.New(8), 256u + 16);
  EXPECT_EQ(table.count(), 32u);

  // With entries 2 and 5 free, New takes index 2. Its low bits are 258, but the moved-on
  // generation makes the whole handle differ.
  table.Dispose(handles[2]);
  table.Dispose(handles[5]);
  const BlockHandle again = table.New(4);
  EXPECT_EQ(again & 0xFFFF, 256u + 2);
  EXPECT_NE(again, handles[2]);
  // The old number of the entry now fails; the new one works.
  table.ClearError();
  // The stale handle reads as size 0 with the bad-block error.
  EXPECT_EQ(table.Size(handles[2]), 0u);
  EXPECT_EQ(table.error(), kCoreErrBadBlock);
  table.ClearError();
  EXPECT_EQ(table.Size(again), 4u);
  EXPECT_EQ(table.error(), 0);
}

TEST(BlockTable, HandlesThatNameNoLiveEntryChangeNothing) {
  BlockTable table;
  const BlockHandle live = table.New(16);
  const BlockHandle disposed = table.New(16);
  table.Dispose(disposed);
  // The bad cases: 0 and 255 sit below the first handle, 272 was never given, disposed is dead,
  // live | 0x10000 has the wrong generation, and 0xFFFFFFFF fits nothing.
  for (const BlockHandle bad : {BlockHandle{0}, BlockHandle{255}, BlockHandle{256 + 16}, disposed,
                                live | 0x10000u, BlockHandle{0xFFFFFFFFu}}) {
    SCOPED_TRACE(bad);
    table.ClearError();
    table.Lock(bad);
    EXPECT_EQ(table.error(), kCoreErrBadBlock);
    table.ClearError();
    EXPECT_EQ(table.Flags(bad), 0);
    EXPECT_EQ(table.error(), kCoreErrBadBlock);
    table.ClearError();
    table.Dispose(bad);
    EXPECT_EQ(table.error(), kCoreErrBadBlock);
  }
  // The live entry is untouched by all of those calls.
  table.ClearError();
  EXPECT_EQ(table.Size(live), 16u);
  EXPECT_EQ(table.error(), 0);
}

TEST(BlockTable, ABlockIsReachedOnlyWhileLocked) {
  BlockTable table;
  const BlockHandle handle = table.New(32);
  // Before any lock, the address is refused, and so is an unlock.
  EXPECT_EQ(table.Pointer(handle), nullptr);
  EXPECT_EQ(table.error(), kCoreErrNotLocked);
  table.ClearError();
  table.Unlock(handle);
  EXPECT_EQ(table.error(), kCoreErrNotLocked);

  table.ClearError();
  table.Lock(handle);
  EXPECT_EQ(table.Flags(handle), CIN_BLOCK_LOCKED);
  auto* bytes = static_cast<std::uint8_t*>(table.Pointer(handle));
  ASSERT_NE(bytes, nullptr);
  std::memset(bytes, 0x5A, 32);
  table.Lock(handle);  // already locked: still one lock
  // One Unlock is enough, since the second Lock returned early on the set bit.
  table.Unlock(handle);
  EXPECT_EQ(table.Flags(handle), 0);
  EXPECT_EQ(table.Pointer(handle), nullptr);
  EXPECT_EQ(table.error(), kCoreErrNotLocked);

  // The flags selector locks and unlocks, and keeps the other bits.
  table.ClearError();
  table.SetFlags(handle, CIN_BLOCK_LOCKED | 0x01);
  EXPECT_EQ(table.Flags(handle), CIN_BLOCK_LOCKED | 0x01);
  ASSERT_NE(table.Pointer(handle), nullptr);
  // The 0x5A bytes written under the first lock are still there.
  EXPECT_EQ(static_cast<std::uint8_t*>(table.Pointer(handle))[31], 0x5A);
  table.SetFlags(handle, 0x01);
  EXPECT_EQ(table.Flags(handle), 0x01);
  EXPECT_EQ(table.Pointer(handle), nullptr);

  // A block of size 0 locks without an address.
  table.ClearError();
  const BlockHandle empty = table.New(0);
  table.Lock(empty);
  EXPECT_EQ(table.Flags(empty), CIN_BLOCK_LOCKED);
  // There is no address, yet no error, because the entry is locked.
  EXPECT_EQ(table.Pointer(empty), nullptr);
  EXPECT_EQ(table.error(), 0);
}

TEST(BlockTable, TheLockedFlagTellsWhetherTheBlockIsLocked) {
  // Someone else holds the block locked as well: unlocking through the
  // flags leaves it locked, and the flags say so.
  BlockTable table;
  const BlockHandle handle = table.New(8);
  table.Lock(handle);
  void* address = table.Pointer(handle);
  // GlobalHandle recovers the HGLOBAL so the test can add its own GlobalLock, which makes the lock
  // count 2.
  const HGLOBAL block = GlobalHandle(address);
  ASSERT_NE(GlobalLock(block), nullptr);
  // GlobalUnlock still reports a lock, so UnlockEntry keeps the entry locked at the same address.
  table.SetFlags(handle, 0x01);
  EXPECT_EQ(table.Flags(handle), CIN_BLOCK_LOCKED | 0x01);
  EXPECT_EQ(table.Pointer(handle), address);
  GlobalUnlock(block);
  // With the outside lock gone, this unlock brings the count to 0 and clears the bit.
  table.SetFlags(handle, 0x01);
  EXPECT_EQ(table.Flags(handle), 0x01);
}

TEST(BlockTable, OnlyAnUnlockedBlockChangesSize) {
  BlockTable table;
  const BlockHandle handle = table.New(8);
  table.Lock(handle);
  std::memcpy(table.Pointer(handle), "12345678", 8);
  // Resizing a locked block fails, and the size stays 8.
  table.SetSize(handle, 64);
  EXPECT_EQ(table.error(), kCoreErrNoMemory);
  EXPECT_EQ(table.Size(handle), 8u);

  table.Unlock(handle);
  table.ClearError();
  table.SetSize(handle, 64);
  EXPECT_EQ(table.error(), 0);
  EXPECT_EQ(table.Size(handle), 64u);
  table.Lock(handle);
  // GlobalReAlloc kept the first 8 bytes across the grow to 64.
  EXPECT_EQ(std::memcmp(table.Pointer(handle), "12345678", 8), 0);
  table.Unlock(handle);

  // A size the heap cannot give leaves the block as it was.
  table.ClearError();
  // 0xFFFFFFF0 bytes is more than the heap gives, so the old 64-byte block stays.
  table.SetSize(handle, 0xFFFFFFF0u);
  EXPECT_EQ(table.error(), kCoreErrNoMemory);
  EXPECT_EQ(table.Size(handle), 64u);
  table.Lock(handle);
  EXPECT_EQ(std::memcmp(table.Pointer(handle), "12345678", 8), 0);
}

TEST(BlockTable, ABlockTooBigForTheHeapGivesNoHandle) {
  BlockTable table;
  EXPECT_EQ(table.New(0xFFFFFFF0u), 0u);
  EXPECT_EQ(table.error(), kCoreErrNoMemory);
}

TEST(BlockTable, TheTableStopsWhereHandlesWouldNoLongerFitTheirNumber) {
  BlockTable table;
  BlockHandle last = 0;
  // kMaxEntries is 0x10000 - 256 = 65280 blocks, so the last handle is 65279 + 256 = 0xFFFF.
  for (std::size_t i = 0; i < BlockTable::kMaxEntries; ++i) last = table.New(0);
  EXPECT_EQ(last, 0xFFFFu);
  // The next step would reach 65296 entries, past the limit, so New fails with the table-full
  // error.
  EXPECT_EQ(table.New(0), 0u);
  EXPECT_EQ(table.error(), CIN_BLOCK_TABLE_FULL);
  // 300 is entry 44's first handle (generation 0), and New takes that lowest free entry again.
  table.Dispose(300);
  table.ClearError();
  EXPECT_EQ(table.New(0) & 0xFFFF, 300u);
}

class BlockSelectors : public CoreWorld {};

TEST_F(BlockSelectors, EachClientHasItsOwnTableAndOthersGetNothing) {
  CinNewBlockArgs size{16};
  // The thread is not yet a client, so there is no handle and the getter reports the bad-block
  // error.
  EXPECT_EQ(Call(kCoreNewBlockHandle, &size), 0);
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrBadBlock);

  ASSERT_EQ(Call(kCoreRegisterClient), 0);
  EXPECT_EQ(Call(kCoreGetBlockHandleError), 0);  // no table yet
  const auto mine = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
  EXPECT_EQ(mine, 256u);

  ClientThread other;
  ASSERT_EQ(other.Run([] { return Call(kCoreRegisterClient); }), 0);
  const BlockHandle theirs = other.Run([] {
    CinNewBlockArgs args{4};
    return static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &args));
  });
  // The other client's first handle is also 256, because tables are per client; each client sees
  // its own size below.
  EXPECT_EQ(theirs, 256u);
  CinBlockArgs block{mine};
  EXPECT_EQ(Call(kCoreGetBlockHandleSize, &block), 16);
  EXPECT_EQ(other.Run([&] { return Call(kCoreGetBlockHandleSize, &block); }), 4);
  other.Run([] { return Call(kCoreUnregisterClient); });

  // The error stays for the getter, and the next block call clears it.
  CinBlockPointerArgs pointer{mine, reinterpret_cast<void*>(1)};
  // pointer starts at 1 so the test can see it set to null; the routine still answers 0.
  EXPECT_EQ(Call(kCoreGetBlockHandlePointer, &pointer), 0);
  EXPECT_EQ(pointer.pointer, nullptr);
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrNotLocked);
  // The getter does not clear the error, so asking twice gives the same one.
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrNotLocked);
  Call(kCoreLockBlockHandle, &block);
  EXPECT_EQ(Call(kCoreGetBlockHandleError), 0);
  EXPECT_EQ(Call(kCoreGetBlockHandleFlags, &block), CIN_BLOCK_LOCKED);
  Call(kCoreGetBlockHandlePointer, &pointer);
  EXPECT_NE(pointer.pointer, nullptr);

  CinBlockSizeArgs resize{mine, 32};
  Call(kCoreSetBlockHandleSize, &resize);
  // The block is still locked, so the resize fails.
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrNoMemory);
  CinBlockFlagsArgs unlock{mine, 0};
  // Flags 0 unlocks the block, after which the same resize works.
  Call(kCoreSetBlockHandleFlags, &unlock);
  Call(kCoreSetBlockHandleSize, &resize);
  EXPECT_EQ(Call(kCoreGetBlockHandleSize, &block), 32);

  // Index 1 is the lowest free entry, so the empty block gets 257.
  EXPECT_EQ(Call(kCoreNewEmptyBlockHandle), 257);
  Call(kCoreDisposeBlockHandle, &block);
  EXPECT_EQ(Call(kCoreGetBlockHandleSize, &block), 0);
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrBadBlock);

  // A locked block left behind goes with the client's last unregistration.
  const auto kept = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
  CinBlockArgs keptBlock{kept};
  Call(kCoreLockBlockHandle, &keptBlock);
  Call(kCoreUnregisterClient);
  // After the unregistration the thread is no longer a client, so the getter reports the bad-block
  // error.
  EXPECT_EQ(Call(kCoreGetBlockHandleError), kCoreErrBadBlock);
}

}  // namespace
}  // namespace cincore::test_support
