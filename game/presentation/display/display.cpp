/*
 * Shows card drawing on screen in batches: callers nest LockUpdate/UnlockUpdate, and the unlock
 * that brings the count to 0 runs Flush, which asks the hooks for display scripts and a deferred
 * foreground sound, runs the queued effects and empties the dirty region. The hooks object stands
 * in for scripts, sounds and movies, and a shared guard stops a flush from starting inside
 * another.
 */
#include "display/display.h"

#include "ambient/everglades.h"
#include "effects/effect.h"
#include "water/water_effects.h"
#include "pages/page.h"
#include "window/window.h"

namespace game {
namespace {

// Answers nothing: the display on its own.
DisplayHooks gNoHooks;

}  // namespace

// One guard for every display, so a flush in progress blocks the flushes of all of them.
std::int16_t ADisplay::flushGuard_ = 0;

// hooks_ starts at gNoHooks, so hooks_ is never null and Flush and MovieRegion call it without
// checks.
ADisplay::ADisplay(const Rect& displayRect, const Rect& viewRect, TWindow* windowPage, TPage* bufferPage,
                   TPage* cardPage, TPage* mmxPage)
    : displayRect_(displayRect),
      viewRect_(viewRect),
      dirty_(rgnNew()),
      flushRect_(displayRect),
      bestDepth_(GetBestDepth()),
      windowPage_(windowPage),
      bufferPage_(bufferPage),
      cardPage_(cardPage),
      mmxPage_(mmxPage),
      hooks_(&gNoHooks) {}

ADisplay::~ADisplay() {
  // Queued effects go before the region is disposed.
  ClearEffects();
  if (dirty_ != 0) rgnDispose(dirty_);
}

void ADisplay::SetHooks(DisplayHooks* hooks) { hooks_ = hooks != nullptr ? hooks : &gNoHooks; }

HWND ADisplay::GetWindowHandle() const { return windowPage_ != nullptr ? windowPage_->GetWin32Window() : nullptr; }

void ADisplay::BufferToWindowPoint(Point* point) const {
  if (windowPage_ != nullptr) windowPage_->ItemToWindowPoint(point, bufferPage_);
}

std::int16_t ADisplay::GetBestDepth() {
  struct Probe {
    std::uint32_t colors;
    std::int16_t depth;
  };
  // Deepest first and the first accepted mode wins: a display offering 16 and 8 bits gives 16.
  static constexpr Probe kProbes[] = {{0xFFFFFF, 24}, {0xFFFF, 16}, {0x7FFF, 15}, {256, 8}};
  for (const Probe& probe : kProbes) {
    GfxDisplayMode mode{};
    mode.Set(640, 480, probe.colors, 0);
    if (gfxCheckDisplayMode(&mode, 1) == 1) return probe.depth;
  }
  return 0;
}

void ADisplay::LockUpdate() { ++lockCount_; }

// Two locks then two unlocks: the first leaves the count at 1 and returns 0, the second flushes
// and returns 1.
std::int16_t ADisplay::UnlockUpdate(std::int16_t force) {
  if (force != 0) {
    lockCount_ = 0;
  } else {
    --lockCount_;
  }
  if (flushGuard_ != 0 || lockCount_ > 0) return 0;
  Flush();
  return 1;
}

void ADisplay::Flush() {
  // Set before the scripts run, so an unlock they make returns at once instead of flushing again
  // inside this flush.
  flushGuard_ = 1;
  if (runDisplayScripts_ != 0) hooks_->RunDisplayScripts();
  hooks_->StartDeferredForeground();
  RunEffects();
  rgnSetEmpty(dirty_);
  // Any lock still held by the scripts is dropped with the flush.
  lockCount_ = 0;
  flushGuard_ = 0;
}

void ADisplay::SetTransitionSpeed(std::int16_t speed) {
  transitionSpeed_ = speed;
  switch (speed) {
    case 0:
      stepCount_ = 8;
      transitionTime_ = 300;
      break;
    case 1:
      stepCount_ = 16;
      transitionTime_ = 500;
      break;
    default:
      stepCount_ = 32;
      transitionTime_ = 700;
      break;
  }
}

void ADisplay::SetBlendTime(std::int16_t ms) {
  transitionTime_ = ms == 700 ? 1200 : ms == 300 ? 200 : 700;
}

GfxRegion ADisplay::MovieRegion() const { return hooks_->MovieRegion(); }

}  // namespace game
