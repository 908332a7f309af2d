#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/music_channels.h"
#include "music/music_output.h"
#include "music/pending_music_events.h"
#include "platform/testing/clock.h"
#include "time/scheduler_table.h"

namespace cincore::music {
namespace music_output_test {

std::vector<DWORD>& Sent() {
  static std::vector<DWORD> sent;
  return sent;
}

const MusicMidiCalls kRecording{
    [](LPHMIDIOUT out, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
      *out = reinterpret_cast<HMIDIOUT>(std::uintptr_t{0x77});
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, DWORD word) -> MMRESULT {
      Sent().push_back(word);
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, LPDWORD volume) -> MMRESULT {
      *volume = 0xFFFFFFFF;
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](UINT_PTR, LPMIDIOUTCAPSA, UINT) -> MMRESULT { return MMSYSERR_BADDEVICEID; }};

class MusicRing : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test_hooks::UseManualClock(5000);
    UseMusicMidiCalls(&kRecording);
    Sent().clear();
    ring_ = TakeMusicRing();
    ASSERT_NE(ring_, nullptr);
    ring_->timerPeriodMax = 10;
  }
  void TearDown() override {
    ReleaseMusicRing();
    EXPECT_EQ(CurrentMusicRing(), nullptr);
    UseMusicMidiCalls(nullptr);
    platform::test_hooks::UseRealClock();
  }
  void Drain(TaskSlot* slot) { MusicTimerCallback(0, 0, kRingTaskOwner, slot, 0); }

  MusicEventRing* ring_ = nullptr;
};

TEST_F(MusicRing, MessagesGoOutUntilAFutureStampWhichSetsTheTasksNextTime) {
  PendingMusicEvents pending;
  pending.Insert(5000, 0x643C90);
  pending.Insert(5001, 5001 | kStampBit);  // due within the timer's step: taken, the run ends
  pending.Insert(5001, 0x003C80);
  pending.Insert(5100, 5100 | kStampBit);  // further ahead: stays
  pending.Insert(5100, 0x644090);
  pending.FlushInto(*ring_, 6000);
  TaskSlot slot;
  Drain(&slot);
  EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90}));
  EXPECT_EQ(slot.dueMs, 5001u);
  platform::test_hooks::SetClock(5001);
  Drain(&slot);
  EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90, 0x003C80}));
  EXPECT_EQ(slot.dueMs, 5100u);
  EXPECT_FALSE(ring_->Empty()) << "the stamp 99 ms ahead stays";
  platform::test_hooks::SetClock(5100);
  Drain(nullptr);
  EXPECT_EQ(Sent().back(), 0x644090u);
  EXPECT_TRUE(ring_->Empty());
}

// A stamp ahead with nothing yet behind it stays in the ring: the words the
// generation moves in behind it later wait for its time, and the task stays
// due then instead of running dry and going at once when they come.
TEST_F(MusicRing, AStampWithNothingBehindItYetHoldsBackWhatComesLater) {
  PendingMusicEvents pending;
  pending.Insert(5000, 0x643C90);
  pending.Insert(5008, 5008 | kStampBit);  // due within the timer's step
  pending.FlushInto(*ring_, 5008);
  ring_->timerActive = true;
  TaskSlot slot;
  Drain(&slot);
  EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90}));
  EXPECT_EQ(slot.dueMs, 5008u);
  EXPECT_TRUE(ring_->timerActive);
  // The note's end, moved in by a later pass; the task runs before its time.
  pending.Insert(5008, 0x003C80);
  pending.FlushInto(*ring_, 5008);
  Drain(&slot);
  EXPECT_EQ(Sent().size(), 1u) << "nothing before the stamp's time";
  platform::test_hooks::SetClock(5008);
  Drain(&slot);
  EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90, 0x003C80}));
  EXPECT_TRUE(ring_->Empty());
}

// The task's next time is a clock time in the clock's full range: a clock
// past 2^31 must not make it lie 2^31 ms in the past, which would run the
// task again at once and play what follows the stamp early.
TEST_F(MusicRing, TheTasksNextTimeKeepsTheClocksHighBit) {
  const std::uint32_t clocks[] = {0x7FFFFFC0u, 0x80000000u, 0x80001388u, 0xFFFFFFF0u};
  for (const std::uint32_t now : clocks) {
    SCOPED_TRACE(now);
    Sent().clear();
    platform::test_hooks::SetClock(now);
    PendingMusicEvents pending;
    pending.Insert(now, 0x643C90);
    pending.Insert(now + 100, (now + 100) | kStampBit);
    pending.Insert(now + 100, 0x003C80);
    pending.FlushInto(*ring_, now + 100);
    TaskSlot slot;
    Drain(&slot);
    EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90}));
    EXPECT_EQ(slot.dueMs, now + 100);
    platform::test_hooks::SetClock(now + 99);
    Drain(&slot);
    EXPECT_EQ(Sent().size(), 1u) << "nothing before the stamp's time";
    platform::test_hooks::SetClock(now + 100);
    Drain(&slot);
    EXPECT_EQ(Sent(), (std::vector<DWORD>{0x643C90, 0x003C80}));
    EXPECT_TRUE(ring_->Empty());
  }
}

TEST_F(MusicRing, AReenteredRunStepsAside) {
  PendingMusicEvents pending;
  pending.Insert(5000, 0x643C90);
  pending.FlushInto(*ring_, 5000);
  {
    ReentryGuard other;
    ring_->timerActive = true;
    Drain(nullptr);
  }
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(ring_->timerActive);
  Drain(nullptr);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST(MusicOutputSettings, MapperSupportOverridesWhatTheChannelsSay) {
  EXPECT_EQ(ChannelRangesFor(0xFFFF, ""), kExtendedRange) << "channels 0-9 are tested last";
  EXPECT_EQ(ChannelRangesFor(0xF000, ""), kBaseRange);
  EXPECT_EQ(ChannelRangesFor(0x0000, ""), kBaseRange | kExtendedRange);
  EXPECT_EQ(ChannelRangesFor(0xFFFF, "both"), kBaseRange | kExtendedRange);
  EXPECT_EQ(ChannelRangesFor(0xFFFF, "BASE"), kBaseRange);
  EXPECT_EQ(ChannelRangesFor(0xF000, "Extended"), kExtendedRange);
  EXPECT_EQ(ChannelRangesFor(0xF000, "Other"), kBaseRange);
}

TEST(MusicStamps, CompareIn31BitsAcrossTheClocksHighBit) {
  EXPECT_TRUE(StampDue(100 | kStampBit, 100));
  EXPECT_TRUE(StampDue(100 | kStampBit, 150));
  EXPECT_FALSE(StampDue(150 | kStampBit, 100));
  EXPECT_EQ(StampAhead(150 | kStampBit, 100), 50u);
  // A clock past 2^31: its stamps lose the bit they set, and still compare.
  const std::uint32_t now = 0x80000010u;
  EXPECT_FALSE(StampDue((now + 20) | kStampBit, now));
  EXPECT_EQ(StampAhead((now + 20) | kStampBit, now), 20u);
  EXPECT_TRUE(StampDue((now - 5) | kStampBit, now));
}

}  // namespace music_output_test
}  // namespace cincore::music
