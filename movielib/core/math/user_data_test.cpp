/*
 * Tests the user-data list against a movie file held in memory. Each case builds a 'udta' atom out
 * of item atoms and lists it through a MovieFileServices table installed for the fixture. It then
 * checks the raw list block and each routine's answers, including which error codes reach the
 * table's error record. Damaged blocks, damaged lengths, failing reads and the rules for resizing
 * the caller's handle are driven case by case from tables of inputs.
 */
#include "core/math/user_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/math/user_data_test_support.h"

namespace movielib::core {
namespace {

using test_support::Atom;
using test_support::Bytes;
using test_support::Concat;
using test_support::MovieFileServices;
using test_support::TextEntry;
using Errors = std::vector<std::int16_t>;

constexpr std::uint32_t kLoop = UserDataType("LOOP");
constexpr std::uint32_t kCtyp = UserDataType("ctyp");
constexpr std::uint32_t kName = UserDataType("nam\xA9");  // a top byte above 0x7F: a negative key
constexpr std::uint32_t kText = UserDataType("text");
constexpr std::uint32_t kUdtaOffset = 40;

Bytes Payload(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Copies the whole block as GlobalSize reports it, so tests see every byte, including any that a
// routine zero-filled past the data.
Bytes Block(HGLOBAL handle) {
  const auto size = GlobalSize(handle);
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(handle));
  Bytes out(bytes, bytes + size);
  GlobalUnlock(handle);
  return out;
}

// A movie file with 40 bytes of other atoms and then the 'udta' atom made
// of the given items (and any trailing bytes), its list made and disposed
// with the fixture.
class UserDataTest : public ::testing::Test {
 protected:
  // Builds the file, services and list afresh. A zero udtaSize lets Atom size the 'udta' atom from
  // its items. A non-zero one is written into the atom's header and also passed to the list, even
  // when the file holds less.
  void Load(const Bytes& items, std::uint32_t udtaSize = 0) {
    const Bytes udta = Atom("udta", items, udtaSize);
    scope_.reset();  // before the services it installed go
    services_ = std::make_unique<MovieFileServices>(Concat({Bytes(kUdtaOffset, 0xEE), udta}));
    scope_ = std::make_unique<ScopedUserDataServices>(*services_);
    list_ = NewUserDataListFromFile(MovieFileServices::kRecord, kUdtaOffset,
                                    udtaSize != 0 ? udtaSize : static_cast<std::uint32_t>(udta.size()));
    ASSERT_NE(list_, nullptr);
    // Errors met while listing are dropped, so each test's error checks see only the routines it
    // calls itself.
    services_->errors.clear();
  }
  void TearDown() override {
    if (list_ != nullptr) {
      EXPECT_EQ(DisposeUserDataList(list_), 0);
    }
  }

  // Reads the block back by the declared layout and checks the signatures and data-handler record
  // the list wrote into its header.
  std::vector<UserDataEntry> Entries() const {
    const Bytes block = Block(list_);
    UserDataListHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    EXPECT_EQ(header.signature, kUserDataSignature);
    EXPECT_EQ(header.secondSignature, kUserDataSecondSignature);
    EXPECT_EQ(header.dataHandlerRecord, MovieFileServices::kRecord);
    // Room for one entry more than the list holds.
    EXPECT_EQ(block.size(), sizeof header + (header.itemCount + 1) * sizeof(UserDataEntry));
    // By the size check above, four items take 16 + 5 × 12 = 96 bytes. Entries are copied only
    // when there are any.
    std::vector<UserDataEntry> entries(header.itemCount);
    if (!entries.empty()) {
      std::memcpy(entries.data(), block.data() + sizeof header, entries.size() * sizeof(UserDataEntry));
    }
    return entries;
  }

  std::unique_ptr<MovieFileServices> services_;
  // Declared after services_, so the fixture's destruction drops the scope, putting the earlier
  // table back, before the services it points at are freed.
  std::unique_ptr<ScopedUserDataServices> scope_;
  UserDataList list_ = nullptr;
};

TEST_F(UserDataTest, ItemsOfOneTypeFormOneRunInFileOrder) {
  Load(Concat({Atom("LOOP", Payload("first")), Atom("ctyp", Payload("eMPG")), Atom("LOOP", Payload("second")),
               Atom("nam\xA9", Payload("x"))}));
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  // Signed order of the little-endian keys: the negative one first.
  const std::uint32_t types[] = {kName, kLoop, kLoop, kCtyp};
  // 'LOOP' as a key is 0x504F4F4C and 'ctyp' is 0x70797463, both positive, so the negative name
  // key leads. Offsets add the 'udta' header and each earlier atom (13, 12, 14), so the name item
  // sits at 40 + 8 + 13 + 12 + 14 = 87.
  const std::uint32_t offsets[] = {kUdtaOffset + 8 + 13 + 12 + 14, kUdtaOffset + 8, kUdtaOffset + 8 + 13 + 12,
                                   kUdtaOffset + 8 + 13};
  const std::uint32_t sizes[] = {9, 13, 14, 12};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].atomType, types[i]) << i;
    EXPECT_EQ(entries[i].fileOffset, offsets[i]) << i;
    EXPECT_EQ(entries[i].atomSize, sizes[i]) << i;
  }

  EXPECT_EQ(CountUserDataItems(list_, kLoop), 2);
  EXPECT_EQ(CountUserDataItems(list_, kCtyp), 1);
  EXPECT_EQ(FindNextUserDataType(list_, 0), kName);
  EXPECT_EQ(FindNextUserDataType(list_, kName), kLoop);
  EXPECT_EQ(FindNextUserDataType(list_, kLoop), kCtyp);
  EXPECT_EQ(services_->errors, Errors{});
  // Only stepping past the last run records an error; the calls above recorded none.
  EXPECT_EQ(FindNextUserDataType(list_, kCtyp), 0u);
  EXPECT_EQ(services_->errors, Errors{kUserDataNoSuchItem});
}

TEST_F(UserDataTest, WalkStopsWhereTheItemsEnd) {
  struct Case {
    const char* name;
    Bytes items;
    std::uint32_t udtaSize;
    std::vector<std::uint32_t> sizes;  // of the listed items, in file order
  };
  const Bytes loop = Atom("LOOP", Payload("abcd"));
  // A LOOP with four payload bytes is 12. After one LOOP, a trailing zero word leaves 4 bytes, at
  // or under 8, so the walk stops. In the short-file case 40 bytes remain, but the next read runs
  // off the file's 72 bytes.
  const Case cases[] = {
      {"no items", {}, 0, {}},
      {"a closing zero word", Concat({loop, Bytes{0, 0, 0, 0}}), 0, {12}},
      {"a size below the header", Concat({loop, Atom("ctyp", Payload("abcd"), 4), loop}), 0, {12}},
      // An empty item needs more than its 8 bytes left to be seen.
      {"an empty item at the end", Concat({loop, Atom("ctyp", {})}), 0, {12}},
      {"an empty item before another", Concat({Atom("ctyp", {}), loop}), 0, {8, 12}},
      // An item claiming more than the atom around it holds ends the list.
      {"an item past the atom", Concat({loop, Atom("ctyp", Payload("abcd"), 200), loop}), 0, {12}},
      // The 'udta' atom claims more than the file has: reading stops it.
      {"a short file", Concat({loop, loop}), 8 + 12 + 12 + 40, {12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.items, c.udtaSize);
    std::vector<std::uint32_t> sizes;
    std::vector<UserDataEntry> entries = Entries();
    // Entries come in type order, so they are put back in file order before their sizes are
    // compared.
    std::sort(entries.begin(), entries.end(),
              [](const UserDataEntry& x, const UserDataEntry& y) { return x.fileOffset < y.fileOffset; });
    for (const UserDataEntry& entry : entries) sizes.push_back(entry.atomSize);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(DisposeUserDataList(list_), 0);
    list_ = nullptr;
  }
}

TEST_F(UserDataTest, MissingTypesAndItemsAnswerNoSuchItem) {
  Load(Concat({Atom("LOOP", Payload("a")), Atom("LOOP", Payload("b"))}));
  EXPECT_EQ(CountUserDataItems(list_, kCtyp), 0);
  EXPECT_EQ(FindNextUserDataType(list_, kCtyp), 0u);
  EXPECT_EQ(FindNextUserDataType(list_, kLoop), 0u);  // the last run
  // Indexes count from 1 up to the run's length, 2 here, so 0, -1 and 3 all miss.
  for (const std::int32_t index : {0, -1, 3}) {
    EXPECT_EQ(CopyUserDataItem(list_, nullptr, kLoop, index, nullptr), kUserDataNoSuchItem) << index;
  }
  EXPECT_EQ(CopyUserDataItem(list_, nullptr, kCtyp, 1, nullptr), kUserDataNoSuchItem);
  // Seven records: counting the absent type, both FindNextUserDataType calls, the three bad
  // indexes and the absent type's copy.
  EXPECT_EQ(services_->errors, Errors(7, kUserDataNoSuchItem));
}

TEST_F(UserDataTest, AnEmptyListHasNoTypes) {
  Load({});
  EXPECT_EQ(CountUserDataItems(list_, kLoop), 0);
  EXPECT_EQ(FindNextUserDataType(list_, 0), 0u);
  EXPECT_EQ(CopyUserDataItem(list_, nullptr, kLoop, 1, nullptr), kUserDataNoSuchItem);
  EXPECT_EQ(CopyUserDataText(list_, nullptr, kLoop, 1, 0, nullptr), kUserDataNoSuchItem);
  EXPECT_EQ(services_->errors, Errors(4, kUserDataNoSuchItem));
}

TEST_F(UserDataTest, BlocksThatAreNoListAreRefusedByEveryRoutine) {
  Load(Concat({Atom("LOOP", Payload("a"))}));
  const Bytes good = Block(list_);

  auto blockWith = [](const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
  };
  Bytes wrongSignature = good;
  // Byte 4 is the first byte of secondSignature.
  wrongSignature[4] ^= 1;
  Bytes countPastTheBlock = good;
  const std::int32_t tooMany = 3;
  // Offset 12 holds itemCount. Three entries need 16 + 3 × 12 = 52 bytes, more than the 40-byte
  // block of one item.
  std::memcpy(countPastTheBlock.data() + 12, &tooMany, 4);
  Bytes negativeCount = good;
  const std::int32_t negative = -1;
  std::memcpy(negativeCount.data() + 12, &negative, 4);
  const Bytes shortBlock(good.begin(), good.begin() + 12);
  HGLOBAL freed = blockWith(good);
  GlobalFree(freed);

  struct Case {
    const char* name;
    HGLOBAL list;
  };
  const Case cases[] = {
      {"second signature", blockWith(wrongSignature)},
      {"count past the block", blockWith(countPastTheBlock)},
      {"negative count", blockWith(negativeCount)},
      {"shorter than the header", blockWith(shortBlock)},
      {"freed block", freed},
      {"no block", reinterpret_cast<HGLOBAL>(std::uintptr_t{0x4321})},
  };
  for (const Case& c : cases) {
    services_->errors.clear();
    // For a non-list, the counting and type routines answer 0 and leave the error only in the
    // record. The copies and disposal return it as well.
    EXPECT_EQ(CountUserDataItems(c.list, kLoop), 0) << c.name;
    EXPECT_EQ(FindNextUserDataType(c.list, 0), 0u) << c.name;
    EXPECT_EQ(CopyUserDataItem(c.list, nullptr, kLoop, 1, nullptr), kUserDataNotAList) << c.name;
    EXPECT_EQ(CopyUserDataText(c.list, nullptr, kLoop, 1, 0, nullptr), kUserDataNotAList) << c.name;
    EXPECT_EQ(DisposeUserDataList(c.list), kUserDataNotAList) << c.name;
    EXPECT_EQ(services_->errors, Errors(5, kUserDataNotAList)) << c.name;
    if (c.list != freed) GlobalFree(c.list);
  }
  EXPECT_EQ(DisposeUserDataList(nullptr), 0);
}

TEST_F(UserDataTest, CopyItemFillsAMovableBlockWithTheItemData) {
  Load(Concat({Atom("LOOP", Payload("first")), Atom("LOOP", Bytes{1, 0, 0})}));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  // Filled with 0x55 so that any byte the copy leaves unwritten would show.
  std::memset(GlobalLock(block), 0x55, 16);
  GlobalUnlock(block);

  std::uint32_t size = 0;
  // Item 1 is a 13-byte atom, so the 16-byte block shrinks to 13: 5 data bytes, then 8 bytes that
  // must read 0, not 0x55.
  ASSERT_EQ(CopyUserDataItem(list_, block, kLoop, 1, &size), 0);
  EXPECT_EQ(size, 5u);
  // The atom's size: the data, then zeros where the header's 8 bytes would go.
  EXPECT_EQ(Block(block), Concat({Payload("first"), Bytes(8, 0)}));

  ASSERT_EQ(CopyUserDataItem(list_, block, kLoop, 2, &size), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(Block(block), Concat({Bytes{1, 0, 0}, Bytes(8, 0)}));

  // Without a block only the size is answered, and nothing is read.
  const int reads = services_->reads;
  size = 0;
  ASSERT_EQ(CopyUserDataItem(list_, nullptr, kLoop, 1, &size), 0);
  EXPECT_EQ(size, 5u);
  // An unchanged read count shows the data is not fetched when no handle is given.
  EXPECT_EQ(services_->reads, reads);
  EXPECT_EQ(services_->errors, Errors{});
  GlobalFree(block);
}

TEST_F(UserDataTest, CopyItemReportsReadAndMemoryFailures) {
  Load(Concat({Atom("LOOP", Payload("0123456789abcdef0123"))}));
  std::uint32_t size = 99;

  // A fixed block's handle would not survive a move: it may only shrink.
  HGLOBAL smallFixed = GlobalAlloc(GMEM_FIXED, 4);
  // The atom is 8 + 20 = 28 bytes. A 4-byte fixed block would have to grow, so the copy answers
  // -108.
  EXPECT_EQ(CopyUserDataItem(list_, smallFixed, kLoop, 1, &size), kUserDataNoMemory);
  EXPECT_EQ(GlobalSize(smallFixed), 4u);
  EXPECT_EQ(size, 99u);
  GlobalFree(smallFixed);
  HGLOBAL largeFixed = GlobalAlloc(GMEM_FIXED, 64);
  EXPECT_EQ(CopyUserDataItem(list_, largeFixed, kLoop, 1, &size), 0);
  EXPECT_EQ(GlobalSize(largeFixed), 28u);
  GlobalFree(largeFixed);

  // 40 + 8 + 8 = 56 lies past both the 'udta' header and the item's own header, so only the data
  // read fails.
  services_->failFrom = kUdtaOffset + 8 + 8;  // the item's data
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  size = 99;
  // The failed read answers -2046 before size is written or the block is resized.
  EXPECT_EQ(CopyUserDataItem(list_, block, kLoop, 1, &size), kUserDataReadFailed);
  EXPECT_EQ(size, 99u);
  EXPECT_EQ(GlobalSize(block), 16u);
  services_->failFrom = UINT64_MAX;
  // A handle that is no block cannot be resized, so the copy answers -108.
  EXPECT_EQ(CopyUserDataItem(list_, reinterpret_cast<HGLOBAL>(std::uintptr_t{0x4321}), kLoop, 1, &size),
            kUserDataNoMemory);
  EXPECT_EQ(services_->errors, (Errors{kUserDataNoMemory, kUserDataReadFailed, kUserDataNoMemory}));
  GlobalFree(block);
}

// The file's word for an item's size does not size the caller's block
// before the file is seen to hold the item.
TEST_F(UserDataTest, CopyItemOfAnItemPastTheFileLeavesTheBlockAlone) {
  // The second LOOP claims 0x10000000 bytes inside a 'udta' atom claiming 0x20000000, so the walk
  // lists it, though the file ends after its 2 data bytes.
  Load(Concat({Atom("LOOP", Payload("ab")), Atom("LOOP", Payload("cd"), 0x10000000)}), 0x20000000);
  ASSERT_EQ(CountUserDataItems(list_, kLoop), 2);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::uint32_t size = 0;
  EXPECT_EQ(CopyUserDataItem(list_, block, kLoop, 2, &size), kUserDataReadFailed);
  EXPECT_EQ(GlobalSize(block), 16u);
  EXPECT_EQ(CopyUserDataItem(list_, block, kLoop, 1, &size), 0);
  EXPECT_EQ(size, 2u);
  GlobalFree(block);
}

TEST_F(UserDataTest, CopyTextTakesTheFirstEntryOfTheRegion) {
  const Bytes text = Concat({TextEntry(2, "Hello"), TextEntry(3, "Hallo"), TextEntry(2, "Again")});
  Load(Concat({Atom("text", text), Atom("text", Concat({TextEntry(0, "Second item")}))}));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
  std::uint32_t length = 0;

  struct Case {
    std::int32_t index;
    std::int32_t region;
    std::string text;
  };
  // Region 2 takes 'Hello', not the later 'Again'. The 1-byte block is resized to each text's
  // exact length, with no terminator after it.
  const Case cases[] = {{1, 2, "Hello"}, {1, 3, "Hallo"}, {2, 0, "Second item"}};
  for (const Case& c : cases) {
    ASSERT_EQ(CopyUserDataText(list_, block, kText, c.index, c.region, &length), 0) << c.text;
    EXPECT_EQ(length, c.text.size());
    EXPECT_EQ(Block(block), Payload(c.text));
  }
  length = 0;
  EXPECT_EQ(CopyUserDataText(list_, nullptr, kText, 1, 3, &length), 0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(services_->errors, Errors{});

  EXPECT_EQ(CopyUserDataText(list_, block, kText, 1, 4, &length), kUserDataNoSuchItem);
  // 0x10002 does not match region 2: the code is not cut to 16 bits.
  EXPECT_EQ(CopyUserDataText(list_, block, kText, 1, 0x10002, &length), kUserDataNoSuchItem);
  EXPECT_EQ(Block(block), Payload("Second item"));
  GlobalFree(block);
}

TEST_F(UserDataTest, MalformedTextEntriesAreRefusedUntilAMatchIsFound) {
  // zeroLength is a 0-length entry for region 1. pastTheItem claims 9 text bytes but holds 2.
  // cutHeader is 2 of an entry's 4 header bytes.
  const Bytes zeroLength{0, 0, 0, 1};
  const Bytes pastTheItem{0, 9, 0, 1, 'a', 'b'};
  const Bytes cutHeader{0, 2};
  struct Case {
    const char* name;
    Bytes entries;
    std::int32_t expected;
  };
  // Entries ahead of the damage are for region 5, so the scan reaches the damage and refuses, even
  // with a good region-1 entry lying beyond it. A region-1 match ahead of the damage ends the scan
  // first.
  const Case cases[] = {
      {"zero length", Concat({TextEntry(5, "x"), zeroLength, TextEntry(1, "y")}), kUserDataBadText},
      {"past the item", Concat({TextEntry(5, "x"), pastTheItem}), kUserDataBadText},
      {"a header cut short", Concat({TextEntry(5, "x"), cutHeader}), kUserDataBadText},
      {"match before the damage", Concat({TextEntry(1, "found"), pastTheItem}), 0},
      {"no entries", {}, kUserDataNoSuchItem},
  };
  for (const Case& c : cases) {
    Load(Concat({Atom("text", c.entries)}));
    std::uint32_t length = 0;
    EXPECT_EQ(CopyUserDataText(list_, nullptr, kText, 1, 1, &length), c.expected) << c.name;
    EXPECT_EQ(services_->errors, c.expected == 0 ? Errors{} : Errors{static_cast<std::int16_t>(c.expected)}) << c.name;
    EXPECT_EQ(DisposeUserDataList(list_), 0);
    list_ = nullptr;
  }
}

TEST_F(UserDataTest, DisposeFreesTheList) {
  Load(Concat({Atom("LOOP", Payload("a"))}));
  EXPECT_EQ(DisposeUserDataList(list_), 0);
  EXPECT_EQ(GlobalLock(list_), nullptr);
  // A second dispose finds no list. list_ is then cleared so TearDown skips it.
  EXPECT_EQ(DisposeUserDataList(list_), kUserDataNotAList);
  list_ = nullptr;
}

}  // namespace
}  // namespace movielib::core
