// Game variables: shared cells, the game-changed mark, variables made on
// first lookup, and VARS and NAME saved and loaded through an archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "card_records.h"
#include "common/big_endian.h"
#include "common/file_size_limit_test_support.h"
#include "report/game_errors.h"
#include "script/make_command.h"
#include "state/game_changed.h"
#include "state/state_mgr.h"
#include "state/vars_record.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"

namespace game {
namespace {

using test_support::OneArchive;
using test_support::RecordingServices;
using test_support::ReportRecorder;
using test_support::Resource;

// Counts the game-changed marks while it lives.
class ChangedMarks {
 public:
  // Installs Record with this object as its user and keeps the hook it replaces; the hook is
  // global, so restoring is right only when these objects end in reverse order of creation.
  ChangedMarks() { SetGameChangedHook(&Record, this, &previous_, &previousUser_); }
  ~ChangedMarks() { SetGameChangedHook(previous_, previousUser_); }
  std::vector<int> marks;

 private:
  // The cast holds because the constructor passed this as the user pointer; each call appends the
  // int the value reported, so marks keeps the order of changes.
  static void Record(int changed, void* user) { static_cast<ChangedMarks*>(user)->marks.push_back(changed); }
  GameChangedHook previous_ = nullptr;
  void* previousUser_ = nullptr;
};

TEST(StateValueTest, CopiesShareTheCell) {
  StateValue a;
  StateValue b = a;
  // A default value already owns a cell, so one copy makes the count 2; the Set through b is then
  // seen through a.
  EXPECT_EQ(a.ReferenceCount(), 2);
  b.Set(5);
  EXPECT_EQ(a.Get(), 5);
  StateValue c(9);
  c = a;
  EXPECT_TRUE(c.IsSameCell(a));
  EXPECT_EQ(a.ReferenceCount(), 3);
  // Self-assignment leaves the count at 3: it neither adds a reference nor drops one.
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
  // Add and Subtract on an unset cell change nothing, so it stays unset and reads as 0, and no
  // mark is sent.
  unset.Add(3);
  unset.Subtract(3);
  EXPECT_TRUE(unset.IsUnset()) << "adding to an unset variable leaves it unset";
  EXPECT_EQ(unset.Get(), 0);
  EXPECT_TRUE(changed.marks.empty());

  // From here three marks are expected: this Set, then the Add and the Subtract below; the
  // constructor with a value sends none.
  unset.Set(-1);
  EXPECT_FALSE(unset.IsUnset());
  EXPECT_EQ(unset.Get(), -1);
  StateValue wraps(0x7FFFFFFF);
  wraps.Add(1);
  // Add wraps in two's complement: 0x7FFFFFFF plus 1 reads as the most negative int32, and
  // Subtract(1) wraps back.
  EXPECT_EQ(wraps.Get(), static_cast<std::int32_t>(0x80000000u));
  wraps.Subtract(1);
  EXPECT_EQ(wraps.Get(), 0x7FFFFFFF);
  EXPECT_EQ(changed.marks, (std::vector<int>{1, 1, 1}));
}

TEST(StateValueTest, EqualityNeedsBothSet) {
  EXPECT_TRUE(StateValue(4) == StateValue(4));
  EXPECT_TRUE(StateValue(4) != StateValue(5));
  // Two unset values are unequal even to each other, so == holds only between set cells.
  EXPECT_FALSE(StateValue() == StateValue());
  StateValue zero(0);
  EXPECT_FALSE(StateValue() == zero) << "unset is not 0";
}

TEST(StateValueTest, WordsCarryKindAndValue) {
  StateValue value(-2);
  const StateValue other = value;
  std::uint8_t words[StateValue::kWordBytes];
  value.GetWords(words);
  vorlak::BigEndianReader reader(words);
  // The three big-endian words are the live reference count (2: value and other), the kind (1 for
  // set) and the value, with -2 written as 0xFFFFFFFE.
  EXPECT_EQ(reader.U32(), 2u);
  EXPECT_EQ(reader.U32(), 1u);
  EXPECT_EQ(reader.U32(), 0xFFFFFFFEu);

  std::uint8_t stored[StateValue::kWordBytes] = {0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 1, 0};
  StateValue read;
  read.SetWords(stored);
  // The stored words give count 7, kind 1 and value 0x100, which is 256; only kind and value are
  // taken.
  EXPECT_EQ(read.Get(), 256);
  EXPECT_EQ(read.ReferenceCount(), 1) << "the stored reference count is not taken";
}

// A cell of another kind than unset or set (a saved game may hold kind 2)
// is kept as it is: it reads as 0, is not unset, equals nothing, and no
// change takes.
TEST(StateValueTest, ACellOfAnotherKindKeepsItsKindAndValue) {
  ChangedMarks changed;
  // Count 1, kind 2, value 9.
  std::uint8_t stored[StateValue::kWordBytes] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9};
  StateValue other;
  other.SetWords(stored);
  EXPECT_EQ(other.Get(), 0);
  EXPECT_FALSE(other.IsUnset());
  EXPECT_FALSE(other == StateValue(0));
  other.Set(5);
  other.Add(1);
  other.Subtract(1);
  EXPECT_EQ(other.Get(), 0);
  EXPECT_TRUE(changed.marks.empty());
  std::uint8_t words[StateValue::kWordBytes];
  other.GetWords(words);
  // Only bytes from 4 on are compared, since the first word written is the live reference count,
  // not the stored one.
  EXPECT_TRUE(std::equal(std::begin(words) + 4, std::end(words), std::begin(stored) + 4))
      << "kind 2 and 9 written back";
}

TEST(StateMgrTest, VariablesComeIntoBeingOnFirstLookup) {
  AStateMgr state;
  EXPECT_FALSE(state.HasVariable("doorOpen"));
  StateValue door = state.GetValue("doorOpen");
  EXPECT_TRUE(door.IsUnset());
  EXPECT_TRUE(state.HasVariable("DOOROPEN"));
  door.Set(1);
  EXPECT_EQ(state.GetValue("DoorOpen").Get(), 1) << "one cell per name, any case";
  // The first name gets index 0, past an empty array, so GetValue grows it to 0 plus 10 cells.
  EXPECT_EQ(state.CellCount(), 10u);
}

TEST(StateMgrTest, ANewNameBeyondTheCellsGrowsTenPastIt) {
  AStateMgr state;
  // Five cells made ahead: names a to e take indexes 0 to 4 without growing.
  state.Grow(5);
  for (const char* name : {"a", "b", "c", "d", "e"}) state.GetValue(name);
  ASSERT_EQ(state.CellCount(), 5u);
  // f gets index 5, not below the 5 cells, so the array grows to 5 plus 10, which is 15.
  state.GetValue("f");
  EXPECT_EQ(state.Names().Find("f"), 5);
  EXPECT_EQ(state.CellCount(), 15u);
}

class StateArchiveTest : public test_support::EngineTest {};

TEST_F(StateArchiveTest, SaveAndLoadThroughAnArchive) {
  AStateMgr saved;
  saved.GetValue("CurrentCardID").Set(1002);
  saved.GetValue("aUserVolume");  // left unset
  saved.GetValue("doorOpen").Set(-1);
  const std::string path = folder_.Host("game.sav");
  ASSERT_EQ(resCreateArchive(FileSpec(path.c_str())), 0);
  const ResArchive archive = OpenArchive(path, 0);
  // Save adds to the current archive; the old current archive is put back after, while the new one
  // stays open for Load to read.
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
  // The unset aUserVolume still has its name saved, so all three names come back.
  EXPECT_EQ(loaded.Names().Count(), 3);
}

// Builds a VARS payload: each cell three big-endian 32-bit words (count, kind, value), 12 bytes a
// cell.
worldw::Bytes Cells(std::initializer_list<std::array<std::uint32_t, 3>> cells) {
  vorlak::BigEndianWriter bytes;
  for (const auto& cell : cells)
    for (std::uint32_t word : cell) bytes.U32(word);
  return bytes.Take();
}

TEST_F(StateArchiveTest, ACellOfAnotherKindLoadsWithTheRest) {
  OpenWorld(OneArchive(
      {Resource("VARS", 1, Cells({{7, 1, 5}, {1, 2, 9}})), Resource("NAME", 1, worldw::EncodeNames({"a", "b"}))}));
  AStateMgr state;
  ASSERT_EQ(state.Load(), 0);
  EXPECT_EQ(state.GetValue("a").Get(), 5);
  StateValue b = state.GetValue("b");
  EXPECT_FALSE(b.IsUnset());
  b.Set(3);
  // b was loaded with kind 2, on which Set takes no effect.
  EXPECT_EQ(b.Get(), 0) << "setting it changes nothing";
}

TEST_F(StateArchiveTest, FirstWordOfACellIsIgnored) {
  OpenWorld(OneArchive({Resource("VARS", 1, Cells({{7, 1, 5}, {0, 0, 0}})),
                        Resource("NAME", 1, worldw::EncodeNames({"a", "b"}))}));
  AStateMgr state;
  ASSERT_EQ(state.Load(), 0);
  const StateValue a = state.GetValue("a");
  EXPECT_EQ(a.Get(), 5);
  // The stored count 7 is dropped: the count is the array's handle plus a.
  EXPECT_EQ(a.ReferenceCount(), 2);
  // All-zero words load as kind 0, an unset cell.
  EXPECT_TRUE(state.GetValue("b").IsUnset());
}

TEST_F(StateArchiveTest, WithoutVarsNothingChanges) {
  OpenWorld(OneArchive({Resource("NAME", 1, worldw::EncodeNames({"a"}))}));
  AStateMgr state;
  // Without VARS 1 the resource error comes back and the new manager stays empty.
  EXPECT_EQ(state.Load(), kResErrNotFound);
  EXPECT_EQ(state.CellCount(), 0u);
  EXPECT_EQ(state.Names().Count(), 0);
}

TEST_F(StateArchiveTest, AFailedLoadLeavesTheVariablesWhole) {
  // The cells are sound; the names that belong to them are not.
  worldw::Bytes names = worldw::EncodeNames({"a", "b"});
  names[1] = 9;  // count larger than the data
  OpenWorld(OneArchive({Resource("VARS", 1, Cells({{1, 1, 70}, {1, 1, 80}})), Resource("NAME", 1, names)}));
  AStateMgr state;
  // b is looked up first, so here b has index 0 and a index 1, the reverse of the file; a names
  // list taken from the file would show in Find.
  state.GetValue("b");
  state.GetValue("a").Set(5);
  const std::uint64_t stamp = state.Stamp();
  ReportRecorder reports;
  EXPECT_EQ(state.Load(), kGameErrDamaged);
  EXPECT_EQ(state.Names().Count(), 2);
  EXPECT_EQ(state.Names().Find("a"), 1);
  // Still the 10 cells grown on first lookup, not the file's 2.
  EXPECT_EQ(state.CellCount(), 10u);
  EXPECT_EQ(state.GetValue("a").Get(), 5) << "no value of the refused game";
  EXPECT_TRUE(state.GetValue("b").IsUnset());
  EXPECT_EQ(state.Stamp(), stamp) << "nothing changed, so cells found before stay good";
}

TEST_F(StateArchiveTest, ALoadReplacesTheCellsCommandsHaveFound) {
  OpenWorld(OneArchive({Resource("VARS", 1, Cells({{1, 1, 40}})), Resource("NAME", 1, worldw::EncodeNames({"a"}))}));
  RecordingServices services;
  services.AddNames(NameListKind::kVariables, {"a"});
  // One command, run before and after the load: it keeps the cell it found.
  const ACommandList add = MakeCommandListFromWords({1, 24, 2, 0, 2});
  services.Variables().GetValue("a").Set(1);
  services.Parser().Run(add, false);
  // a goes from 1 to 3, so the command adds 2.
  ASSERT_EQ(services.Variables().GetValue("a").Get(), 3);
  ASSERT_EQ(services.Variables().Load(), 0);
  services.Parser().Run(add, false);
  // 42 is the loaded 40 plus the same 2: the command wrote the loaded cell, not the one it found
  // before the load.
  EXPECT_EQ(services.Variables().GetValue("a").Get(), 42) << "the loaded variable changes, not the one before the load";
}

TEST_F(StateArchiveTest, ASaveThatFailsLeavesNoPartOfTheCells) {
  AStateMgr state;
  // 40 cells of 12 bytes make 480 bytes of VARS, far past the 100 bytes of room allowed below.
  for (int i = 0; i < 40; ++i) state.GetValue(("v" + std::to_string(i)).c_str()).Set(i);
  const std::string path = folder_.Host("full.sav");
  ASSERT_EQ(resCreateArchive(FileSpec(path.c_str())), 0);
  const ResArchive archive = OpenArchive(path, 0);
  const ResArchive previous = resSetCurrentArchive(archive);
  {
    // Room for a few cells, not for all of them.
    vorlak::test_support::FileSizeLimit limit(std::filesystem::file_size(path) + 100);
    EXPECT_NE(state.Save(), 0);
  }
  resSetCurrentArchive(previous);
  // resFindById gives 0 when the archive holds no VARS 1.
  EXPECT_EQ(resFindById(ResTypeFromText("VARS"), 1, archive), 0u) << "a VARS holding some of the cells would load";
}

TEST(VarsRecordTest, CellsReadBackAsWritten) {
  StateValue set(-7);
  const StateValue alias = set;
  const std::vector<StateValue> cells{StateValue(), set, StateValue(0x12345678)};
  std::vector<std::uint8_t> bytes = EncodeVarsRecord(cells);
  // Three cells of 12 bytes each.
  ASSERT_EQ(bytes.size(), 36u);
  // Byte 15 is the low byte of the second cell's count word.
  EXPECT_EQ(bytes[12 + 3], 4) << "a cell's count while written: the array, two handles and the writer's own";
  bytes.push_back(0xAA);  // part of a cell is no cell
  std::vector<StateValue> read;
  // The one trailing byte is not a whole cell, so three cells are read and the read still
  // succeeds.
  ASSERT_TRUE(ReadVarsRecord(bytes, &read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_TRUE(read[0].IsUnset());
  EXPECT_EQ(read[1].Get(), -7);
  EXPECT_EQ(read[2].Get(), 0x12345678);
  // A read cell starts with count 1, held only by the vector.
  EXPECT_EQ(read[1].ReferenceCount(), 1);

  // Byte 19 is the low byte of the second cell's kind word.
  bytes[12 + 7] = 2;  // a kind that is neither unset nor set
  ASSERT_TRUE(ReadVarsRecord(bytes, &read));
  EXPECT_EQ(read[1].Get(), 0);
  EXPECT_EQ(EncodeVarsRecord(read)[12 + 7], 2);
  // 0x8000 zeroed cells of 12 bytes each are refused.
  EXPECT_FALSE(ReadVarsRecord(std::vector<std::uint8_t>(12 * 0x8000, 0), &read)) << "more cells than name indexes";
  // After the refusal read still holds the three cells from the read before.
  EXPECT_EQ(read.size(), 3u) << "a refused record changes nothing";
}

}  // namespace
}  // namespace game
