// Queuing transitions and running them when the display flushes.
#include <algorithm>
#include <new>

#include "display/display.h"
#include "effects/effect.h"
#include "gfx/region/owned_region.h"
#include "os/os_core.h"
#include "os/threads/os_threads.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "report/game_report.h"
#include "win/gdi.h"
#include "window/window.h"

namespace game {
namespace {

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

// The display's refresh period: a transition shows no more frames than the
// display can.
std::uint32_t RefreshPeriodMs() {
  HDC screen = GetDC(nullptr);
  const int hz = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return hz > 1 ? static_cast<std::uint32_t>(1000 / hz) : 16;
}

// Puts what the effect drew on the screen now.
void ShowFrame() { GdiFlush(); }

// Gives the other threads their turns until `due` milliseconds after
// `start`, sleeping rather than spinning when none has work.
void AwaitFrameTime(std::uint32_t start, std::uint32_t due) {
  for (;;) {
    osYield();
    const std::uint32_t elapsed = osGetTime() - start;
    if (elapsed >= due) return;
    osSleep(static_cast<std::int32_t>(due - elapsed));
    if (osGetTime() - start >= due) return;
  }
}

// The window stays locked for the whole effect: its steps are put on the
// screen as they are drawn, whichever thread runs the effect (the main
// thread reads no messages meanwhile), at most once a refresh of the
// display, as a real screen would show them, and the last one always.
class StepShower {
 public:
  StepShower() : periodMs_(RefreshPeriodMs()) {}
  void Step() {
    const std::uint32_t now = osGetTime();
    if (shown_ && now - lastMs_ < periodMs_) return;
    ShowFrame();
    lastMs_ = now;
    shown_ = true;
  }

 private:
  std::uint32_t periodMs_ = 16;
  std::uint32_t lastMs_ = 0;
  bool shown_ = false;
};

}  // namespace

void ADisplay::QueueEffect(std::int16_t code, const Rect& rect) {
  if (transitionsEnabled_ == 0 || fullEffect_ != 0) return;
  if (rectEqual(&rect, &viewRect_) != 0) {
    ClearEffects();
    fullEffect_ = 1;
  }
  panOffset_ = hooks_->HoveredTransitionOffset();
  std::unique_ptr<AEffect> effect = MakeEffect(code);
  if (!effect) return;
  try {
    queue_.insert(queue_.begin(), QueuedEffect{std::move(effect), rect});
  } catch (const std::bad_alloc&) {
    // The transition is dropped; the picture still shows at the flush.
  }
}

void ADisplay::RunEffects() {
  GfxPort* const windowPort = PortOf(windowPage_);
  GfxPort* const bufferPort = PortOf(bufferPage_);
  GfxPort* const cardPort = PortOf(cardPage_);
  GfxPort* const mmxPort = PortOf(mmxPage_);
  PortScope window(windowPort);
  if (bufferPort == nullptr || cardPort == nullptr || !window.Ready()) {
    ClearEffects();
    return;
  }
  ClipScope keepClip;
  gfxClipRect(&displayRect_);
  vorlak::gfx::OwnedRegion work;
  // The cooperative threads get turns between the frames of a time-based
  // effect: what they queue meanwhile waits for the next flush, since only
  // these effects were set up.
  std::vector<QueuedEffect> running = std::move(queue_);
  queue_.clear();

  const bool hadEffects = !running.empty();
  OffsetPan pan = OffsetPan::kNone;
  std::int16_t offset = 0;
  if (hadEffects) {
    hooks_->HideAllMovies();
    AEffect& newest = *running.front().effect;
    std::int32_t time = transitionTime_ < 0 ? 0 : transitionTime_;
    pan = newest.GetOffsetPan();
    if (pan != OffsetPan::kNone) {
      // The rows or columns left out are not panned: the pan takes the
      // share of the time the rest of the view needs.
      const bool vertical = pan == OffsetPan::kDown || pan == OffsetPan::kUp;
      const std::int32_t extent =
          std::max(vertical ? viewRect_.bottom - viewRect_.top : viewRect_.right - viewRect_.left, 0);
      // An offset beyond the view leaves nothing to pan, not a negative
      // span or time.
      offset = static_cast<std::int16_t>(std::clamp<std::int32_t>(panOffset_, 0, extent));
      if (extent > 0) time = time * (extent - offset) / extent;
      newest.SetOffset(offset);
    }
    if (newest.IsTimeBased()) {
      const auto duration = static_cast<std::uint16_t>(time);
      InitEffects(running, cardPort, bufferPort, mmxPort, duration);
      // One frame a refresh: a frame computed between two refreshes would
      // never be seen, so the loop waits for the next one instead.
      const std::uint32_t period = RefreshPeriodMs();
      const std::uint32_t start = osGetTime();
      std::uint32_t elapsed = 0;
      std::int16_t done = 0;
      do {
        done = StepEffects(running, static_cast<std::uint16_t>(elapsed), work.get());
        ShowFrame();
        const std::uint32_t next = std::min<std::uint32_t>((elapsed / period + 1) * period, duration);
        AwaitFrameTime(start, next);
        elapsed = osGetTime() - start;
      } while (done == 0 && elapsed < duration);
      StepEffects(running, duration, work.get());
      ShowFrame();
    } else {
      const auto steps = static_cast<std::uint16_t>(stepCount_ < 0 ? 0 : stepCount_);
      InitEffects(running, cardPort, bufferPort, mmxPort, steps);
      // Each step stays on the screen for its share of the cross-fade's
      // time: the fade lasts its time on any machine, and every step drawn
      // is shown (the other threads, and the screen, get turns meanwhile).
      const std::uint32_t start = osGetTime();
      StepShower shower;
      for (std::uint16_t i = 0; i < steps; ++i) {
        StepEffects(running, i, work.get());
        shower.Step();
        AwaitFrameTime(start, static_cast<std::uint32_t>(time) * (i + 1u) / steps);
      }
      StepEffects(running, steps, work.get());
      // The cross-fade's last frame lies in the scratch page.
      if (newest.UsesScratch() && mmxPort != nullptr)
        gfxCopyBits(bufferPort, mmxPort, &displayRect_, &displayRect_, kGfxModeCopy);
      ShowFrame();
    }
  }

  if (!hadEffects || pan != OffsetPan::kNone) {
    Rect shown = flushRect_;
    const std::int16_t height = static_cast<std::int16_t>(viewRect_.bottom - viewRect_.top);
    const std::int16_t width = static_cast<std::int16_t>(viewRect_.right - viewRect_.left);
    switch (pan) {
      case OffsetPan::kDown:
        shown.top = static_cast<std::int16_t>(shown.top + height - offset);
        break;
      case OffsetPan::kUp:
        shown.bottom = static_cast<std::int16_t>(shown.bottom - (height - offset));
        break;
      case OffsetPan::kLeft:
        shown.right = static_cast<std::int16_t>(shown.right - (width - offset));
        break;
      case OffsetPan::kRight:
        shown.left = static_cast<std::int16_t>(shown.left + width - offset);
        break;
      case OffsetPan::kNone:
        break;
    }
    ShowRect(shown, work.get());
  }
  DeleteEffects(running);
  if (queue_.empty()) fullEffect_ = 0;
  gfxSetPort(windowPort);  // the clip put back is the window port's
}

void ADisplay::ClipOffMovies(const Rect& rect, GfxRegion work) const {
  rgnSetRect(work, &rect);
  const GfxRegion movies = MovieRegion();
  if (movies != 0 && rgnIsEmpty(movies) == 0) rgnDiffRgn(work, movies);
  gfxSetClip(work);
}

void ADisplay::ShowRect(const Rect& rect, GfxRegion work) {
  GfxPort* const windowPort = PortOf(windowPage_);
  GfxPort* const bufferPort = PortOf(bufferPage_);
  gfxSetPort(windowPort);
  ClipOffMovies(rect, work);
  gfxCopyBits(bufferPort, PortOf(cardPage_), &rect, &rect, kGfxModeCopy);
  gfxWaitForVerticalBlank();
  gfxCopyBits(windowPort, bufferPort, &rect, &rect, kGfxModeCopy);
}

void ADisplay::InitEffects(std::vector<QueuedEffect>& effects, GfxPort* source, GfxPort* destination,
                           GfxPort* scratch, std::uint16_t n) {
  for (QueuedEffect& queued : effects) queued.effect->Init(source, destination, scratch, queued.rect, n);
}

std::int16_t ADisplay::StepEffects(std::vector<QueuedEffect>& effects, std::uint16_t t, GfxRegion work) {
  GfxPort* const windowPort = PortOf(windowPage_);
  GfxPort* const bufferPort = PortOf(bufferPage_);
  GfxPort* const mmxPort = PortOf(mmxPage_);
  gfxSetPort(bufferPort);
  rgnSetEmpty(work);
  std::int16_t done = 0;
  const AEffect* last = nullptr;
  for (QueuedEffect& queued : effects) {
    done = queued.effect->Step(t, work);
    last = queued.effect.get();
  }
  // Only what was drawn since the last flush changes on the screen.
  rgnIntersectRgn(work, dirty_);
  gfxSetPort(windowPort);
  const Rect bounds = RegionBounds(work);
  if (last == nullptr) return done;
  if (!last->UsesScratch() || mmxPort != nullptr) {
    gfxSetClip(work);
    gfxCopyBits(windowPort, last->UsesScratch() ? mmxPort : bufferPort, &bounds, &bounds, kGfxModeCopy);
  } else {
    gfxCopyBits(bufferPort, PortOf(cardPage_), &bounds, &bounds, kGfxModeCopy);
  }
  return done;
}

void ADisplay::ClearEffects() {
  DeleteEffects(queue_);
  fullEffect_ = 0;
}

void ADisplay::DeleteEffects(std::vector<QueuedEffect>& effects) {
  // Newest first: an effect's destructor may put back a setting the one
  // queued before it changed.
  for (QueuedEffect& queued : effects) queued.effect.reset();
  effects.clear();
}

}  // namespace game
