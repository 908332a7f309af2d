/*
 * Draws card pictures into the card page under a counted update lock. Only the unlock that brings
 * the count to zero flushes: it runs the display-update scripts, copies the view rect between the
 * buffer and card pages and draws it to the window. Drawing takes its own lock, so it flushes only
 * when no caller holds one.
 */
#include "card_view.h"

#include "carddata/resource_bytes.h"
#include "gfx/gfx.h"
#include "mem/mem.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "report/game_report.h"
#include "res/res.h"
#include "script/script_services.h"
#include "window/window.h"

namespace game {
namespace {

constexpr Rect kDisplayRect{0, 0, 608, 436};

}  // namespace

CardView::CardView(TWindow* window, TPage* bufferPage, TPage* cardPage)
    : window_(window), bufferPage_(bufferPage), cardPage_(cardPage) {}

bool CardView::UnlockUpdate(bool force) {
  // A forced unlock zeroes the count outright; with two locks held, one plain unlock leaves 1 and
  // returns false.
  lockCount_ = force ? 0 : static_cast<std::int16_t>(lockCount_ - 1);
  // A display-update script that unlocks again during the flush does not
  // start another one.
  if (flushing_ || lockCount_ > 0) return false;
  flushing_ = true;
  Flush();
  // Locks taken by the display scripts during the flush are dropped here, so the next lock starts
  // again from zero.
  lockCount_ = 0;
  flushing_ = false;
  return true;
}

void CardView::Flush() {
  if (displayScripts_) displayScripts_();
  // The scripts run even when detached; only the copy and the screen draw need the pages and
  // window.
  if (cardPage_ == nullptr || bufferPage_ == nullptr || window_ == nullptr) return;
  if (const GfxErr error = gfxCopyBits(bufferPage_->GetPort(), cardPage_->GetPort(), &kViewRect, &kViewRect, 0))
    ReportError("CardView::Flush", error, "Failed gfxCopyBits");
  // A failed copy is reported, yet the window is still drawn from the view rect.
  window_->DrawToScreen(kViewRect);
}

void CardView::DrawBitmap(std::int16_t bitmapId) { DrawBitmapRect(bitmapId, kDisplayRect); }

void CardView::DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) {
  // Without a page to draw in (the view detached while the last card
  // closes) the picture is not even loaded.
  if (cardPage_ == nullptr) return;
  ResourceUse picture(resFindById(ResTypeFromText("tBMP"), static_cast<std::uint16_t>(bitmapId), 0));
  if (picture.handle() == 0) {
    ReportError("CardView::DrawBitmapRect", bitmapId, "no such picture");
    return;
  }
  if (const GfxErr error = gfxDecodeBitmap(picture.handle())) {
    ReportError("CardView::DrawBitmapRect", error, "the picture could not be decoded");
    return;
  }
  // Under a caller's lock this pair only moves the count from 1 to 2 and back, so the picture
  // reaches the screen at that caller's unlock.
  LockUpdate();
  {
    PortScope port(cardPage_->GetPort());
    if (port.Ready()) {
      ClipScope clip;
      gfxClipRect(&rect);
      if (const void* data = memLock(picture.handle())) {
        gfxDrawBitmap(data, rect.left, rect.top, 0);
        memUnlock(picture.handle());
      }
    }
  }
  UnlockUpdate(false);
}

}  // namespace game
