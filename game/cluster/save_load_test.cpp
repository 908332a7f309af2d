// Saved games: what is saved loads back whole; a save that fails or is
// killed part way never costs the last good game; a file that is damaged,
// incomplete or of another version is refused before anything is taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "carddata/resource_bytes.h"
#include "cluster/save_load.h"
#include "platform/testing/files.h"
#include "testing/child_run_test_support.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::EngineTest;

constexpr std::uint32_t kVersion = kVarsRecordVersion;
constexpr const char* kChildFileVariable = "VELMOR_SAVE_CHILD_FILE";

TEST(ProgramVersionTest, TextsBecomeNumbers) {
  const struct {
    const char* text;
    std::uint32_t number;
  } cases[] = {
      {"1.0.0", 0x00010000},  {"1.0.1", 0x00010001},       {"2.3.4", 0x00020304},
      {"1.300.258", 0x00012C02},  // the second and third parts are kept mod 256
      {"70000.0.0", 0x11700000},  // the first part is taken as 16 bits
      {"1.2", 0x00010200},        {"3", 0x00030000},       {"", 0},
      {".1.2", 0},                {"1.0.0.0000000000009", 0x00010000},  // past 15 characters is ignored
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProgramVersion(c.text), c.number) << '"' << c.text << '"';
  EXPECT_EQ(ParseProgramVersion(nullptr), 0u);
}

class SaveLoadTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    zips_ = std::make_unique<ZipList>();
    ASSERT_EQ(zips_->Init(), 0);
  }
  void TearDown() override {
    zips_.reset();  // its memory goes back before the engine ends
    EngineTest::TearDown();
  }
  FileSpec Spec(const std::string& name) const { return FileSpec(folder_.Host(name).c_str()); }
  std::string Bytes(const std::string& name) const { return folder_.ReadHost(name); }

  int SaveWithCount(const std::string& name, std::int32_t count) {
    AStateMgr state;
    state.GetValue("count").Set(count);
    return SaveLoad(kVersion).Save(Spec(name), state, *zips_);
  }
  std::int32_t LoadedCount(const std::string& name) {
    SavedGame game;
    EXPECT_EQ(SaveLoad(kVersion).Read(Spec(name), &game), SaveLoad::LoadResult::kLoaded) << name;
    return game.state ? game.state->GetValue("count").Get() : -1;
  }
  // Writes an archive with the given resources, whatever they hold.
  void WriteArchive(const std::string& name, const std::vector<std::pair<ResType, std::vector<std::uint8_t>>>& parts) {
    ASSERT_EQ(resCreateArchive(Spec(name)), 0);
    const ResArchive archive = resOpenArchive(Spec(name), 0);
    ASSERT_NE(archive, 0);
    const ResArchive previous = resSetCurrentArchive(archive);
    for (const auto& [type, bytes] : parts) EXPECT_EQ(AddResourceBytes(type, 1, bytes), 0);
    resSetCurrentArchive(previous);
    ASSERT_EQ(resCloseArchive(archive, 0, 1), 0);
  }

  std::unique_ptr<ZipList> zips_;
};

TEST_F(SaveLoadTest, WhatIsSavedLoadsBackWhole) {
  AStateMgr state;
  state.GetValue("CurrentStackID").Set(3);
  state.GetValue("CurrentCardID").Set(-2);
  state.GetValue("neverSet");
  state.GetValue("big").Set(0x7FFFFFFF);
  std::uint8_t otherKind[StateValue::kWordBytes] = {0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 9};
  state.GetValue("otherKind").SetWords(otherKind);
  ASSERT_EQ(zips_->Add("tower", 12), 0);
  ASSERT_EQ(zips_->Add("Entrance", 1), 0);

  SaveLoad saver(kVersion);
  ASSERT_EQ(saver.Save(Spec("game.vlm"), state, *zips_), 0);
  EXPECT_EQ(saver.GetStatus(), SaveLoad::kStatusNone);
  EXPECT_FALSE(std::filesystem::exists(folder_.Host("game.vlm.saving")));

  SavedGame game;
  SaveLoad loader(kVersion);
  ASSERT_EQ(loader.Read(Spec("game.vlm"), &game), SaveLoad::LoadResult::kLoaded);
  EXPECT_EQ(loader.FileVersion(), kVersion);
  AStateMgr& loaded = *game.state;
  EXPECT_EQ(loaded.Names().Count(), state.Names().Count());
  EXPECT_EQ(loaded.GetValue("currentstackid").Get(), 3);
  EXPECT_EQ(loaded.GetValue("CurrentCardID").Get(), -2);
  EXPECT_TRUE(loaded.GetValue("neverSet").IsUnset());
  EXPECT_EQ(loaded.GetValue("big").Get(), 0x7FFFFFFF);
  std::uint8_t words[StateValue::kWordBytes] = {};
  loaded.GetValue("otherKind").GetWords(words);
  EXPECT_EQ(std::vector<std::uint8_t>(words + 4, words + 12), std::vector<std::uint8_t>(otherKind + 4, otherKind + 12));
  ASSERT_EQ(game.zips.size(), 2u);
  EXPECT_EQ(game.zips[0].name, "Entrance");
  EXPECT_EQ(game.zips[0].value, 1);
  EXPECT_EQ(game.zips[1].name, "tower");
  EXPECT_EQ(game.zips[1].value, 12);

  // A new game with no variables and no zips saves and loads too.
  AStateMgr empty;
  zips_->Clear();
  ASSERT_EQ(SaveLoad(kVersion).Save(Spec("game.vlm"), empty, *zips_), 0);
  SavedGame emptyGame;
  ASSERT_EQ(SaveLoad(kVersion).Read(Spec("game.vlm"), &emptyGame), SaveLoad::LoadResult::kLoaded);
  EXPECT_EQ(emptyGame.state->CellCount(), 0u);
  EXPECT_TRUE(emptyGame.zips.empty());
}

TEST_F(SaveLoadTest, AFailedSaveLeavesTheLastGoodGameByteForByte) {
  ASSERT_EQ(SaveWithCount("game.vlm", 1), 0);
  const std::string good = Bytes("game.vlm");

  // The new file cannot be written beside the old one.
  std::filesystem::create_directories(folder_.Host("game.vlm.saving/inside"));
  SaveLoad blocked(kVersion);
  EXPECT_EQ(blocked.Save(Spec("game.vlm"), AStateMgr(), *zips_), 1);
  EXPECT_EQ(blocked.GetStatus(), SaveLoad::kStatusVolumeFull);
  EXPECT_EQ(Bytes("game.vlm"), good);
  std::filesystem::remove_all(folder_.Host("game.vlm.saving"));

  // The old file cannot be replaced: it is read-only.
  std::filesystem::permissions(folder_.Host("game.vlm"), std::filesystem::perms::owner_read);
  SaveLoad locked(kVersion);
  AStateMgr state;
  state.GetValue("count").Set(2);
  EXPECT_EQ(locked.Save(Spec("game.vlm"), state, *zips_), 1);
  EXPECT_EQ(locked.GetStatus(), SaveLoad::kStatusLocked);
  EXPECT_EQ(Bytes("game.vlm"), good);
  EXPECT_FALSE(std::filesystem::exists(folder_.Host("game.vlm.saving"))) << "the unused new file is removed";
  EXPECT_EQ(LoadedCount("game.vlm"), 1);

  // A leftover of a killed save does not stand in the way of the next one.
  std::filesystem::permissions(folder_.Host("game.vlm"), std::filesystem::perms::owner_all);
  folder_.WriteHost("game.vlm.saving", "half a saved game");
  EXPECT_EQ(SaveWithCount("game.vlm", 3), 0);
  EXPECT_EQ(LoadedCount("game.vlm"), 3);
}

// Where no new file may be made (a CD, or a folder the player may not
// write into), the old saved game could not be removed either: the player
// hears that the file is locked, and the old game stays. A new file there
// simply cannot be made.
class SaveLoadInReadOnlyPlacesTest : public SaveLoadTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.Host("disc"));
    std::filesystem::create_directories(folder_.Host("closed"));
    folder_.WriteHost("volumes.ini",
                      "[C]\nFolder=/\nKind=fixed\n[D]\nKind=cdrom\nFolder=" + folder_.Host("disc") + "\nLabel=SAVES\n");
    platform::test_hooks::UseVolumeTable(folder_.Host("volumes.ini"));
    SaveLoadTest::SetUp();
  }
  void TearDown() override {
    std::filesystem::permissions(folder_.Host("closed"), std::filesystem::perms::owner_all);
    SaveLoadTest::TearDown();
    platform::test_hooks::UseVolumeTable("");
  }
};

TEST_F(SaveLoadInReadOnlyPlacesTest, OverAnOldGameTheFileIsLockedAndANewFileCannotBeMade) {
  ASSERT_EQ(SaveWithCount("good.vlm", 1), 0);
  const std::string good = Bytes("good.vlm");
  for (const char* place : {"disc", "closed"})
    std::filesystem::copy_file(folder_.Host("good.vlm"), folder_.Host(std::string(place) + "/game.vlm"));
  std::filesystem::permissions(folder_.Host("closed"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::string file;  // as the game names it
    std::string host;  // where it lies
    std::int32_t status;
  };
  std::vector<Case> cases = {
      {"D:\\game.vlm", folder_.Host("disc/game.vlm"), SaveLoad::kStatusLocked},
      {"D:\\new.vlm", folder_.Host("disc/new.vlm"), SaveLoad::kStatusVolumeFull},
  };
  // The system's own user writes into any folder.
  if (geteuid() != 0) {
    cases.push_back({folder_.Host("closed/game.vlm"), folder_.Host("closed/game.vlm"), SaveLoad::kStatusLocked});
    cases.push_back({folder_.Host("closed/new.vlm"), folder_.Host("closed/new.vlm"), SaveLoad::kStatusVolumeFull});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool existed = std::filesystem::exists(c.host);
    AStateMgr state;
    state.GetValue("count").Set(2);
    SaveLoad saver(kVersion);
    EXPECT_EQ(saver.Save(FileSpec(c.file.c_str()), state, *zips_), 1);
    EXPECT_EQ(saver.GetStatus(), c.status);
    EXPECT_EQ(std::filesystem::exists(c.host), existed);
    if (existed) {
      std::ifstream in(c.host, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good) << "the old game stays";
    }
    EXPECT_FALSE(std::filesystem::exists(c.host + ".saving"));
  }
}

TEST_F(SaveLoadTest, DamagedIncompleteOrForeignFilesAreRefused) {
  std::vector<std::uint8_t> version;
  platform::AppendBigEndianU32(version, kVersion);
  std::vector<std::uint8_t> newer;
  platform::AppendBigEndianU32(newer, kVersion + 1);
  ASSERT_EQ(SaveWithCount("good.vlm", 5), 0);
  // The good file's parts, to build broken ones from.
  std::vector<std::uint8_t> vars, names, zips;
  {
    const ResArchive archive = OpenArchive(folder_.Host("good.vlm"));
    ASSERT_EQ(LoadResourceBytes(ResTypeFromText("VARS"), 1, &vars), ResourceLookup::kFound);
    ASSERT_EQ(LoadResourceBytes(ResTypeFromText("NAME"), 1, &names), ResourceLookup::kFound);
    ASSERT_EQ(LoadResourceBytes(ResTypeFromText("ZIPS"), 1, &zips), ResourceLookup::kFound);
    (void)archive;
  }
  const ResType kVers = ResTypeFromText("VERS"), kVars = ResTypeFromText("VARS"), kName = ResTypeFromText("NAME"),
                kZips = ResTypeFromText("ZIPS");
  const std::vector<std::uint8_t> cutNames(names.begin(), names.begin() + 3);
  const std::vector<std::uint8_t> zipsPastData = {0x00, 0x05, 0x03, 'a', 'b'};
  const struct {
    const char* what;
    std::vector<std::pair<ResType, std::vector<std::uint8_t>>> parts;
    SaveLoad::LoadResult result;
  } cases[] = {
      {"no version", {{kVars, vars}, {kName, names}, {kZips, zips}}, SaveLoad::LoadResult::kFailed},
      {"a short version", {{kVers, {0, 1, 0}}, {kVars, vars}, {kName, names}, {kZips, zips}},
       SaveLoad::LoadResult::kFailed},
      {"a newer version", {{kVers, newer}, {kVars, vars}, {kName, names}, {kZips, zips}},
       SaveLoad::LoadResult::kWrongVersion},
      {"no variables", {{kVers, version}, {kName, names}, {kZips, zips}}, SaveLoad::LoadResult::kFailed},
      {"a cut name list", {{kVers, version}, {kVars, vars}, {kName, cutNames}, {kZips, zips}},
       SaveLoad::LoadResult::kFailed},
      {"no names", {{kVers, version}, {kVars, vars}, {kZips, zips}}, SaveLoad::LoadResult::kFailed},
      {"no zip list", {{kVers, version}, {kVars, vars}, {kName, names}}, SaveLoad::LoadResult::kFailed},
      {"a zip count past the data", {{kVers, version}, {kVars, vars}, {kName, names}, {kZips, zipsPastData}},
       SaveLoad::LoadResult::kFailed},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "bad" + std::to_string(n++) + ".vlm";
    WriteArchive(name, c.parts);
    SavedGame game;
    EXPECT_EQ(SaveLoad(kVersion).Read(Spec(name), &game), c.result) << c.what;
    EXPECT_EQ(game.state, nullptr) << c.what << ": nothing is handed out";
  }
  SavedGame game;
  EXPECT_EQ(SaveLoad(kVersion).Read(Spec("missing.vlm"), &game), SaveLoad::LoadResult::kFailed);
  folder_.WriteHost("text.vlm", "not an archive at all");
  EXPECT_EQ(SaveLoad(kVersion).Read(Spec("text.vlm"), &game), SaveLoad::LoadResult::kFailed);

  // Variable records of another version are not understood even when the
  // program has that version.
  ASSERT_EQ(SaveLoad(kVersion + 1).Save(Spec("v101.vlm"), AStateMgr(), *zips_), 0);
  EXPECT_EQ(SaveLoad(kVersion + 1).Read(Spec("v101.vlm"), &game), SaveLoad::LoadResult::kFailed);
  EXPECT_EQ(SaveLoad(kVersion).Read(Spec("v101.vlm"), &game), SaveLoad::LoadResult::kWrongVersion);
}

// A child process saving over and over is killed at whatever point of a
// save it has reached; the file then still opens and holds a count the
// child had committed, each time.
TEST_F(SaveLoadTest, ASaveKilledAtAnyPointKeepsTheLastCommittedGame) {
  ASSERT_EQ(SaveWithCount("game.vlm", 0), 0);
  const std::string file = folder_.Host("game.vlm");
  const std::string variable = std::string(kChildFileVariable) + "=" + file;

  std::int32_t committed = 0;
  for (int round = 0; round < 12; ++round) {
    test_support::ChildTestRun child("SaveLoadChild.DISABLED_SavesUntilKilled", variable);
    ASSERT_TRUE(child.started());
    // Wait for a number of commits that differs from round to round, then
    // kill the child wherever it is.
    const int wanted = 1 + round % 4;
    int seen = 0;
    std::string line;
    while (seen < wanted && child.ReadLine(line)) {
      if (line.rfind("committed ", 0) != 0) continue;
      committed = std::atoi(line.c_str() + 10);
      ++seen;
    }
    child.Kill();
    ASSERT_EQ(seen, wanted) << "the child stopped saving in round " << round;

    const std::int32_t found = LoadedCount("game.vlm");
    EXPECT_GE(found, committed) << "round " << round;
    // Next round's child goes on from here.
    committed = found;
  }
}

// Run only by the test above, as its child.
TEST(SaveLoadChild, DISABLED_SavesUntilKilled) {
  const char* file = std::getenv(kChildFileVariable);
  if (file == nullptr) GTEST_SKIP();
  vorlak::EngineSession session;
  ASSERT_TRUE(session.failure().empty());
  ZipList zips;
  ASSERT_EQ(zips.Init(), 0);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(zips.Add(("zip" + std::to_string(i)).c_str(), static_cast<std::int16_t>(i)), 0);
  SavedGame start;
  ASSERT_EQ(SaveLoad(kVersion).Read(FileSpec(file), &start), SaveLoad::LoadResult::kLoaded);
  std::int32_t count = start.state->GetValue("count").Get();
  for (;;) {
    AStateMgr state;
    for (int i = 0; i < 200; ++i) state.GetValue(("v" + std::to_string(i)).c_str()).Set(i);
    state.GetValue("count").Set(++count);
    ASSERT_EQ(SaveLoad(kVersion).Save(FileSpec(file), state, zips), 0);
    std::printf("committed %d\n", count);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace game
