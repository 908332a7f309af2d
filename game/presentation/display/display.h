// ADisplay: the card presentation's drawing centre. Card pictures are
// decoded and drawn into the card page; drawing is batched under a
// nestable update lock; the last unlock flushes: the card's display-update
// scripts, a deferred foreground sound, the queued transitions from the old
// picture to the new one, and the copy of what changed to the screen
// through the buffer page.
//
// The four pages belong to the main controller: the window page (on
// screen), the buffer page (an offscreen copy of what the screen shows),
// the card page (where pictures and script drawing go) and, on processors
// with MMX, a page for the cross-fade (null otherwise). The display never
// deletes them; their ports stay locked while they live.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display_hooks.h"
#include "entity/entity.h"
#include "gfx/gfx.h"
#include "gfx/region/region.h"
#include "mem/mem.h"
#include "res/res.h"
#include "win/types.h"

class TPage;
class TWindow;

namespace game {

class AEffect;
class Everglades;
class RippleEffect;
class WaveEffect;

// Transition codes: 0-17 (wipes, scrolls, scroll-aways, pans, blends).
inline constexpr std::int16_t kLastEffectCode = 17;

class ADisplay : public TEntity {
 public:
  // displayRect: the whole frame (the view and the strip below it);
  // viewRect: the card view.
  ADisplay(const Rect& displayRect, const Rect& viewRect, TWindow* windowPage, TPage* bufferPage, TPage* cardPage,
           TPage* mmxPage);
  // Deletes what is still queued, the water and the sprites.
  ~ADisplay() override;

  // Null: no scripts, sounds, movies or hotspots to ask.
  void SetHooks(DisplayHooks* hooks);

  TWindow* GetWindowPage() const { return windowPage_; }
  TPage* GetBufferPage() const { return bufferPage_; }
  TPage* GetCardPage() const { return cardPage_; }
  TPage* GetMMXPage() const { return mmxPage_; }
  const Rect& GetDisplayRect() const { return displayRect_; }
  const Rect& GetViewRect() const { return viewRect_; }
  // The window page's Win32 window, where movies are shown.
  HWND GetWindowHandle() const;
  // A point of the buffer page in window coordinates.
  void BufferToWindowPoint(Point* point) const;
  // Clips the current port to the rect less the area the visible movies
  // cover, kept in work: a copy to the screen then never paints over a
  // movie between two of its frames.
  void ClipOffMovies(const Rect& rect, GfxRegion work) const;

  // The deepest of 24, 16, 15 and 8 bits a 640 x 480 display offers; 0 when
  // none. Probed once at construction (BestDepth).
  static std::int16_t GetBestDepth();
  std::int16_t BestDepth() const { return bestDepth_; }

  // ---- Update lock ----
  void LockUpdate();
  // Ends one lock level, or every level with force; the last flushes unless
  // a flush is already running. 1 when this call flushed.
  std::int16_t UnlockUpdate(std::int16_t force);
  void SetRunDisplayScripts(std::int16_t flag) { runDisplayScripts_ = flag; }
  std::int16_t GetLockCount() const { return lockCount_; }

  // ---- Pictures (tBMP) ----
  // Into the card page at the display's origin, clipped to the display.
  void DrawBitmap(std::int16_t bitmapId);
  // With its top-left corner at origin's, clipped to clip, into the port
  // (null: the card page, under a lock of its own).
  void DrawBitmapRect(std::int16_t bitmapId, const Rect& origin, const Rect& clip, GfxPort* port);
  // Loads the resource, draws it and releases it; a null reference draws
  // nothing.
  void DrawBitmapResource(ResRef ref, const Rect& origin, const Rect& clip, GfxPort* port);
  // Makes the picture in the handle drawable in place (card compression,
  // other compressions, pixel order) and draws it. A picture the movies
  // hide entirely is not drawn. Always 1.
  std::int16_t DrawBitmapData(MemHandle picture, const Rect& origin, const Rect& clip, GfxPort* port);
  // A rectangle of the card page drawn by other means (filled, copied
  // into): a transition at the next flush brings it to the screen too.
  void MarkDrawn(const Rect& rect);

  // Plays a strip of frames, each of the frame rectangle's size, stacked
  // downwards (vertical) or rightwards in the picture: frame d is drawn
  // into dest for d from first by step (+1 or -1) through last, waiting
  // delayTicks 60ths of a second after each while other cooperative threads
  // run. A null picture, or a step of 0, plays nothing.
  void ScrollBitmap(ResRef picture, const Rect& frame, const Rect& dest, std::int16_t step, std::int16_t first,
                    std::int16_t last, std::int16_t vertical, std::int16_t delayTicks);
  void ScrollBitmapById(std::int16_t bitmapId, const Rect& frame, const Rect& dest, std::int16_t step,
                        std::int16_t first, std::int16_t last, std::int16_t vertical, std::int16_t delayTicks);

  // ---- Transitions ----
  // Queues the transition of the code over the rectangle for the next
  // flush, newest first. One over the whole view replaces every queued one
  // and holds the queue until the flush.
  void QueueEffect(std::int16_t code, const Rect& rect);
  std::size_t GetQueuedEffectCount() const { return queue_.size(); }

  // ---- Water and ambient sprites ----
  // Replaces both water effects with one made from the SFXE record: kind 0
  // a wave, 1 a ripple (it plays once started at a point). Nothing while
  // water is off; another kind is reported.
  void MakeWater(std::int16_t sfxeId, std::int16_t kind);
  void ClearWater();
  // Whether cards show their water (on at the start): off deletes it, on
  // shows the current card's first water again.
  void SetWaterEnabled(std::int16_t flag);
  std::int16_t IsWaterEnabled() const { return waterEnabled_; }
  WaveEffect* GetWaveEffect() const { return wave_.get(); }
  RippleEffect* GetRippleEffect() const { return ripple_.get(); }
  // Replaces the ambient sprites with a set of the kind (0, or 1 for any
  // other value), as many as a draw from 1 to n; n outside 1 to 5 is
  // refused (reported) and leaves none.
  void MakeEverglades(std::int16_t kind, std::int16_t n);
  void SetEverglades(std::unique_ptr<Everglades> everglades);
  void ClearEverglades();
  Everglades* GetEverglades() const { return everglades_.get(); }
  // One tick of the wave, the ripple and the sprites, in that order.
  void StepAmbientEffects();

  void SetTransitionsEnabled(std::int16_t flag) { transitionsEnabled_ = flag; }
  std::int16_t GetTransitionsEnabled() const { return transitionsEnabled_; }
  // 0: 8 steps, 300 ms; 1: 16 steps, 500 ms; other: 32 steps, 700 ms.
  void SetTransitionSpeed(std::int16_t speed);
  std::int16_t GetTransitionSpeed() const { return transitionSpeed_; }
  void SetTransitionTime(std::int16_t ms) { transitionTime_ = ms; }
  std::int16_t GetTransitionTime() const { return transitionTime_; }
  std::int16_t GetStepCount() const { return stepCount_; }
  // The cross-fades blend through the third page: there is one and the
  // processor has the vector instructions.
  bool HasVectorBlend() const;
  // The cross-fades' time for a transition time: 700 gives 1200 ms, 300
  // gives 200 ms, anything else 700 ms.
  void SetBlendTime(std::int16_t ms);

 protected:
  // The effect of a transition code; null (reported) for an unknown code.
  virtual std::unique_ptr<AEffect> MakeEffect(std::int16_t code);

 private:
  struct QueuedEffect {
    std::unique_ptr<AEffect> effect;
    Rect rect;
  };

  void Flush();
  void RunEffects();
  void InitEffects(std::vector<QueuedEffect>& effects, GfxPort* source, GfxPort* destination, GfxPort* scratch,
                   std::uint16_t n);
  std::int16_t StepEffects(std::vector<QueuedEffect>& effects, std::uint16_t t, GfxRegion work);
  void ClearEffects();
  static void DeleteEffects(std::vector<QueuedEffect>& effects);
  // Shows the rect (less the movies) from the card page through the buffer
  // page on the screen.
  void ShowRect(const Rect& rect, GfxRegion work);
  GfxRegion MovieRegion() const;

  Rect displayRect_;
  Rect viewRect_;
  GfxRegion dirty_ = 0;      // drawn since the last flush
  Rect flushRect_;           // what a flush shows; a drawing call's clip while it flushes
  std::int16_t lockCount_ = 0;
  std::int16_t runDisplayScripts_ = 1;
  std::int16_t bestDepth_ = 0;
  std::vector<QueuedEffect> queue_;  // newest first
  std::int16_t fullEffect_ = 0;      // one over the whole view is queued
  std::int16_t stepCount_ = 8;
  std::int16_t transitionTime_ = 300;
  std::int16_t panOffset_ = -1;
  std::int16_t waterEnabled_ = 1;
  std::int16_t transitionsEnabled_ = 1;
  std::int16_t transitionSpeed_ = 0;

  TWindow* windowPage_;
  TPage* bufferPage_;
  TPage* cardPage_;
  TPage* mmxPage_;
  DisplayHooks* hooks_;
  std::unique_ptr<WaveEffect> wave_;
  std::unique_ptr<RippleEffect> ripple_;
  std::unique_ptr<Everglades> everglades_;

  // Set while a flush runs: a display-update script's own unlock returns
  // at once.
  static std::int16_t flushGuard_;
};

}  // namespace game
