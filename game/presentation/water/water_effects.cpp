/*
 * Runs water over three ports. A frame is drawn into the buffer from the card, and its rect joins
 * pendingScreen_, which Flush copies from the buffer to the window. Ripples also add their rect to
 * pendingRestore_, which Flush copies back from the card into the buffer and queues for the
 * screen, so the ripple's trace leaves the screen at the following flush.
 */
#include "water/water_effects.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "gfx/region/owned_region.h"
#include "mem/mem.h"
#include "os/os_core.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "pixels/port_pixels.h"
#include "water/water_frames.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"
#include "window/window.h"

namespace game {
namespace {

constexpr ResType kSfxeType = ResTypeFromText("SFXE");

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

void Copy(GfxPort* to, GfxPort* from, const Rect& rect) { gfxCopyBits(to, from, &rect, &rect, kGfxModeCopy); }

}  // namespace

// nextDue_ starts at the current time, so the first step is already due.
WaterEffect::WaterEffect(const ADisplay& display)
    : nextDue_(osGetTime()),
      bounds_(display.GetViewRect()),
      display_(display),
      window_(PortOf(display.GetWindowPage())),
      buffer_(PortOf(display.GetBufferPage())),
      card_(PortOf(display.GetCardPage())) {}

void WaterEffect::ReadSfxeFile(std::int16_t id, const char* place) {
  // A second load is reported but goes on, replacing the record.
  if (record_.has_value()) ReportError(place, 0, "already loaded");
  const ResRef ref = resFindById(kSfxeType, static_cast<std::uint16_t>(id), 0);
  if (ref == 0) return;
  const MemHandle data = resLoad(ref, 1);
  if (data == 0) return;
  std::string why;
  record_ = SfxeRecord::Read(static_cast<const std::uint8_t*>(memGetPointer(data)),
                             static_cast<std::size_t>(std::max(memGetHandleSize(data), 0)), &why);
  resRelease(ref, 1);
  if (!record_.has_value()) {
    ReportError(place, kGameErrDamaged, ("SFXE " + std::to_string(id) + ": " + why).c_str());
    return;
  }
  // Only a loaded record sets the interval; 15 frames per second gives 1000 / 15 = 66 ms.
  intervalMs_ = record_->IntervalMs();
}

void WaterEffect::AddTo(Rect& pending, bool& empty, const Rect& rect) {
  // Empty rects are ignored. The first rect after a flush replaces the stale one, and later rects
  // grow the bounding box: {0,0,10,10} and then {5,5,20,8} give {0,0,20,10}.
  if (IsEmpty(rect)) return;
  if (empty) {
    pending = rect;
    empty = false;
    return;
  }
  pending = Rect{std::min(pending.left, rect.left), std::min(pending.top, rect.top),
                 std::max(pending.right, rect.right), std::max(pending.bottom, rect.bottom)};
}

void WaterEffect::Flush() {
  if (!screenEmpty_) {
    PortScope window(window_);
    if (window.Ready()) {
      ClipScope keepClip;
      const vorlak::gfx::OwnedRegion shown;
      // The display trims the clip by its movies first, so the water's copy leaves a playing movie
      // alone.
      display_.ClipOffMovies(pendingScreen_, shown.get());
      Copy(window_, buffer_, pendingScreen_);
    }
    screenEmpty_ = true;
  }
  if (!restoreEmpty_) {
    Copy(buffer_, card_, pendingRestore_);
    // This is queued only after the screen copy above, so a frame is shown once before its erasure
    // is.
    AddTo(pendingScreen_, screenEmpty_, pendingRestore_);
    restoreEmpty_ = true;
  }
}

WaveEffect::WaveEffect(const ADisplay& display, std::int16_t sfxeId) : WaterEffect(display) {
  ReadSfxeFile(sfxeId, "WaveEffect :: ReadSfxeFile");
}

void WaveEffect::Step() {
  if (!IsLoaded() || card_ == nullptr || buffer_ == nullptr) return;
  if (!Due(osGetTime())) return;
  DrawFrame();
  currentFrame_ = static_cast<std::uint16_t>((currentFrame_ + 1) % record_->FrameCount());
  // The wait counts from after the drawing, while the ripple's counts from the start of its step.
  nextDue_ = osGetTime() + intervalMs_;
}

void WaveEffect::DrawFrame() {
  DrawWaveFrame(*record_, currentFrame_, PortPixels::Of(buffer_), PortPixels::Of(card_));
  AddTo(pendingScreen_, screenEmpty_, record_->GetRect());
  Flush();
}

RippleEffect::RippleEffect(const ADisplay& display, std::int16_t sfxeId) : WaterEffect(display) {
  ReadSfxeFile(sfxeId, "RippleEffect :: ReadSfxeFile");
  if (IsLoaded()) {
    width_ = static_cast<std::int16_t>(record_->GetRect().right - record_->GetRect().left);
    height_ = static_cast<std::int16_t>(record_->GetRect().bottom - record_->GetRect().top);
  }
}

void RippleEffect::Start(Point centre) {
  centre_ = centre;
  currentFrame_ = 0;
  // Every ripple plays its three rounds, not what the last one left.
  repetitions_ = 0;
  running_ = true;
}

void RippleEffect::Step() {
  if (!IsLoaded() || !running_ || card_ == nullptr || buffer_ == nullptr) return;
  const std::uint32_t now = osGetTime();
  if (!Due(now)) return;
  const std::uint16_t frames = record_->FrameCount();
  // With 4 frames, frames 0 to 3 draw and count 4 resets to 0 after rounds one and two. After
  // round three the count stays 4, so that step draws nothing but flushes the last restore;
  // reaching 5 stops the ripple after 12 frames drawn.
  if (currentFrame_ < frames) DrawFrame();
  Flush();
  ++currentFrame_;
  if (currentFrame_ == frames) {
    ++repetitions_;
    if (repetitions_ < repeatCount_) currentFrame_ = 0;
  }
  if (currentFrame_ > frames) {
    running_ = false;
  } else {
    nextDue_ = now + intervalMs_;
  }
}

void RippleEffect::DrawFrame() {
  const Rect area =
      DrawRippleFrame(*record_, currentFrame_, centre_, bounds_, PortPixels::Of(buffer_), PortPixels::Of(card_));
  AddTo(pendingScreen_, screenEmpty_, area);
  // The area goes into both rects, so the same Flush shows the frame and puts the card back into
  // the buffer.
  AddTo(pendingRestore_, restoreEmpty_, area);
}

}  // namespace game
