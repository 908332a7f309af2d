// Command lists share their block until one of them changes it.
#include <gtest/gtest.h>

#include "script/command_list.h"
#include "script/commands.h"

namespace game {
namespace {

// Opcode 36 logs nothing when run and decodes to a kNothing step, so the number n rides along only
// as a tag that Numbers reads back.
std::unique_ptr<ACommand> Numbered(std::int16_t n) { return std::make_unique<SimpleCommand>(36, std::vector<std::int16_t>{n}); }

// The numbers of a list's commands, in order.
std::vector<std::int16_t> Numbers(const ACommandList& list) {
  std::vector<std::int16_t> numbers;
  for (std::size_t i = 0; i < list.Count(); ++i)
    numbers.push_back(static_cast<const SimpleCommand*>(list.GetAt(i))->arguments().at(0));
  return numbers;
}

// The list starts without a block, so the first Append makes one, and the returned list is the
// only holder of that block.
ACommandList ListOf(std::initializer_list<std::int16_t> numbers) {
  ACommandList list;
  for (std::int16_t n : numbers) list.Append(Numbered(n));
  return list;
}

TEST(CommandListTest, EmptyListsHaveNoBlock) {
  ACommandList empty;
  EXPECT_FALSE(empty.HasBlock());
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_EQ(empty.GetAt(0), nullptr);
  // A capacity of zero makes no block, just like the default constructor.
  EXPECT_FALSE(ACommandList(std::size_t{0}).HasBlock());
  ACommandList one(Numbered(1));
  EXPECT_EQ(Numbers(one), (std::vector<std::int16_t>{1}));
  EXPECT_EQ(one.GetAt(1), nullptr);
}

TEST(CommandListTest, AppendingToASharedBlockLeavesTheOtherHoldersAlone) {
  ACommandList a = ListOf({1, 2});
  // b now shares a's block, so the Append below cannot change it in place and must give a a block
  // of its own first.
  const ACommandList b = a;
  EXPECT_TRUE(a.SharesBlockWith(b));
  a.Append(Numbered(3));
  EXPECT_FALSE(a.SharesBlockWith(b));
  EXPECT_EQ(Numbers(a), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(Numbers(b), (std::vector<std::int16_t>{1, 2}));
  // Different pointers at the same index show that a took clones of the commands rather than the
  // shared originals.
  EXPECT_NE(a.GetAt(0), b.GetAt(0)) << "the commands were cloned";
}

TEST(CommandListTest, AppendingAListCopiesOnWrite) {
  ACommandList a = ListOf({1, 2});
  const ACommandList shared = a;
  const ACommandList c = ListOf({3});
  // a's block is shared with `shared`, so 1 and 2 are cloned into a new block before a clone of 3
  // is added; c stays as it was.
  a += c;
  EXPECT_EQ(Numbers(a), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(Numbers(shared), (std::vector<std::int16_t>{1, 2}));
  EXPECT_EQ(Numbers(c), (std::vector<std::int16_t>{3}));

  ACommandList own = ListOf({4});
  const ACommand* first = own.GetAt(0);
  own += c;
  // own was the block's only holder, so it grew in place and kept its original first command.
  EXPECT_EQ(own.GetAt(0), first) << "a block held once grows in place";
  EXPECT_EQ(Numbers(own), (std::vector<std::int16_t>{4, 3}));

  ACommandList none;
  none += c;
  EXPECT_TRUE(none.SharesBlockWith(c)) << "a list without a block shares the other's";
  // Appending an empty list leaves the count at 3.
  a += ACommandList();
  EXPECT_EQ(a.Count(), 3u);
}

TEST(CommandListTest, AListAppendedToItselfDoublesOnce) {
  ACommandList a = ListOf({1, 2});
  // The appended commands must be the two that were there before the append, so the result has
  // four and the append does not keep feeding itself.
  a += a;
  EXPECT_EQ(Numbers(a), (std::vector<std::int16_t>{1, 2, 1, 2}));
  ACommandList b = ListOf({5});
  const ACommandList other = b;
  // b shares its block with `other`, so it clones before doubling, and `other` keeps its single
  // command.
  b += b;
  EXPECT_EQ(Numbers(b), (std::vector<std::int16_t>{5, 5}));
  EXPECT_EQ(Numbers(other), (std::vector<std::int16_t>{5}));
}

TEST(CommandListTest, SumsAreNewLists) {
  const ACommandList a = ListOf({1});
  const ACommandList b = ListOf({2, 3});
  // operator+ and Plus each return a new list; the checks below show both operands are left
  // unchanged.
  EXPECT_EQ(Numbers(a + b), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(Numbers(a.Plus(Numbered(9))), (std::vector<std::int16_t>{1, 9}));
  EXPECT_EQ(Numbers(a), (std::vector<std::int16_t>{1}));
  EXPECT_EQ(Numbers(b), (std::vector<std::int16_t>{2, 3}));
}

TEST(CommandListTest, DecodedStepsFollowTheCommands) {
  ACommandList a = ListOf({1, 2});
  a.Append(std::make_unique<SimpleCommand>(7, std::vector<std::int16_t>{0, 5}));
  a.Append(std::make_unique<SimpleCommand>(24, std::vector<std::int16_t>{1}));  // too short: runs as itself
  a.Append(std::make_unique<SimpleCommand>(25, std::vector<std::int16_t>{1, 2}));
  const DecodedRun run = a.Decoded();
  // The steps array is one longer than Count, because a kEnd step follows the last command.
  const std::vector<StepKind> kinds{StepKind::kNothing, StepKind::kNothing, StepKind::kSetVariable,
                                    StepKind::kCommand, StepKind::kSubtractVariable, StepKind::kEnd};
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(run.steps[i].kind, kinds[i]) << i;
  EXPECT_EQ(run.steps[1].first, 2);
  EXPECT_EQ(run.steps[2].first, 0);
  EXPECT_EQ(run.steps[2].second, 5);
  EXPECT_EQ(run.steps[4].variable, 1) << "each variable step has its own place in the cache";
  // A kCommand step's entry in commands is the list's own command at the same index.
  EXPECT_EQ(run.commands[3].get(), a.GetAt(3));
  // Without a change in between, a second Decoded returns steps equal to the first.
  EXPECT_EQ(a.Decoded().steps, run.steps) << "decoded once";

  // A copy keeps the steps of the block it shares while the other list
  // changes its own copy; a block held once is decoded again after a change.
  const ACommandList shared = a;
  // a's block is shared with `shared`, so this Append moves a to a cloned block, and the shared
  // block keeps its decoding.
  a.Append(Numbered(9));
  EXPECT_EQ(shared.Decoded().steps, run.steps);
  EXPECT_EQ(shared.Decoded().steps[5].kind, StepKind::kEnd);
  ACommandList own = ListOf({1});
  // Decoding before the appends means they must drop this decoding so that the next call rebuilds
  // it.
  own.Decoded();
  // A null command decodes to kEnd in place, and the commands after it still get steps of their
  // own.
  own.Append(nullptr);
  own.Append(Numbered(3));
  const DecodedRun grown = own.Decoded();
  EXPECT_EQ(grown.steps[0].kind, StepKind::kNothing);
  EXPECT_EQ(grown.steps[1].kind, StepKind::kEnd) << "a null command ends the list";
  EXPECT_EQ(grown.steps[2].kind, StepKind::kNothing);
  EXPECT_EQ(grown.steps[3].kind, StepKind::kEnd);
  // Doubling gives 1, null, 3, 1, null, 3, so step 5 is the second copy of Numbered(3), and its
  // kNothing step still carries the first argument.
  own += own;
  EXPECT_EQ(own.Decoded().steps[5].first, 3);
  // Even a list with no block decodes to a single kEnd step.
  EXPECT_EQ(ACommandList().Decoded().steps[0].kind, StepKind::kEnd);
}

}  // namespace
}  // namespace game
