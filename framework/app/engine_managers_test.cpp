/*
 * Tests EngineManagers against a recorder table whose start and stop calls log each manager by
 * name and fail at one chosen index. A parameterised case for each failing core manager checks the
 * returned code, the started mask and that StopStarted stops only what started, last first. Two
 * more tests start graphics and audio on top of the core: one checks the stop order, the other
 * that a failed graphics start leaves the core to stop and that a second stop finds nothing.
 */
#include "app/engine_managers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names follow the mask bits, lowest first, so entry i logs the manager of bit 1 << i.
constexpr const char* kNames[8] = {"os", "mem", "file", "config", "timer", "res", "audio", "gfx"};

struct Recorder {
  std::vector<std::string> log;
  int failingIndex = -1;
  std::uint16_t failingCode = 0;

  EngineManagers::Table Table() {
    EngineManagers::Table table;
    for (int i = 0; i < 8; ++i) {
      // Only the start at failingIndex returns failingCode; the default of -1 matches no index, so
      // every start succeeds.
      table[i].start = [this, i]() -> std::uint16_t {
        log.push_back(std::string("start ") + kNames[i]);
        return i == failingIndex ? failingCode : 0;
      };
      table[i].stop = [this, i] { log.push_back(std::string("stop ") + kNames[i]); };
    }
    return table;
  }
};

using Log = std::vector<std::string>;

struct StartCase {
  const char* what;
  int failingIndex;
  std::uint16_t code;
  // The failing manager's own bit stays clear because Start sets it only on success: a failure at
  // index 3 (config) leaves 0x07.
  std::uint16_t mask;
  // The failed manager is never stopped: in the resource case the stops begin at timer.
  Log log;  // starts, then the stops of StopStarted
};

class EngineManagersStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(EngineManagersStart, StartsInOrderStopsAtTheFailureAndStopsOnlyWhatStarted) {
  const StartCase& c = GetParam();
  Recorder recorder;
  recorder.failingIndex = c.failingIndex;
  recorder.failingCode = c.code;
  EngineManagers managers(recorder.Table());
  EXPECT_EQ(managers.StartCore("place"), c.failingIndex < 0 ? 0 : c.code);
  EXPECT_EQ(managers.Started(), c.mask);
  managers.StopStarted();
  EXPECT_EQ(recorder.log, c.log);
  EXPECT_EQ(managers.Started(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineManagersStart,
    ::testing::Values(StartCase{"all",
                                -1,
                                0,
                                0x3F,
                                {"start os", "start mem", "start file", "start config", "start timer", "start res",
                                 "stop res", "stop timer", "stop config", "stop file", "stop mem", "stop os"}},
                      StartCase{"os", 0, 10002, 0x00, {"start os"}},
                      StartCase{"memory", 1, 10151, 0x01, {"start os", "start mem", "stop os"}},
                      StartCase{
                          "configuration",
                          3,
                          10601,
                          0x07,
                          {"start os", "start mem", "start file", "start config", "stop file", "stop mem", "stop os"}},
                      StartCase{"resource",
                                5,
                                10401,
                                0x1F,
                                {"start os", "start mem", "start file", "start config", "start timer", "start res",
                                 "stop timer", "stop config", "stop file", "stop mem", "stop os"}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.what); });

TEST(EngineManagers, GraphicsAndAudioStopFirstGraphicsBeforeAudio) {
  Recorder recorder;
  EngineManagers managers(recorder.Table());
  ASSERT_EQ(managers.StartCore("place"), 0);
  ASSERT_EQ(managers.Start(kManagerGraphics, "place"), 0);
  ASSERT_EQ(managers.Start(kManagerAudio, "place"), 0);
  // Stops go highest bit first, so graphics (0x80) stops before audio (0x40) even though graphics
  // started first.
  EXPECT_EQ(managers.Started(), 0xFF);
  recorder.log.clear();
  managers.StopStarted();
  EXPECT_EQ(recorder.log, (Log{"stop gfx", "stop audio", "stop res", "stop timer", "stop config", "stop file",
                               "stop mem", "stop os"}));
}

TEST(EngineManagers, AFailedGraphicsStartLeavesTheCoreToStopAndAStopRunsOnce) {
  Recorder recorder;
  recorder.failingIndex = 7;
  recorder.failingCode = 10806;
  EngineManagers managers(recorder.Table());
  ASSERT_EQ(managers.StartCore("place"), 0);
  EXPECT_EQ(managers.Start(kManagerGraphics, "place"), 10806);
  EXPECT_EQ(managers.Started(), 0x3F);
  managers.StopStarted();
  recorder.log.clear();
  // StopStarted clears each bit before calling stop, so the earlier call left an empty mask and
  // this one calls nothing.
  managers.StopStarted();  // the exit handler after an earlier stop
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace
