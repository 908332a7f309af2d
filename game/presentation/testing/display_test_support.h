// A display on the frame window of a started program, for tests of what
// reaches the screen: the buffer and card pages made as the main controller
// makes them, pictures written by the sample world writer into an archive,
// and reading back what the desktop was shown and what a page holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_window_test_support.h"
#include "display/display.h"
#include "gfx/gfx.h"
#include "items/items_test_support.h"
#include "os/threads/os_threads.h"
#include "platform/testing/clock.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "platform/testing/desktop.h"
#include "platform/testing/temp_folder.h"
#include "res/res.h"
#include "testing/game_test_support.h"
#include "window/frame_picture_test_support.h"
#include "window/window.h"

namespace game::test_support {

inline constexpr Rect kFrame{0, 0, 608, 436};
inline constexpr Rect kView{0, 0, 608, 392};

inline constexpr std::uint16_t kRed = 0x7C00;
inline constexpr std::uint16_t kGreen = 0x03E0;
inline constexpr std::uint16_t kBlue = 0x001F;

// 5-5-5 colours of the card pictures.
inline std::uint32_t RgbOf555(std::uint16_t pixel) {
  return std::uint32_t{(pixel >> 10) & 0x1Fu} << 19 | std::uint32_t{(pixel >> 5) & 0x1Fu} << 11 |
         std::uint32_t{pixel & 0x1Fu} << 3;
}
inline GfxColor ColourOf555(std::uint16_t pixel) { return framework::test_support::Colour(RgbOf555(pixel)); }

// A cooperative thread that moves the manual clock on by a few
// milliseconds at each of its turns, so that a time-based transition,
// which gives other threads a turn between its frames, sees time pass; it
// may look at the pages on each turn too.
class ClockTurns {
 public:
  explicit ClockTurns(std::uint32_t msPerTurn, std::function<void()> onTurn = {})
      : msPerTurn_(msPerTurn), onTurn_(std::move(onTurn)) {
    thread_ = osCreateThread(&ClockTurns::Run, this, 0, 1);
    if (thread_ != nullptr) osResumeThread(thread_);
  }
  ~ClockTurns() {
    stop_ = true;
    if (thread_ == nullptr) return;
    osWaitForObject(thread_, -1);
    osDeleteObject(thread_);
  }
  ClockTurns(const ClockTurns&) = delete;
  ClockTurns& operator=(const ClockTurns&) = delete;
  bool Running() const { return thread_ != nullptr; }

 private:
  static void Run(void* self) {
    auto* turns = static_cast<ClockTurns*>(self);
    while (!turns->stop_) {
      platform::test_hooks::AdvanceClock(turns->msPerTurn_);
      if (turns->onTurn_) turns->onTurn_();
      osYield();
    }
  }

  std::uint32_t msPerTurn_;
  std::function<void()> onTurn_;
  bool stop_ = false;
  OsThread* thread_ = nullptr;
};

class DisplayTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    window_ = application_->GetMainWindow();
    buffer_ = framework::test_support::MakePage(window_, kFrame);
    card_ = framework::test_support::MakePage(window_, kFrame);
    ASSERT_NE(buffer_, nullptr);
    ASSERT_NE(card_, nullptr);
    card_->Show(0, 0, 1);
    for (TPage* page : {buffer_, card_}) Fill(page, kFrame, 0);
  }
  void TearDown() override {
    display_.reset();
    for (ResArchive archive : archives_) resCloseArchive(archive, 0, 1);
    FrameWindowTest::TearDown();
  }

  // Writes the pictures into an archive and opens it.
  void OpenPictures(std::vector<worldw::WorldResource> pictures) {
    const worldw::World world = OneArchive(std::move(pictures));
    worldw::WriteWorld(world, folder_.Host("world"));
    const ResArchive archive = resOpenArchive(FileSpec(folder_.Host("world/data/test.vlk").c_str()), 1);
    ASSERT_NE(archive, 0);
    archives_.push_back(archive);
  }

  static void Fill(TPage* page, const Rect& rect, std::uint16_t pixel) {
    PortScope scope(page->GetPort());
    ASSERT_TRUE(scope.Ready());
    gfxFillRect(&rect, ColourOf555(pixel), kGfxModeCopy);
  }

  // A pixel of a page's port, as 5-5-5.
  static std::uint16_t PagePixel(TPage* page, int x, int y) {
    PortScope scope(page->GetPort());
    GfxBits bits{};
    if (!scope.Ready() || gfxLockBits(&bits) != 0) return 0xFFFF;
    std::uint16_t pixel = 0;
    const auto* row = static_cast<const std::uint8_t*>(bits.pixels) +
                      (bits.pitch < 0 ? (bits.surfaceBounds.bottom - 1 - y) * -bits.pitch : y * bits.pitch);
    std::memcpy(&pixel, row + 2 * x, 2);
    gfxUnlockBits(&bits);
    return pixel;
  }

  // What the desktop shows at a point of the window's picture, as 5-5-5;
  // after Drain.
  std::uint16_t Shown(int x, int y) const {
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(frame_, &frame)) return 0xFFFF;
    return ShownIn(frame, x, y);
  }
  static std::uint16_t ShownIn(const platform::test_hooks::PresentedFrame& frame, int x, int y) {
    const POINT at = framework::test_support::OnFrame(x, y);
    if (at.x >= frame.width || at.y >= frame.height) return 0xFFFF;
    const std::uint32_t rgb = frame.pixels[static_cast<std::size_t>(at.y) * frame.width + at.x];
    return static_cast<std::uint16_t>(((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F));
  }

  // How many pixels of the rect the desktop shows other than expected(x, y).
  template <class Expected>
  std::size_t ShownDiffering(const Rect& rect, Expected&& expected) {
    Drain();
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(frame_, &frame)) return static_cast<std::size_t>(-1);
    std::size_t differing = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) differing += ShownIn(frame, x, y) != expected(x, y);
    return differing;
  }

  TWindow* window_ = nullptr;
  TPage* buffer_ = nullptr;
  TPage* card_ = nullptr;
  std::unique_ptr<ADisplay> display_;
  platform::test_hooks::TempFolder folder_;
  std::vector<ResArchive> archives_;
};

}  // namespace game::test_support
