// What the window keeps for the system around it: the part of it that may
// be drawn, its cursor, and the pages to draw again when DirectDraw lost
// their surface.
#include <cstring>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "lists/lists.h"
#include "window/window.h"

void TWindow::AddToScreenRegion(const Rect* rect) {
  if (screenRegion_ != 0 && rect != nullptr) rgnUnionRect(screenRegion_, rect);
}

void TWindow::SubtractFromScreenRegion(const Rect* rect) {
  if (screenRegion_ != 0 && rect != nullptr) rgnDiffRect(screenRegion_, rect);
}

void TWindow::AddRegion(GfxRegion region) {
  if (screenRegion_ != 0 && region != 0) rgnUnionRgn(screenRegion_, region);
}

void TWindow::SubtractRegion(GfxRegion region) {
  if (screenRegion_ != 0 && region != 0) rgnDiffRgn(screenRegion_, region);
}

void TWindow::SetCursor(const GfxCursorRecord* cursor) {
  const auto id = reinterpret_cast<std::uintptr_t>(cursor);
  // A record is copied: the caller's may go before the next resume.
  cursorIsRecord_ = id > kGfxCursorWait;
  if (cursorIsRecord_) {
    std::memcpy(&cursorRecord_, cursor, sizeof cursorRecord_);
    cursorId_ = kGfxCursorArrow;
  } else {
    cursorId_ = id;
  }
  RestoreCursor();
}

const GfxCursorRecord* TWindow::GetCursorRecord() const {
  return cursorIsRecord_ ? &cursorRecord_ : reinterpret_cast<const GfxCursorRecord*>(cursorId_);
}

void TWindow::RestoreCursor() { gfxSetCursor(GetCursorRecord()); }

void TWindow::DirectDrawEvent(const GfxDirectDrawEvent* event, std::uintptr_t user) {
  if (event == nullptr) return;
  TApplication* application = TApplication::Get();
  TMController* controller = application != nullptr ? application->GetController() : nullptr;
  if (controller != nullptr &&
      controller->PreviewDirectDraw(static_cast<std::int32_t>(event->event), static_cast<std::intptr_t>(user)) != 1) {
    return;
  }
  constexpr std::uint32_t kSurfaceRestored = 0;
  if (event->event != kSurfaceRestored || visibleList_ == nullptr) return;
  // What the surface held is gone: the pages drawn on it draw everything again.
  for (std::uint32_t i = 0; i < visibleList_->Count(); ++i) {
    auto* page = dynamic_cast<TPage*>(ListPointer<TWindowItem>(visibleList_->GetAt(i)));
    if (page != nullptr && page->IsVisible() != 0 && page->GetPort() == event->port) page->Update(0);
  }
}
