// The debug log on a RAM disk: what the log calls write, line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "session/engine_session.h"
#include "file/file.h"
#include "gfx/region/region.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "support/controller_action_log.h"
#include "support/debug_dumps.h"
#include "support/debug_log.h"
#include "win/user.h"

namespace {

class DebugLogTest : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Host("ram"));
    WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[R]\nKind=ramdisk\nFolder=" + Host("ram") + "\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    session_ = std::make_unique<vorlak::EngineSession>();
    ASSERT_EQ(session_->failure(), "");
    ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\")), 0);
  }
  // LogClose runs before the session is reset, so the log is closed while the session's file
  // manager still runs.
  void TearDown() override {
    LogClose();
    session_.reset();
    platform::test_hooks::UseVolumeTable("");
  }
  // The file is closed before reading so the host read sees every written line. The next LogWrite
  // then reopens and empties the file.
  std::string Log() {
    LogClose();
    return ReadHost("ram/vfLog.log");
  }

  std::unique_ptr<vorlak::EngineSession> session_;
};

// The leftover text shows the first write truncates. The second Log() call closed the file, so the
// write after it starts an empty file as well.
TEST_F(DebugLogTest, LinesEndInCrLfAndEachRunStartsAFreshFile) {
  WriteHost("ram/vfLog.log", "left from the last run\r\n");
  LogWrite("first");
  // -70000 does not fit in 16 bits, so this shows the 32-bit argument is formatted whole.
  LogPrintf("value %d and %d", 7, -70000);
  EXPECT_EQ(Log(), "first\r\nvalue 7 and -70000\r\n");
  LogWrite("again");
  EXPECT_EQ(Log(), "again\r\n");
}

TEST_F(DebugLogTest, AFormattedLineIsCutToItsHundredBytes) {
  // 150 x's overflow the 100-byte buffer, so the line keeps 99 characters and the %d is never
  // reached.
  const std::string format = std::string(150, 'x') + "%d";
  LogPrintf(format.c_str(), 1, 0);
  EXPECT_EQ(Log(), std::string(kLogLineSize - 1, 'x') + "\r\n");
}

// LogWrite writes whatever the switch says; LogIsOn is only reported back to callers.
TEST_F(DebugLogTest, TheSwitchIsForCallersToAsk) {
  LogOff();
  EXPECT_FALSE(LogIsOn());
  LogWrite("written all the same");
  LogOn();
  EXPECT_TRUE(LogIsOn());
  LogOff();
  EXPECT_EQ(Log(), "written all the same\r\n");
}

TEST_F(DebugLogTest, ControllerActionsAndRegionsAreLoggedWithTheirDetails) {
  MSG key{};
  key.message = WM_KEYUP;
  MSG click{};
  click.pt = POINT{12, 34};
  const Rect grow{1, 2, 3, 4};
  // Only action 8's return value is checked. The other calls are checked only through their log
  // lines.
  EXPECT_EQ(LogControllerAction(0, 8, 0, 0), 0);
  LogControllerAction(0, 5, reinterpret_cast<std::intptr_t>(&key), 0);
  LogControllerAction(0, 6, reinterpret_cast<std::intptr_t>(&click), 0);
  LogControllerAction(0, 21, 1, 0);
  LogControllerAction(0, 25, reinterpret_cast<std::intptr_t>(&grow), 0);
  LogControllerAction(0, 99, 0, 0);

  const GfxRegion region = rgnNew();
  ASSERT_NE(region, 0);
  DumpRegion(region);  // empty: nothing
  const Rect rects[] = {{0, 0, 10, 10}, {20, 0, 30, 5}};
  ASSERT_EQ(rgnUnionRects(region, 2, rects), 0);
  DumpRegion(region);
  rgnDispose(region);

  // The two rects share rows 0 to 5, so GDI returns three bands: both rects' top halves, then the
  // first rect's lower half alone.
  EXPECT_EQ(Log(),
            "mcActionPlay: (8)\r\n"
            "mcActionKey: (5): what:WM_KEYUP\r\n"
            "mcActionMouseDown: (6) MOUSECLICK at:12, 34\r\n"
            "mcActionSetLooping: (21) Loop?:TRUE\r\n"
            "mcActionSetGrowBoxBounds: (25) Rect:1,2:3,4\r\n"
            "undefined: (99)\r\n"
            "rBounds = t:0 l:0 r:30 b:10\r\n"
            "rect 0: t:0 l:0 r:10 b:5 (10x5)\r\n"
            "rect 1: t:0 l:20 r:30 b:5 (10x5)\r\n"
            "rect 2: t:5 l:0 r:10 b:10 (10x5)\r\n");
}

}  // namespace
