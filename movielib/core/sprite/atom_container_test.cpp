/*
 * Checks the atom container calls against containers that AtomContainerBytes builds from a small
 * tree, with every handle call going to the fixture's test table rather than the library's
 * binding. Most tests make a container with NewAtomContainer and fill it with stored bytes. They
 * then pass the offsets that the finds return back in as parents, data sources or removal targets.
 * So each expected number follows from the byte layout the writer produces: the root header at 12,
 * its first child at 28, and each atom's 16-byte header followed by its data or children.
 */
#include "sprite/atom_container.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/byte_fields.h"
#include "sprite/atom_container_bytes.h"
#include "sprite/table_block_calls.h"

namespace cincore {
namespace {

// Each type is two characters packed big-endian, so kSp is 's' in the high byte and 'p' in the low
// byte; the plain numeric types 1, 5 and 6 used below stand apart from these.
constexpr std::uint16_t kSp = AtomType('s', 'p');
constexpr std::uint16_t kIc = AtomType('i', 'c');
constexpr std::uint16_t kXx = AtomType('x', 'x');

// With no children the writer stores a child count of 0 and puts the data right after the header.
AtomNode Leaf(std::uint16_t type, std::int16_t id, std::vector<std::uint8_t> data) { return {type, id, data, {}}; }

// Two sprites with another atom between them, a root-level layer atom, and
// a second sprite whose image list lies below it.
std::vector<AtomNode> SampleTree() {
  // The first sprite starts at 28. Its two leaves take 16+4 and 16+2 bytes, so the sprite is 54
  // bytes long, and those 38 bytes of children are what RemoveChildren takes out in a later test.
  return {
      AtomNode{kSp, 5, {}, {Leaf(1, 1, {0, 10, 0, 20}), Leaf(5, 1, {0, 1})}},
      Leaf(kXx, 1, {1, 2, 3}),
      AtomNode{kSp, 7, {}, {Leaf(1, 1, {0, 30, 0, 40}), AtomNode{kIc, 1, {}, {Leaf(AtomType('i', 'm'), 1, {9})}}}},
      Leaf(6, 1, {0xFF, 0xFE}),
  };
}

// Make reports failures with EXPECT rather than ASSERT, so a case goes on with whatever handle
// came back and the other cases in a table still run.
class AtomContainerTest : public ::testing::Test {
 protected:
  AtomContainer Make(const std::vector<std::uint8_t>& bytes) {
    AtomContainer c = 0;
    EXPECT_EQ(NewAtomContainer(&c), 0);
    EXPECT_EQ(FillAtomContainer(c, bytes), 0);
    return c;
  }
  // The size is read from the test table directly, so it shows exactly what the container calls
  // resized the block to.
  std::uint32_t SizeOf(AtomContainer c) { return blocks_.calls().Size(c); }
  // Keeps the test table in force for the fixture's life; the tests reach it through calls() for
  // sizes, locks and flags.
  ScopedTableBlockCalls blocks_;
};

// 28 is the 12 leading bytes plus the root's bare 16-byte header, and removing the root's children
// must bring a filled container back to exactly that.
TEST_F(AtomContainerTest, EmptyContainerIsTwentyEightBytesAndRemovingTheRootsChildrenRestoresIt) {
  AtomContainer c = 0;
  ASSERT_EQ(NewAtomContainer(&c), 0);
  EXPECT_EQ(SizeOf(c), 28u);
  EXPECT_TRUE(IsValidAtomContainer(c));
  {
    // The braces end the BlockAccess, which locked the block only for its scope; FillAtomContainer
    // below would answer -117 on a locked handle.
    BlockAccess access(c);
    EXPECT_EQ(std::vector<std::uint8_t>(access.bytes(), access.bytes() + 28), AtomContainerBytes({}));
  }
  ASSERT_EQ(FillAtomContainer(c, AtomContainerBytes(SampleTree())), 0);
  EXPECT_GT(SizeOf(c), 28u);
  EXPECT_EQ(RemoveChildren(c, 0), 0);
  EXPECT_EQ(SizeOf(c), 28u);
  EXPECT_EQ(CountChildrenOfType(c, 0, 0), 0);
  EXPECT_EQ(DisposeAtomContainer(c), 0);
  EXPECT_EQ(NewAtomContainer(nullptr), kAtomErrParameter);
}

TEST_F(AtomContainerTest, FindsCountsAndFallsBackToAncestors) {
  const AtomContainer c = Make(AtomContainerBytes(SampleTree()));
  std::int16_t id = 0;
  std::int32_t index = 0;
  // Index 2 among kSp children skips the kXx atom lying between the two sprites, and the found
  // sprite's id, 7, is written through the pointer.
  const AtomOffset second = FindChildByIndex(c, 0, kSp, 2, &id);
  ASSERT_NE(second, 0);
  EXPECT_EQ(id, 7);
  // The find by id must give the same offset back, and its position among the kSp children, 2.
  EXPECT_EQ(FindChildByID(c, 0, kSp, 7, &index), second);
  EXPECT_EQ(index, 2);
  const AtomOffset first = FindChildByID(c, 0, kSp, 5, &index);
  EXPECT_EQ(index, 1);
  const AtomOffset imageList = FindChildByIndex(c, second, kIc, 1, nullptr);
  ASSERT_NE(imageList, 0);

  struct Case {
    const char* what;
    AtomOffset parent;
    std::uint16_t type;
    std::int32_t expected;
  };
  // The "leaf" row passes the kXx leaf itself as the parent; type 0 at the root counts all four
  // children whatever their type.
  const Case counts[] = {
      {"sprites apart from each other are all counted", 0, kSp, 2},
      {"type 0 counts every child", 0, 0, 4},
      {"a leaf has no children", FindChildByIndex(c, 0, kXx, 1, nullptr), 0, 0},
      {"inside a sprite", first, 0, 2},
      {"a type nobody has", 0, 99, 0},
  };
  for (const Case& k : counts) EXPECT_EQ(CountChildrenOfType(c, k.parent, k.type), k.expected) << k.what;

  // Found among the sprite's own children, else its parent's.
  std::int32_t data[2] = {};
  std::int32_t actual = 0;
  // Both sprites own a type-1 leaf, and the one from second must be found ({0,30,0,40}). Size 4
  // with allowSmaller false needs the data to be exactly 4 bytes long. The result is compared as
  // bytes because the copy keeps the stored big-endian order.
  ASSERT_EQ(CopyAtomDataToPtr(c, FindChildByIndex(c, second, 1, 1, nullptr), false, 4, data, &actual), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + 4),
            (std::vector<std::uint8_t>{0, 30, 0, 40}));
  // No type-6 atom lies under second, so the find climbs to the root and answers the root-level
  // leaf.
  const AtomOffset layer = FindChildByIndex(c, second, 6, 1, nullptr);
  EXPECT_EQ(layer, FindChildByIndex(c, 0, 6, 1, nullptr));
  EXPECT_NE(layer, 0);
  // The image list holds only an 'im' atom, so the find climbs one level to second and reaches
  // second's type-1 leaf.
  EXPECT_EQ(FindChildByIndex(c, imageList, 1, 1, nullptr), FindChildByIndex(c, second, 1, 1, nullptr))
      << "two levels up";
  EXPECT_EQ(FindChildByIndex(c, second, 5, 1, nullptr), 0) << "the other sprite's atom is no ancestor's child";
  // Index 3 is past the two sprites, and index 0 lies below the 1-based range; both answer 0, as
  // does id 6, which neither sprite has.
  EXPECT_EQ(FindChildByIndex(c, 0, kSp, 3, nullptr), 0);
  EXPECT_EQ(FindChildByIndex(c, 0, kSp, 0, nullptr), 0);
  EXPECT_EQ(FindChildByID(c, 0, kSp, 6, nullptr), 0);
}

TEST_F(AtomContainerTest, DataCopiesCheckTheirArgumentsInOrder) {
  const AtomContainer c = Make(AtomContainerBytes(SampleTree()));
  const AtomOffset leaf = FindChildByIndex(c, 0, kXx, 1, nullptr);
  const AtomOffset sprite = FindChildByIndex(c, 0, kSp, 1, nullptr);
  std::uint8_t buffer[8] = {};
  struct Case {
    const char* what;
    AtomContainer container;
    AtomOffset atom;
    bool allowSmaller;
    std::int32_t size;
    void* buffer;
    std::int32_t result;
    std::int32_t actual;
  };
  // The order of checks shows in the "null container first" row: it also has a zero size and a
  // null buffer, yet it answers -2106. Offset 5000 lies past the block and answers -2102, as a
  // non-leaf does.
  const Case cases[] = {
      {"exact size", c, leaf, false, 3, buffer, 0, 3},
      {"smaller data allowed", c, leaf, true, 8, buffer, 0, 3},
      {"smaller data refused", c, leaf, false, 8, buffer, kAtomErrParameter, 0},
      {"larger data", c, leaf, true, 2, buffer, kAtomErrParameter, 0},
      {"null container first", 0, leaf, true, 0, nullptr, kAtomErrNullContainer, 0},
      {"zero size", c, leaf, true, 0, buffer, kAtomErrParameter, 0},
      {"null buffer", c, leaf, true, 8, nullptr, kAtomErrParameter, 0},
      {"not a leaf", c, sprite, true, 8, buffer, kAtomErrNotLeaf, 0},
      {"no atom there", c, 5000, true, 8, buffer, kAtomErrNotLeaf, 0},
  };
  for (const Case& k : cases) {
    // Starting actual at -1 shows that every error path writes 0 rather than leaving it untouched.
    std::int32_t actual = -1;
    EXPECT_EQ(CopyAtomDataToPtr(k.container, k.atom, k.allowSmaller, k.size, k.buffer, &actual), k.result) << k.what;
    EXPECT_EQ(actual, k.actual) << k.what;
  }

  TableBlockCalls& calls = blocks_.calls();
  const BlockHandle target = calls.New(1);
  // A null target handle is refused with -50 before the container is looked at.
  EXPECT_EQ(CopyAtomData(c, leaf, 0), kAtomErrParameter);
  calls.Lock(target);
  EXPECT_EQ(CopyAtomData(0, leaf, target), kAtomErrLocked) << "the locked handle is checked before the container";
  calls.Unlock(target);
  EXPECT_EQ(CopyAtomData(0, leaf, target), kAtomErrNullContainer);
  EXPECT_EQ(CopyAtomData(c, sprite, target), kAtomErrNotLeaf);
  // The target was made at 1 byte and must end at 3, the kXx leaf's data size exactly.
  ASSERT_EQ(CopyAtomData(c, leaf, target), 0);
  EXPECT_EQ(calls.Size(target), 3u);

  std::int32_t size = 0;
  const std::uint8_t* data = nullptr;
  // The root-level type-6 leaf holds 2 bytes, {0xFF, 0xFE}.
  ASSERT_EQ(GetAtomDataPtr(c, FindChildByIndex(c, 0, 6, 1, nullptr), &size, &data), 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(GetAtomDataPtr(c, sprite, &size, &data), kAtomErrNotLeaf);
  EXPECT_EQ(GetAtomDataPtr(0, leaf, &size, &data), kAtomErrNullContainer);
}

TEST_F(AtomContainerTest, LocksNestAndAnUnlockTooManyLeavesTheCountAtZero) {
  const AtomContainer c = Make(AtomContainerBytes(SampleTree()));
  TableBlockCalls& calls = blocks_.calls();
  // An unlock with no lock held answers 0 and leaves the handle unlocked; the lock and unlock at
  // the end show that the count did not go below 0.
  EXPECT_EQ(UnlockContainer(c), 0);
  EXPECT_FALSE(calls.IsLocked(c));
  ASSERT_EQ(LockContainer(c), 0);
  ASSERT_EQ(LockContainer(c), 0);
  // While the container is locked, RemoveChildren refuses the root and also any other atom with
  // -117.
  EXPECT_EQ(RemoveChildren(c, 0), kAtomErrLocked);
  EXPECT_EQ(RemoveChildren(c, FindChildByIndex(c, 0, kSp, 1, nullptr)), kAtomErrLocked);
  EXPECT_EQ(UnlockContainer(c), 0);
  EXPECT_TRUE(calls.IsLocked(c)) << "one lock still held";
  EXPECT_EQ(UnlockContainer(c), 0);
  EXPECT_FALSE(calls.IsLocked(c));
  EXPECT_EQ(LockContainer(c), 0);
  EXPECT_EQ(UnlockContainer(c), 0);
  EXPECT_FALSE(calls.IsLocked(c)) << "the earlier extra unlock left no debt";

  // A plain 10-byte block is smaller than the 28 bytes of an empty container, so lock, unlock and
  // dispose each answer -2107.
  const BlockHandle junk = calls.New(10);
  EXPECT_EQ(LockContainer(junk), kAtomErrInvalidContainer);
  EXPECT_EQ(UnlockContainer(junk), kAtomErrInvalidContainer);
  EXPECT_EQ(DisposeAtomContainer(junk), kAtomErrInvalidContainer);

  // A stored container keeps no lock count of another process.
  std::vector<std::uint8_t> stored = AtomContainerBytes(SampleTree());
  // Byte 10 begins the 16-bit lock count after the 10 reserved bytes, so the stored count is
  // nonzero in either byte order. One lock and one unlock still lock and then free the handle,
  // which shows the fill cleared the count.
  stored[10] = 3;
  const AtomContainer fromFile = Make(stored);
  EXPECT_EQ(LockContainer(fromFile), 0);
  EXPECT_TRUE(calls.IsLocked(fromFile));
  EXPECT_EQ(UnlockContainer(fromFile), 0);
  EXPECT_FALSE(calls.IsLocked(fromFile));
}

TEST_F(AtomContainerTest, RemovingChildrenShrinksEveryEnclosingAtomAndKeepsLaterAtomsFindable) {
  const std::vector<std::uint8_t> bytes = AtomContainerBytes(SampleTree());
  const AtomContainer c = Make(bytes);
  const AtomOffset first = FindChildByIndex(c, 0, kSp, 1, nullptr);
  ASSERT_EQ(RemoveChildren(c, first), 0);
  // 38 is the first sprite's two leaves, 20 and 18 bytes.
  EXPECT_EQ(SizeOf(c), bytes.size() - 38);
  EXPECT_EQ(CountChildrenOfType(c, first, 0), 0);
  // The root keeps all four children, since only the sprite's contents went.
  EXPECT_EQ(CountChildrenOfType(c, 0, 0), 4);
  {
    BlockAccess access(c);
    // The root's size field covers everything after the 12 leading bytes, so it must drop by the
    // same 38.
    EXPECT_EQ(platform::LoadBigEndianU32(access.bytes() + 12), bytes.size() - 12 - 38);
    EXPECT_EQ(platform::LoadBigEndianU32(access.bytes() + first), 16u);
  }
  // The second sprite moved: its image list still finds the sprite's own
  // location when it climbs.
  const AtomOffset second = FindChildByIndex(c, 0, kSp, 2, nullptr);
  const AtomOffset imageList = FindChildByIndex(c, second, kIc, 1, nullptr);
  ASSERT_NE(imageList, 0);
  EXPECT_EQ(FindChildByIndex(c, imageList, 1, 1, nullptr), FindChildByIndex(c, second, 1, 1, nullptr));
  // Offset 13 lies inside the root header, where no atom starts; the next line, with a null
  // container, also answers -2107.
  EXPECT_EQ(RemoveChildren(c, 13), kAtomErrInvalidContainer) << "no atom starts there";
  EXPECT_EQ(RemoveChildren(0, 0), kAtomErrInvalidContainer);
}

TEST_F(AtomContainerTest, MalformedContainersAreWalkedWithinTheirBounds) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool valid;
  };
  std::vector<std::uint8_t> zeroChild = AtomContainerBytes({Leaf(kSp, 1, {1, 2}), Leaf(kSp, 2, {3})});
  // The first child at 28 is a leaf of 16+2 bytes, so the second child starts at 46, and its size
  // field is its first four bytes.
  platform::StoreBigEndianU32(&zeroChild[28 + 18], 0);  // the second child's size
  std::vector<std::uint8_t> manyChildren = AtomContainerBytes({Leaf(kSp, 1, {1})});
  // Offset 22 is the root's child count (12 + 10): it claims 65535 children where one is stored.
  platform::StoreBigEndianU16(&manyChildren[22], 0xFFFF);
  std::vector<std::uint8_t> pastParent = AtomContainerBytes({Leaf(kSp, 1, {1})});
  // The only child's size becomes 4000, reaching far past the root and the block.
  platform::StoreBigEndianU32(&pastParent[28], 4000);
  std::vector<std::uint8_t> badRoot = AtomContainerBytes({});
  // Byte 17 is the low byte of the root's type at 16–17, so the type is no longer 'rt'.
  badRoot[17] = 'x';
  const Case cases[] = {
      {"a child of size 0 ends the walk", zeroChild, true},
      {"a child count beyond the children", manyChildren, true},
      {"a child larger than its parent", pastParent, true},
      {"a root of another type", badRoot, false},
      {"shorter than an empty container", std::vector<std::uint8_t>(20, 0), false},
  };
  for (const Case& k : cases) {
    const AtomContainer c = Make(k.bytes);
    EXPECT_EQ(IsValidAtomContainer(c), k.valid) << k.what;
    // Each tree holds at most one readable child, so a walk that stops at a bad size can count no
    // more than that.
    EXPECT_LE(CountChildrenOfType(c, 0, 0), 1) << k.what;
    // The result is not used: the call only has to return without leaving the block.
    FindChildByID(c, 0, kSp, 2, nullptr);
  }

  // A parent offset that points at the atom itself, or after it, is not
  // climbed: a find from inside ends at once instead of looping.
  std::vector<std::uint8_t> cycle =
      AtomContainerBytes({AtomNode{kSp, 1, {}, {AtomNode{kIc, 1, {}, {Leaf(1, 1, {0})}}}}});
  // In this tree the sprite follows the root header at 28, and its only child, the image list,
  // follows the sprite's header at 44.
  const std::uint32_t sprite = 28;
  const std::uint32_t list = sprite + 16;
  // Offset +12 in a header holds the parent offset. The list is pointed at itself, and the sprite
  // at the list, which lies after the sprite.
  platform::StoreBigEndianU32(&cycle[list + 12], list);
  platform::StoreBigEndianU32(&cycle[sprite + 12], list);
  const AtomContainer c = Make(cycle);
  // Type 99 exists nowhere, so a find would climb, and neither corrupted parent offset points
  // towards the start.
  EXPECT_EQ(FindChildByIndex(c, static_cast<AtomOffset>(list), 99, 1, nullptr), 0);
  EXPECT_EQ(FindChildByIndex(c, static_cast<AtomOffset>(sprite), 99, 1, nullptr), 0);
  // The removal reaches the list by walking sizes down from the root, so the corrupted parent
  // offsets do not stop it.
  EXPECT_EQ(RemoveChildren(c, static_cast<AtomOffset>(list)), 0) << "the tree's own sizes lead to the atom";
  // Only the list's contents go; the list is still the sprite's one kIc child.
  EXPECT_EQ(CountChildrenOfType(c, static_cast<AtomOffset>(sprite), kIc), 1);
}

}  // namespace
}  // namespace cincore
