// Game variables: shared cells, the game-changed mark, variables made on
// first lookup, and VARS and NAME saved and loaded through an archive.
#include <gtest/gtest.h>

#include <array>

#include "card_records.h"
#include "report/game_errors.h"
#include "state/game_changed.h"
#include "state/state_mgr.h"
#include "testing/game_test_support.h"
#include "words/big_endian.h"

namespace game {
namespace {

using testing::OneArchive;
using testing::ReportRecorder;
using testing::Resource;

// Counts the game-changed marks while it lives.
class ChangedMarks {
 public:
  ChangedMarks() { SetGameChangedHook(&Record, this, &previous_, &previousUser_); }
  ~ChangedMarks() { SetGameChangedHook(previous_, previousUser_); }
  std::vector<int> marks;

 private:
  static void Record(int changed, void* user) { static_cast<ChangedMarks*>(user)->marks.push_back(changed); }
  GameChangedHook previous_ = nullptr;
  void* previousUser_ = nullptr;
};

TEST(StateValueTest, CopiesShareTheCell) {
  StateValue a;
  StateValue b = a;
  EXPECT_EQ(a.ReferenceCount(), 2);
  b.Set(5);
  EXPECT_EQ(a.Get(), 5);
  StateValue c(9);
  c = a;
  EXPECT_TRUE(c.IsSameCell(a));
  EXPECT_EQ(a.ReferenceCount(), 3);
  c = c;
  EXPECT_EQ(a.ReferenceCount(), 3);
  {
    const StateValue d = a;
    EXPECT_EQ(a.ReferenceCount(), 4);
  }
  EXPECT_EQ(a.ReferenceCount(), 3);
}

TEST(StateValueTest, ChangesAndTheGameChangedMark) {
  ChangedMarks changed;
  StateValue unset;
  unset.Add(3);
  unset.Subtract(3);
  EXPECT_TRUE(unset.IsUnset()) << "adding to an unset variable leaves it unset";
  EXPECT_EQ(unset.Get(), 0);
  EXPECT_TRUE(changed.marks.empty());

  unset.Set(-1);
  EXPECT_FALSE(unset.IsUnset());
  EXPECT_EQ(unset.Get(), -1);
  StateValue wraps(0x7FFFFFFF);
  wraps.Add(1);
  EXPECT_EQ(wraps.Get(), static_cast<std::int32_t>(0x80000000u));
  wraps.Subtract(1);
  EXPECT_EQ(wraps.Get(), 0x7FFFFFFF);
  EXPECT_EQ(changed.marks, (std::vector<int>{1, 1, 1}));
}

TEST(StateValueTest, EqualityNeedsBothSet) {
  EXPECT_TRUE(StateValue(4) == StateValue(4));
  EXPECT_TRUE(StateValue(4) != StateValue(5));
  EXPECT_FALSE(StateValue() == StateValue());
  StateValue zero(0);
  EXPECT_FALSE(StateValue() == zero) << "unset is not 0";
}

TEST(StateValueTest, WordsCarryKindAndValueAndRefuseUnknownKinds) {
  StateValue value(-2);
  const StateValue other = value;
  std::uint8_t words[StateValue::kWordBytes];
  value.GetWords(words);
  EXPECT_EQ(LoadU32(words), 2u);
  EXPECT_EQ(LoadU32(words + 4), 1u);
  EXPECT_EQ(LoadU32(words + 8), 0xFFFFFFFEu);

  std::uint8_t stored[StateValue::kWordBytes] = {0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 1, 0};
  StateValue read;
  ASSERT_TRUE(read.SetWords(stored));
  EXPECT_EQ(read.Get(), 256);
  EXPECT_EQ(read.ReferenceCount(), 1) << "the stored reference count is not taken";
  stored[7] = 2;
  EXPECT_FALSE(read.SetWords(stored));
  EXPECT_EQ(read.Get(), 256);
}

TEST(StateMgrTest, VariablesComeIntoBeingOnFirstLookup) {
  AStateMgr state;
  EXPECT_FALSE(state.HasVariable("doorOpen"));
  StateValue door = state.GetValue("doorOpen");
  EXPECT_TRUE(door.IsUnset());
  EXPECT_TRUE(state.HasVariable("DOOROPEN"));
  door.Set(1);
  EXPECT_EQ(state.GetValue("DoorOpen").Get(), 1) << "one cell per name, any case";
  EXPECT_EQ(state.CellCount(), 10u);
}

TEST(StateMgrTest, ANewNameBeyondTheCellsGrowsTenPastIt) {
  AStateMgr state;
  state.Grow(5);
  for (const char* name : {"a", "b", "c", "d", "e"}) state.GetValue(name);
  ASSERT_EQ(state.CellCount(), 5u);
  state.GetValue("f");
  EXPECT_EQ(state.Names().Find("f"), 5);
  EXPECT_EQ(state.CellCount(), 15u);
}

class StateArchiveTest : public testing::EngineTest {};

TEST_F(StateArchiveTest, SaveAndLoadThroughAnArchive) {
  AStateMgr saved;
  saved.GetValue("CurrentCardID").Set(1002);
  saved.GetValue("aUserVolume");  // left unset
  saved.GetValue("doorOpen").Set(-1);
  const std::string path = folder_.Host("game.sav");
  ASSERT_EQ(resCreateArchive(FileSpec(path.c_str())), 0);
  const ResArchive archive = OpenArchive(path, 0);
  const ResArchive previous = resSetCurrentArchive(archive);
  ASSERT_EQ(saved.Save(), 0);
  resSetCurrentArchive(previous);

  AStateMgr loaded;
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_EQ(loaded.CellCount(), saved.CellCount());
  EXPECT_EQ(loaded.GetValue("currentcardid").Get(), 1002);
  EXPECT_TRUE(loaded.GetValue("aUserVolume").IsUnset());
  EXPECT_EQ(loaded.GetValue("doorOpen").Get(), -1);
  EXPECT_EQ(loaded.GetValue("doorOpen").ReferenceCount(), 2) << "the array's handle and the one fetched";
  EXPECT_EQ(loaded.Names().Count(), 3);
}

worldw::Bytes Cells(std::initializer_list<std::array<std::uint32_t, 3>> cells) {
  worldw::Bytes bytes;
  for (const auto& cell : cells) {
    for (std::uint32_t word : cell) {
      const std::size_t at = bytes.size();
      bytes.resize(at + 4);
      StoreU32(bytes.data() + at, word);
    }
  }
  return bytes;
}

TEST_F(StateArchiveTest, CellsOfUnknownKindAreRefused) {
  OpenWorld(OneArchive({Resource("VARS", 1, Cells({{7, 1, 5}, {1, 2, 9}})),
                        Resource("NAME", 1, worldw::EncodeNames({"a", "b"}))}));
  ReportRecorder reports;
  AStateMgr state;
  EXPECT_EQ(state.Load(), kGameErrDamaged);
  EXPECT_EQ(state.CellCount(), 0u);
  EXPECT_EQ(state.Names().Count(), 0);
  EXPECT_TRUE(reports.Has("AStateMgr::Load", "unknown kind"));
}

TEST_F(StateArchiveTest, FirstWordOfACellIsIgnored) {
  OpenWorld(OneArchive({Resource("VARS", 1, Cells({{7, 1, 5}, {0, 0, 0}})),
                        Resource("NAME", 1, worldw::EncodeNames({"a", "b"}))}));
  AStateMgr state;
  ASSERT_EQ(state.Load(), 0);
  const StateValue a = state.GetValue("a");
  EXPECT_EQ(a.Get(), 5);
  EXPECT_EQ(a.ReferenceCount(), 2);
  EXPECT_TRUE(state.GetValue("b").IsUnset());
}

TEST_F(StateArchiveTest, WithoutVarsNothingChanges) {
  OpenWorld(OneArchive({Resource("NAME", 1, worldw::EncodeNames({"a"}))}));
  AStateMgr state;
  EXPECT_EQ(state.Load(), kResErrNotFound);
  EXPECT_EQ(state.CellCount(), 0u);
  EXPECT_EQ(state.Names().Count(), 0);
}

}  // namespace
}  // namespace game
