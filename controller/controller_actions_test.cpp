// The controller's actions on a movie our writer made: play and stop,
// steps, going to times and edges, the selection, looping, keys, clicks and
// the volume.
#include "controller_test_support.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"

namespace cinbar_test {
namespace {

class ControllerActions : public ControllerWorld {
 protected:
  void SetUp() override {
    ControllerWorld::SetUp();
    if (HasFatalFailure()) return;
    const CinMovie movie = OpenMovie(TestMovie(10), 0, 0);
    ASSERT_NE(movie, 0u);
    ASSERT_NE(OpenController(movie, CinRect{0, 0, 32, 24}), 0u);
    Action(mcActionSetKeysEnabled, 1);
    frame_ = StepOf(0);
    ASSERT_GT(frame_, 0);
  }

  // The time one sample after t, as the controller's step finds it.
  std::int32_t StepOf(std::int32_t t) {
    GoTo(t);
    Action(mcActionStep, 1);
    const std::int32_t next = Time();
    GoTo(t);
    return next - t;
  }
  std::int32_t GoTo(std::int32_t t) {
    CinTimeRecord record{static_cast<std::uint32_t>(t), 0, TimeScale(), 0};
    return Action(mcActionGoToTime, reinterpret_cast<std::uintptr_t>(&record));
  }
  std::int32_t Key(std::uint32_t key, std::int32_t flags = 0) {
    CinMCKeyArgs args{controller_, static_cast<std::int32_t>(key), flags};
    return Call(kMCSendKey, &args);
  }
  void Hold(std::uint8_t key, bool down) {
    const platform::test_hooks::ScriptedKey scripted{key, static_cast<std::uint8_t>(key == VK_SHIFT ? 0x2A : 0x1D)};
    platform::test_hooks::ScriptKey(window_, scripted, down);
    Pump();
  }
  CinFixed Rate() {
    std::int32_t rate = 0;
    Action(mcActionGetPlayRate, reinterpret_cast<std::uintptr_t>(&rate));
    return rate;
  }
  std::int32_t frame_ = 0;
};

TEST_F(ControllerActions, PlayRunsTheMovieOnTheClockAndStopHoldsIt) {
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Action(mcActionPlay, 0x10000), 0);
  EXPECT_NE(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Rate(), 0x10000);
  platform::test_hooks::AdvanceClock(300);
  EXPECT_EQ(Time(), 3 * frame_);
  EXPECT_EQ(Action(mcActionPlay, 0), 0);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Rate(), 0);
  platform::test_hooks::AdvanceClock(300);
  EXPECT_EQ(Time(), 3 * frame_);
}

TEST_F(ControllerActions, PlayFromAnEndStartsFromTheOtherEnd) {
  GoTo(Duration());
  Action(mcActionPlay, 0x10000);
  EXPECT_EQ(Time(), 0);
  Action(mcActionPlay, 0);
  GoTo(0);
  Action(mcActionPlay, static_cast<std::uintptr_t>(-0x10000));
  EXPECT_EQ(Time(), Duration());
  Action(mcActionPlay, 0);
}

TEST_F(ControllerActions, StepsGoBySamplesAndStopAtTheStart) {
  GoTo(2 * frame_);
  Action(mcActionStep, 0);  // 0 is one step forward
  EXPECT_EQ(Time(), 3 * frame_);
  Action(mcActionStep, static_cast<std::uintptr_t>(-5));  // three back, then the start stops it
  EXPECT_EQ(Time(), 0);
  // Stepping stops a playing movie first.
  Action(mcActionPlay, 0x10000);
  Action(mcActionStep, 2);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Time(), 2 * frame_);
}

TEST_F(ControllerActions, TimesBeyondTheMovieAreRefusedAndChangeNothing) {
  GoTo(frame_);
  EXPECT_EQ(GoTo(Duration() + 1), 0x8002);
  EXPECT_EQ(Time(), frame_);
  EXPECT_EQ(GoTo(Duration()), 0);
  EXPECT_EQ(Time(), Duration());
  const std::int32_t scale = TimeScale();
  CinTimeRecord begin{static_cast<std::uint32_t>(Duration() + 1), 0, scale, 0};
  EXPECT_EQ(Action(mcActionSetSelectionBegin, reinterpret_cast<std::uintptr_t>(&begin)), 0x8002);
  begin.valueLo = static_cast<std::uint32_t>(4 * frame_);
  EXPECT_EQ(Action(mcActionSetSelectionBegin, reinterpret_cast<std::uintptr_t>(&begin)), 0);
  CinTimeRecord duration{static_cast<std::uint32_t>(Duration() - 4 * frame_ + 1), 0, scale, 0};
  EXPECT_EQ(Action(mcActionSetSelectionDuration, reinterpret_cast<std::uintptr_t>(&duration)), 0x8002);
  duration.valueLo = static_cast<std::uint32_t>(2 * frame_);
  EXPECT_EQ(Action(mcActionSetSelectionDuration, reinterpret_cast<std::uintptr_t>(&duration)), 0);
  // Playing only the selection starts at its begin.
  Action(mcActionSetPlaySelection, 1);
  GoTo(frame_);
  Action(mcActionPlay, 0x10000);
  EXPECT_EQ(Time(), 4 * frame_);
  Action(mcActionPlay, 0);
}

TEST_F(ControllerActions, LoopingPlaysOnAtTheEndsPalindromeTurnsBack) {
  Action(mcActionSetLooping, 1);
  std::int32_t looping = 0;
  Action(mcActionGetLooping, reinterpret_cast<std::uintptr_t>(&looping));
  EXPECT_EQ(looping, 1);
  EXPECT_NE(StateFlags() & kMCLooping, 0u);
  // Without palindrome a backward play that reaches 0 goes on from the end.
  GoTo(frame_);
  Action(mcActionPlay, static_cast<std::uintptr_t>(-0x10000));
  platform::test_hooks::AdvanceClock(150);
  CinInstanceArgs idle{controller_};
  Call(kMCRunIdle, &idle);
  EXPECT_EQ(Time(), Duration());
  EXPECT_LT(Rate(), 0);
  Action(mcActionPlay, 0);
  // With palindrome the direction turns at the end.
  Action(mcActionSetLoopIsPalindrome, 1);
  EXPECT_NE(StateFlags() & kMCPalindrome, 0u);
  GoTo(Duration() - frame_);
  Action(mcActionPlay, 0x10000);
  platform::test_hooks::AdvanceClock(150);
  Call(kMCRunIdle, &idle);
  EXPECT_LT(Rate(), 0);
  Action(mcActionPlay, 0);
  // Not looping: play stops at the end.
  Action(mcActionSetLooping, 0);
  GoTo(Duration() - frame_);
  Action(mcActionPlay, 0x10000);
  platform::test_hooks::AdvanceClock(150);
  Call(kMCRunIdle, &idle);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
}

TEST_F(ControllerActions, KeysPlayStepGoToTheEndsAndSetTheVolume) {
  Key(VK_SPACE);
  EXPECT_NE(StateFlags() & kMCPlaying, 0u);
  Key(VK_RETURN);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  GoTo(2 * frame_);
  Key(VK_RIGHT);
  EXPECT_EQ(Time(), 3 * frame_);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(Time(), frame_);
  Key(VK_END);
  EXPECT_EQ(Time(), Duration());
  Key(VK_HOME);
  EXPECT_EQ(Time(), 0);
  // A key-up form is ignored.
  Key(VK_END, 0x8000);
  EXPECT_EQ(Time(), 0);
  struct VolumeCase {
    std::int16_t before;
    std::uint32_t key;
    std::int16_t after;
  };
  const VolumeCase volumes[] = {{200, VK_UP, 256}, {100, VK_UP, 164},  {-100, VK_UP, 0},
                                {50, VK_DOWN, 0},  {100, VK_DOWN, 36}, {-100, VK_DOWN, 0}};
  for (const VolumeCase& c : volumes) {
    Action(mcActionSetVolume, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(c.before)));
    ASSERT_EQ(Volume(), c.before);
    Key(c.key);
    EXPECT_EQ(Volume(), c.after) << c.before << " " << c.key;
  }
}

TEST_F(ControllerActions, ControlEndAndHomeGoToTheNextEdge) {
  Hold(VK_CONTROL, true);
  GoTo(Duration());
  Key(VK_END);
  EXPECT_EQ(Time(), 0);  // no edge after the end: the start
  Key(VK_END);
  EXPECT_EQ(Time(), Duration());
  GoTo(0);
  Key(VK_HOME);
  EXPECT_EQ(Time(), Duration());  // no edge before the start: the end
  Key(VK_RIGHT);                  // Ctrl+Right plays
  EXPECT_NE(StateFlags() & kMCPlaying, 0u);
  Hold(VK_CONTROL, false);
  Action(mcActionPlay, 0);
}

TEST_F(ControllerActions, ShiftWithEndSelectsToTheEnd) {
  GoTo(3 * frame_);
  Hold(VK_SHIFT, true);
  Key(VK_END);
  Hold(VK_SHIFT, false);
  std::int32_t start = 0;
  std::int32_t length = 0;
  CinMovieRangeArgs selection{movie_, &start, &length};
  libraries_.Core(kCoreGetMovieSelection, &selection);
  EXPECT_EQ(start, 3 * frame_);
  EXPECT_EQ(length, Duration() - 3 * frame_);
}

std::int32_t TakesEverything(ComponentInstance, std::int16_t action, std::uintptr_t, std::uintptr_t user) {
  reinterpret_cast<std::vector<int>*>(user)->push_back(action);
  return action == mcActionPlay ? 1 : 0;
}

TEST_F(ControllerActions, ACallbackThatTakesAnActionLeavesTheMovieAlone) {
  std::vector<int> seen;
  CinMCCallbackArgs callback{controller_, &TakesEverything, reinterpret_cast<std::uintptr_t>(&seen)};
  EXPECT_EQ(Call(kMCSetActionCallback, &callback), 0);
  EXPECT_EQ(Action(mcActionPlay, 0x10000), 0);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Rate(), 0);
  Action(mcActionStep, 1);
  EXPECT_EQ(Time(), frame_);
  EXPECT_NE(std::find(seen.begin(), seen.end(), mcActionStep), seen.end());
  // Size changes are reported to it.
  CinMCFlagArgs hide{controller_, 0};
  seen.clear();
  Call(kMCSetVisible, &hide);
  EXPECT_NE(std::find(seen.begin(), seen.end(), mcActionControllerSizeChanged), seen.end());
  CinMCCallbackArgs none{controller_, nullptr, 0};
  Call(kMCSetActionCallback, &none);
}

TEST_F(ControllerActions, ADoubleClickOnTheMoviePlaysItWithinFivePixels) {
  const auto click = [&](int x, int y, std::uint32_t time, int modifiers) {
    CinMCClickArgs args{controller_, window_, (x << 16) | y, time, modifiers};
    return Call(kMCSendClick, &args);
  };
  // Clicks outside the movie are not the controller's.
  EXPECT_EQ(click(100, 100, 1000, 0), 0);
  EXPECT_EQ(click(10, 10, 1000, 0), 1);
  EXPECT_EQ(click(16, 10, 1100, 0), 1);  // 6 pixels away: no double click
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(click(12, 12, 1200, 0), 1);  // 4 pixels from the last point, in time
  EXPECT_EQ(Rate(), 0x10000);
  EXPECT_EQ(click(12, 12, 5000, 0), 1);  // a single click stops it
  EXPECT_EQ(Rate(), 0);
  GoTo(Duration());
  click(12, 12, 9000, 0);
  EXPECT_EQ(click(12, 13, 9100, 0x200), 1);  // with Shift: backwards
  EXPECT_EQ(Rate(), -0x10000);
  Action(mcActionPlay, 0);
}

TEST_F(ControllerActions, PlayEveryFrameStepsTheMovieOnIdle) {
  Action(mcActionSetPlayEveryFrame, 1);
  std::int32_t on = 0;
  Action(mcActionGetPlayEveryFrame, reinterpret_cast<std::uintptr_t>(&on));
  EXPECT_EQ(on, 1);
  Action(mcActionPlay, 0x10000);
  EXPECT_EQ(Rate(), 0x10000);
  CinInstanceArgs idle{controller_};
  Call(kMCRunIdle, &idle);
  EXPECT_EQ(Time(), frame_);
  Call(kMCRunIdle, &idle);  // the next frame is not due yet
  EXPECT_EQ(Time(), frame_);
  platform::test_hooks::AdvanceClock(100);
  Call(kMCRunIdle, &idle);
  EXPECT_EQ(Time(), 2 * frame_);
  Action(mcActionPlay, 0);
  Action(mcActionSetPlayEveryFrame, 0);
}

// Stepping on from the last frame stays on it, so the last frame is where
// play every frame meets the end of the movie: it stops there, or loops, or
// turns back, and the frame after a loop comes one frame later, not a whole
// movie later.
TEST_F(ControllerActions, PlayEveryFrameMeetsTheEndOfTheMovie) {
  struct EveryFrameEndCase {
    bool looping;
    bool palindrome;
    bool playingAfter;
    std::int32_t framesAfter;  // where the movie is two frame times after the last frame
    bool backwards;
  };
  const EveryFrameEndCase cases[] = {
      {false, false, false, 9, false},
      {true, false, true, 1, false},
      {true, true, true, 7, true},
  };
  CinInstanceArgs idle{controller_};
  for (const EveryFrameEndCase& c : cases) {
    SCOPED_TRACE(c.looping * 2 + c.palindrome);
    Action(mcActionSetLooping, c.looping);
    Action(mcActionSetLoopIsPalindrome, c.palindrome);
    Action(mcActionSetPlayEveryFrame, 1);
    GoTo(7 * frame_);
    Action(mcActionPlay, 0x10000);
    Call(kMCRunIdle, &idle);
    ASSERT_EQ(Time(), 8 * frame_);
    platform::test_hooks::AdvanceClock(100);
    Call(kMCRunIdle, &idle);
    ASSERT_EQ(Time(), 9 * frame_);  // the last frame
    for (int i = 0; i < 2; ++i) {
      platform::test_hooks::AdvanceClock(100);
      Call(kMCRunIdle, &idle);
    }
    EXPECT_EQ((StateFlags() & kMCPlaying) != 0, c.playingAfter);
    EXPECT_EQ(Time(), c.framesAfter * frame_);
    EXPECT_EQ(Rate() < 0, c.backwards);
    Action(mcActionPlay, 0);
    Action(mcActionSetPlayEveryFrame, 0);
  }
}

}  // namespace
}  // namespace cinbar_test
