// The movie library's settings fix-up across program runs: applied and
// undone in a normal run, repaired and switched off for good after a run
// that ended without undoing it, and silent on settings files it cannot
// use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "moviefix/movie_settings_fixup.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

class MovieSettingsFixUpTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(folder_.Host("windows"));
    std::filesystem::create_directories(folder_.Host("program"));
  }

  FileSpec Folder(const char* name) const { return FileSpec(folder_.Host(name).c_str()); }
  AIniFile UserFile() const { return AIniFile(FileSpec(folder_.Host("program/velmor.usr").c_str())); }
  MovieSettingsFixUp FixUp() const { return MovieSettingsFixUp(UserFile(), Folder("windows"), Folder("program")); }

  // One run of the game: the start steps, and the end steps unless it ends
  // without them.
  void Run(bool endsNormally = true) {
    MovieSettingsFixUp fixUp = FixUp();
    fixUp.Fix(true);
    if (endsNormally) fixUp.Restore();
  }

  std::string Optimize(const char* file = "CVW.INI") const {
    return AIniFile(FileSpec(folder_.Host(std::string("windows/") + file).c_str()))
        .GetString("Video 32", "Optimize")
        .GetText();
  }
  std::string Status() const { return UserFile().GetString("CVW INI Info", "Status").GetText(); }
  std::string Saved() const { return UserFile().GetString("CVW INI Info", "SavedValue").GetText(); }

  static constexpr char kSettings[] = "[Video 32]\r\nOptimize = Fast\r\nHardwareStretch = 1\r\n";
};

TEST_F(MovieSettingsFixUpTest, ANormalRunBlanksTheValueWhileItRunsAndPutsItBack) {
  folder_.WriteHost("windows/CVW.INI", kSettings);
  MovieSettingsFixUp fixUp = FixUp();
  fixUp.Fix(true);
  EXPECT_EQ(Optimize(), "") << "a single blank, which reads as empty";
  EXPECT_NE(folder_.ReadHost("windows/CVW.INI").find("Optimize = \r\n"), std::string::npos)
      << folder_.ReadHost("windows/CVW.INI");
  EXPECT_EQ(folder_.ReadHost("windows/CVW.bak"), kSettings);
  EXPECT_EQ(Saved(), "Fast");
  EXPECT_EQ(Status(), "Completed");

  fixUp.Restore();
  EXPECT_EQ(Optimize(), "Fast");
  EXPECT_EQ(Status(), "Not Completed");
  EXPECT_NE(folder_.ReadHost("windows/CVW.INI").find("HardwareStretch = 1"), std::string::npos);

  // The next run applies it again.
  folder_.WriteHost("windows/CVW.bak", "");
  Run();
  EXPECT_EQ(folder_.ReadHost("windows/CVW.bak"), folder_.ReadHost("windows/CVW.INI"));
  EXPECT_EQ(Status(), "Not Completed");
}

// A run that ended without its end steps: the next start puts the value
// back and turns the fix-up off for good; the run after it leaves the
// library's settings alone.
TEST_F(MovieSettingsFixUpTest, ARunThatDidNotRestoreIsRepairedAtTheNextStartAndTheFixUpTurnedOff) {
  folder_.WriteHost("windows/CVW.INI", kSettings);
  Run(false);
  EXPECT_EQ(Optimize(), "");
  EXPECT_EQ(Status(), "Completed");

  Run();
  EXPECT_EQ(Optimize(), "Fast");
  EXPECT_EQ(Status(), "Deactivated");

  const std::string restored = folder_.ReadHost("windows/CVW.INI");
  Run();
  EXPECT_EQ(folder_.ReadHost("windows/CVW.INI"), restored);
  EXPECT_EQ(Status(), "Deactivated");
}

TEST_F(MovieSettingsFixUpTest, SettingsThatNeedNoFixUpAreNotWritten) {
  struct Case {
    const char* what;
    const char* settings;  // null: no file
  };
  for (const Case& c :
       {Case{"hardware", "[Video 32]\r\nOptimize = HARDWARE\r\n"}, Case{"empty", "[Video 32]\r\nOptimize =\r\n"},
        Case{"no key", "[Other]\r\nKey = 1\r\n"}, Case{"no file", nullptr}}) {
    std::filesystem::remove(folder_.Host("program/velmor.usr"));
    std::filesystem::remove(folder_.Host("windows/CVW.INI"));
    if (c.settings != nullptr) folder_.WriteHost("windows/CVW.INI", c.settings);
    Run();
    EXPECT_EQ(folder_.ReadHost("windows/CVW.INI"), c.settings != nullptr ? c.settings : "") << c.what;
    EXPECT_EQ(folder_.ReadHost("program/velmor.usr"), "") << c.what;
    EXPECT_FALSE(folder_.HostExists("windows/CVW.bak")) << c.what;
  }
}

// A settings file the game may not change: the record never claims the
// fix-up is in force, so no later start "restores" a value never changed.
TEST_F(MovieSettingsFixUpTest, ASettingsFileThatCannotBeWrittenIsLeftAloneAndNotClaimed) {
  folder_.WriteHost("windows/CVW.INI", kSettings);
  std::filesystem::permissions(folder_.Host("windows/CVW.INI"), std::filesystem::perms::owner_read);
  std::filesystem::permissions(folder_.Host("windows"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Run(false);
  std::filesystem::permissions(folder_.Host("windows"), std::filesystem::perms::owner_all);
  EXPECT_EQ(folder_.ReadHost("windows/CVW.INI"), kSettings);
  EXPECT_EQ(Status(), "");
}

TEST_F(MovieSettingsFixUpTest, TheSettingsFileIsFoundWhateverItsCase) {
  folder_.WriteHost("windows/cvw.ini", kSettings);
  Run(false);
  EXPECT_EQ(Optimize("cvw.ini"), "");
  EXPECT_FALSE(folder_.HostExists("windows/CVW.ini"));
  FixUp().Restore();
  EXPECT_EQ(Optimize("cvw.ini"), "Fast");
}

TEST_F(MovieSettingsFixUpTest, TheComponentFileCarriesItsWorkingNameOnlyWhileTheGameRuns) {
  folder_.WriteHost("program/HW_CINBAR.cv", "component");
  MovieSettingsFixUp fixUp = FixUp();
  fixUp.Fix(true);
  EXPECT_TRUE(folder_.HostExists("program/CINBAR.cvc"));
  EXPECT_FALSE(folder_.HostExists("program/HW_CINBAR.cv"));
  fixUp.Restore();
  EXPECT_EQ(folder_.ReadHost("program/HW_CINBAR.cv"), "component");
  EXPECT_FALSE(folder_.HostExists("program/CINBAR.cvc"));
  // Neither name there: nothing happens.
  std::filesystem::remove(folder_.Host("program/HW_CINBAR.cv"));
  Run();
}

TEST_F(MovieSettingsFixUpTest, SettingsItCannotUseLeaveTheGameStartingAndNothingClaimed) {
  struct Case {
    const char* what;
    bool folder;
    std::string text;
  };
  for (const Case& c :
       {Case{"a folder", true, ""}, Case{"a zero byte", false, std::string("[Video 32]\r\nOptimize = F\0\r\n", 26)},
        Case{"an end-of-file mark", false, "[Video 32]\r\n\x1AOptimize = Fast\r\n"}}) {
    std::filesystem::remove_all(folder_.Host("windows/CVW.INI"));
    std::filesystem::remove(folder_.Host("program/velmor.usr"));
    folder_.WriteHost("program/HW_CINBAR.cv", "component");
    if (c.folder) std::filesystem::create_directories(folder_.Host("windows/CVW.INI"));
    else folder_.WriteHost("windows/CVW.INI", c.text);
    MovieSettingsFixUp fixUp = FixUp();
    fixUp.Fix(true);
    EXPECT_EQ(Status(), "") << c.what;
    EXPECT_TRUE(folder_.HostExists("program/CINBAR.cvc")) << c.what << ": the rename still happens";
    fixUp.Restore();
    EXPECT_EQ(Status(), "") << c.what;
    if (!c.folder) {
      EXPECT_EQ(folder_.ReadHost("windows/CVW.INI"), c.text) << c.what;
    }
  }
  // No Windows directory to name: only the rename.
  MovieSettingsFixUp(UserFile(), FileSpec(), Folder("program")).Fix(true);
  EXPECT_EQ(Status(), "");
}

}  // namespace
}  // namespace game
