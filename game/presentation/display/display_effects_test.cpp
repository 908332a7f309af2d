// How the flush runs the queued transitions: which ports and durations the
// effects get, the frames they are asked for (by the millisecond clock or
// by step), newest first, what the display copies after them, and that
// they are gone afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "card_picture.h"
#include "config/config.h"
#include "file/file.h"
#include "os/threads/os_threads.h"
#include "display/display.h"
#include "effects/effect.h"
#include "platform/testing/clock.h"
#include "platform/testing/display.h"
#include "os/os_core.h"
#include "testing/display_test_support.h"

namespace game {
namespace {

using test_support::DisplayTest;
using test_support::kBlue;
using test_support::kFrame;
using test_support::kGreen;
using test_support::kRed;
using test_support::kView;
using test_support::Resource;

struct EffectSpec {
  std::string name;
  bool timeBased = true;
  bool usesScratch = false;
  OffsetPan pan = OffsetPan::kNone;
  std::uint32_t msPerFrame = 0;  // how far each of its frames moves the clock
};

// Draws nothing; logs what it is asked.
class RecordingEffect : public AEffect {
 public:
  RecordingEffect(const EffectSpec& spec, std::vector<std::string>* log, std::vector<GfxPort*>* ports)
      : spec_(spec), log_(log), ports_(ports) {
    timeBased_ = spec.timeBased ? 1 : 0;
    usesScratch_ = spec.usesScratch ? 1 : 0;
  }
  ~RecordingEffect() override { log_->push_back(spec_.name + " deleted"); }

  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override {
    AEffect::Init(source, destination, scratch, rect, n);
    log_->push_back(spec_.name + " init " + std::to_string(n));
    *ports_ = {source, destination, scratch};
  }
  std::int16_t Step(std::uint16_t t, GfxRegion region) override {
    log_->push_back(spec_.name + " " + std::to_string(t));
    platform::test_hooks::AdvanceClock(spec_.msPerFrame);
    if (region != 0) rgnUnionRect(region, &rect_);
    return IsTimeBased() && t >= duration_ ? 1 : 0;
  }
  OffsetPan GetOffsetPan() const override { return spec_.pan; }
  void SetOffset(std::int16_t offset) override { log_->push_back(spec_.name + " offset " + std::to_string(offset)); }


 private:
  EffectSpec spec_;
  std::vector<std::string>* log_;
  std::vector<GfxPort*>* ports_;
};

// A display whose transition codes make recording effects.
class RecordingDisplay : public ADisplay {
 public:
  using ADisplay::ADisplay;
  std::vector<EffectSpec> specs;  // by code
  std::vector<std::string> log;
  std::vector<GfxPort*> initPorts;  // source, destination, scratch

 protected:
  std::unique_ptr<AEffect> MakeEffect(std::int16_t code) override {
    return std::make_unique<RecordingEffect>(specs.at(static_cast<std::size_t>(code)), &log, &initPorts);
  }
};

class Hooks : public DisplayHooks {
 public:
  void HideAllMovies() override { ++hides; }
  std::int16_t HoveredTransitionOffset() override { return offset; }
  int hides = 0;
  std::int16_t offset = -1;
};

class DisplayEffectsTest : public DisplayTest {
 protected:
  void MakeDisplay(TPage* mmxPage = nullptr) {
    auto display = std::make_unique<RecordingDisplay>(kFrame, kView, window_, buffer_, card_, mmxPage);
    display->SetHooks(&hooks_);
    display->UnlockUpdate(1);
    recording_ = display.get();
    display_ = std::move(display);
  }
  // The card page changed and marked as drawn, as a drawing call does.
  void DrawCard(const Rect& rect, std::uint16_t pixel) {
    Fill(card_, rect, pixel);
    OpenPictures({Resource("tBMP", 1, Solid(rect, pixel))});
    display_->DrawBitmapRect(1, rect, rect, nullptr);
  }
  static worldw::Bytes Solid(const Rect& rect, std::uint16_t pixel) {
    return worldw::EncodeCardPicture(worldw::Picture16(static_cast<std::uint16_t>(rect.right - rect.left),
                                                       static_cast<std::uint16_t>(rect.bottom - rect.top), pixel));
  }

  Hooks hooks_;
  RecordingDisplay* recording_ = nullptr;
};

TEST_F(DisplayEffectsTest, TimeBasedEffectsStepNewestFirstByTheClockUntilTheirTime) {
  MakeDisplay();
  recording_->specs = {{"older"}, {"newer", true, false, OffsetPan::kNone, 40}};
  display_->LockUpdate();
  display_->QueueEffect(0, Rect{0, 0, 100, 100});
  display_->QueueEffect(1, Rect{100, 0, 200, 100});
  display_->UnlockUpdate(0);

  std::vector<std::string> expected = {"newer init 300", "older init 300"};
  for (int t = 0; t < 300; t += 40) {
    expected.push_back("newer " + std::to_string(t));
    expected.push_back("older " + std::to_string(t));
  }
  for (const char* last : {"newer 300", "older 300", "newer deleted", "older deleted"}) expected.push_back(last);
  EXPECT_EQ(recording_->log, expected);
  EXPECT_EQ(hooks_.hides, 1);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 0u);
}

TEST_F(DisplayEffectsTest, ATimeBasedTransitionGivesCooperativeThreadsTheirTurnsBetweenFrames) {
  MakeDisplay();
  recording_->specs = {{"fade", true, false, OffsetPan::kNone, 40}, {"later", true, false, OffsetPan::kNone, 300}};
  // The other thread counts its turns and, on its first, queues a
  // transition of its own: that one waits for the next flush.
  static int turns;
  static bool stop;
  static ADisplay* display;
  turns = 0;
  stop = false;
  display = display_.get();
  OsThread* other = osCreateThread(
      [](void*) {
        while (!stop) {
          if (++turns == 1) display->QueueEffect(1, Rect{0, 0, 50, 50});
          osYield();
        }
      },
      nullptr, 0, 1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(osResumeThread(other), 0);

  display_->LockUpdate();
  display_->QueueEffect(0, Rect{0, 0, 100, 100});
  display_->UnlockUpdate(0);
  // Eight frames of 40 ms over the 300 ms; the thread ran between them.
  EXPECT_GE(turns, 8);
  const std::vector<std::string> firstFlush = recording_->log;
  EXPECT_EQ(firstFlush.front(), "fade init 300");
  EXPECT_EQ(firstFlush.back(), "fade deleted");
  for (const std::string& line : firstFlush) EXPECT_EQ(line.rfind("later", 0), std::string::npos) << line;
  EXPECT_EQ(display_->GetQueuedEffectCount(), 1u);

  stop = true;
  EXPECT_EQ(osWaitForObject(other, -1), 0);
  osDeleteObject(other);
  recording_->log.clear();
  display_->LockUpdate();
  display_->UnlockUpdate(0);
  EXPECT_EQ(recording_->log, (std::vector<std::string>{"later init 300", "later 0", "later 300", "later deleted"}));
  EXPECT_EQ(display_->GetQueuedEffectCount(), 0u);
}

TEST_F(DisplayEffectsTest, EffectsDrawFromTheCardPageOverTheBufferPageWithTheScratchPage) {
  TPage* mmx = framework::test_support::MakePage(window_, kFrame);
  ASSERT_NE(mmx, nullptr);
  mmx->Show(0, 0, 1);
  for (TPage* scratch : {static_cast<TPage*>(nullptr), mmx}) {
    MakeDisplay(scratch);
    recording_->specs = {{"wipe", true, false, OffsetPan::kNone, 400}};
    display_->QueueEffect(0, kView);
    display_->UnlockUpdate(1);
    EXPECT_EQ(recording_->initPorts,
              (std::vector<GfxPort*>{card_->GetPort(), buffer_->GetPort(), scratch ? mmx->GetPort() : nullptr}));
  }
}

// A cross-fade counts steps, not milliseconds, and leaves its last frame in
// the scratch page, which becomes what the buffer page shows.
TEST_F(DisplayEffectsTest, StepBasedEffectsRunEachStepAndTheScratchPageBecomesTheBuffer) {
  TPage* mmx = framework::test_support::MakePage(window_, kFrame);
  ASSERT_NE(mmx, nullptr);
  mmx->Show(0, 0, 1);
  MakeDisplay(mmx);
  Fill(mmx, kFrame, kBlue);
  display_->SetTransitionSpeed(1);
  recording_->specs = {{"fade", false, true}};
  display_->LockUpdate();
  DrawCard(kView, kGreen);
  display_->QueueEffect(0, kView);
  // The steps are spread over the transition's time (500 ms at this
  // speed): each waits for its share while the clock moves on.
  std::vector<std::uint32_t> stepTimes;
  const std::uint32_t start = osGetTime();
  std::size_t seen = 0;
  {
    test_support::ClockTurns clock(5, [&] {
      if (recording_->log.size() > seen) {
        seen = recording_->log.size();
        stepTimes.push_back(osGetTime() - start);
      }
    });
    display_->UnlockUpdate(0);
  }

  std::vector<std::string> expected = {"fade init 16"};
  for (int step = 0; step <= 16; ++step) expected.push_back("fade " + std::to_string(step));
  expected.push_back("fade deleted");
  EXPECT_EQ(recording_->log, expected);
  // Sixteen steps over 500 ms: the last one not before 31/32 of it.
  ASSERT_GE(stepTimes.size(), 16u);
  EXPECT_GE(stepTimes[15], 500u * 15 / 16);
  EXPECT_EQ(PagePixel(buffer_, 300, 200), kBlue);
  EXPECT_EQ(PagePixel(buffer_, 300, 420), kBlue);  // the whole display
  // Each frame shows the scratch page where something was drawn.
  EXPECT_EQ(ShownDiffering(kView, [](int, int) { return kBlue; }), 0u);
}

// An offset pan leaves the rows below the hotspot's offset out of the pan
// and in less time; the display copies them afterwards.
TEST_F(DisplayEffectsTest, AnOffsetPanTakesItsShareOfTheTimeAndTheRestIsCopiedAfter) {
  MakeDisplay();
  hooks_.offset = 92;
  recording_->specs = {{"pan", true, false, OffsetPan::kDown, 40}};
  display_->LockUpdate();
  DrawCard(kView, kRed);
  display_->QueueEffect(0, kView);
  display_->UnlockUpdate(0);

  std::vector<std::string> expected = {"pan offset 92", "pan init 229"};
  for (int t = 0; t < 229; t += 40) expected.push_back("pan " + std::to_string(t));
  expected.push_back("pan 229");
  expected.push_back("pan deleted");
  EXPECT_EQ(recording_->log, expected);
  // 300 = 392 - 92: the rows from there down came from the card page.
  EXPECT_EQ(ShownDiffering(kView, [](int, int y) { return y >= 300 ? kRed : std::uint16_t{0}; }), 0u);
  EXPECT_EQ(display_->GetTransitionTime(), 300);
}

// The engine's settings with display changes off: only the display's own
// mode counts.
void WriteEngineSettings(const std::string& text) {
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  FileHandle* file = fileOpen(FileSpec(system, "VORLAK.INI"), kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate);
  ASSERT_NE(file, nullptr);
  std::uint32_t length = static_cast<std::uint32_t>(text.size());
  EXPECT_EQ(fileWrite(file, text.data(), &length), 0);
  EXPECT_EQ(fileClose(file, 0), 0);
  ASSERT_EQ(configInit(), 0);
}

TEST_F(DisplayEffectsTest, TheDeepestDisplayOfferedIsTheBestDepth) {
  MakeDisplay();
  EXPECT_EQ(display_->BestDepth(), 24);  // the emulated display offers 24 bits
  WriteEngineSettings("[Graphics]\r\nfEnableDisplayChange=0\r\n");
  struct Case {
    int bits;
    std::int16_t best;
  };
  // The system reports a 15-bit display as 16 bits a pixel; 32 bits count
  // as 24.
  for (const Case& c : {Case{8, 8}, Case{15, 16}, Case{16, 16}, Case{24, 24}, Case{32, 24}}) {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, c.bits));
    EXPECT_EQ(ADisplay::GetBestDepth(), c.best) << c.bits << " bits";
  }
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 16));
  WriteEngineSettings("");
}

TEST_F(DisplayEffectsTest, TheViewIsTheCardViewAndPointsReachTheWindow) {
  MakeDisplay();
  EXPECT_TRUE(rectEqual(&display_->GetViewRect(), &kView));
  EXPECT_TRUE(rectEqual(&display_->GetDisplayRect(), &kFrame));
  EXPECT_EQ(display_->GetWindowHandle(), frame_);
  // Into the frame window, which shows the picture in the screen's middle.
  Point point{10, 20};
  display_->BufferToWindowPoint(&point);
  const POINT onFrame = framework::test_support::OnFrame(10, 20);
  EXPECT_EQ(point.x, onFrame.x);
  EXPECT_EQ(point.y, onFrame.y);
}

}  // namespace
}  // namespace game
