// Stands in for the game's display until it exists: card pictures are drawn
// into the card page under a nestable update lock, and the last unlock
// flushes, running the card's display-update scripts and copying the card
// page through the buffer page to the window. Transitions, water and
// ambient animation come with the display itself.
#pragma once

#include <cstdint>
#include <functional>

#include "gfx/rect.h"

class TPage;
class TWindow;

namespace game {

class CardView {
 public:
  // The pages stay their owner's.
  CardView(TWindow* window, TPage* bufferPage, TPage* cardPage);
  CardView(const CardView&) = delete;
  CardView& operator=(const CardView&) = delete;

  // Nothing is drawn any more: the pages are going away.
  void Detach() {
    window_ = nullptr;
    bufferPage_ = nullptr;
    cardPage_ = nullptr;
  }
  // Run at each flush, before the copy to the screen.
  void SetDisplayScripts(std::function<void()> run) { displayScripts_ = std::move(run); }

  void LockUpdate() { ++lockCount_; }
  // True when this unlock flushed; a forced unlock drops every lock.
  bool UnlockUpdate(bool force);
  // The picture's top-left corner at the rect's, clipped to the rect.
  void DrawBitmapRect(std::int16_t bitmapId, const Rect& rect);
  void DrawBitmap(std::int16_t bitmapId);

 private:
  void Flush();

  TWindow* window_;
  TPage* bufferPage_;
  TPage* cardPage_;
  std::function<void()> displayScripts_;
  std::int16_t lockCount_ = 0;
  bool flushing_ = false;
};

}  // namespace game
