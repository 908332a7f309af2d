/*
 * Keeps one registered cursor manager, with free Cursor* functions forwarding to it. The manager
 * tracks its own shown state (moving ShowCursor by one level at most), a nested hide count, the
 * system kind (none while the card cursor is up), and the loaded card cursor handle, which it
 * destroys. Hide and Show act only under the card cursor; Clear hides until the next Set loads a
 * card cursor.
 */
#include "cursors/cursor_manager.h"

#include "win/kernel.h"

namespace game {
namespace {

ACursorManager* gCursorManager = nullptr;

HCURSOR SystemCursorOf(ACursorManager::SystemKind kind) {
  return LoadCursorA(nullptr, kind == ACursorManager::SystemKind::kWait ? IDC_WAIT : IDC_ARROW);
}

}  // namespace

ACursorManager::ACursorManager() {
  // A second manager throws before registering, leaving the first in place.
  if (gCursorManager != nullptr) throw tError{1};
  gCursorManager = this;
  SetSystem(SystemKind::kArrow);
}

ACursorManager::~ACursorManager() {
  SetCursor(SystemCursorOf(SystemKind::kArrow));
  ShowPointer();
  DropCardCursor();
  gCursorManager = nullptr;
}

ACursorManager* ACursorManager::Get() { return gCursorManager; }

void ACursorManager::ShowPointer() {
  if (shown_) return;
  ShowCursor(TRUE);
  shown_ = true;
}

void ACursorManager::HidePointer() {
  if (!shown_) return;
  ShowCursor(FALSE);
  shown_ = false;
}

void ACursorManager::DropCardCursor() {
  if (cardCursor_ != nullptr) DestroyCursor(cardCursor_);
  cardCursor_ = nullptr;
}

void ACursorManager::Hide() {
  // Only the first Hide of a nest hides, and only under the card cursor; system cursors stay
  // visible.
  if (hideCount_ == 0 && kind_ == SystemKind::kNone) HidePointer();
  ++hideCount_;
}

void ACursorManager::Show() {
  if (hideCount_ == 0) return;
  // A cleared cursor stays hidden when the last Show comes.
  if (--hideCount_ == 0 && kind_ == SystemKind::kNone && !cleared_) ShowPointer();
}

void ACursorManager::Clear() {
  // The pointer stays visible only when a system cursor is up and the pointer is outside the view.
  if (kind_ == SystemKind::kNone || !pointerOutside_) HidePointer();
  cardId_ = 0;
  // The system cursor may be the one shown; the card cursor is let go.
  if (cardCursor_ != nullptr && GetCursor() == cardCursor_) SetCursor(nullptr);
  DropCardCursor();
  cleared_ = true;
}

void ACursorManager::Set(std::int16_t cursorId) {
  if (kind_ != SystemKind::kNone) {
    kind_ = SystemKind::kNone;
    cardId_ = 0;
    // Leaving a system cursor while hides are pending hides the pointer again.
    if (hideCount_ != 0) HidePointer();
  }
  if (cursorId != cardId_) {
    // A cursor without a resource leaves the one shown.
    if (HCURSOR loaded = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(cursorId))) {
      SetCursor(loaded);
      // The old handle is destroyed only when LoadCursorA gave a different one.
      if (cardCursor_ != loaded) DropCardCursor();
      cardCursor_ = loaded;
      if (hideCount_ == 0) ShowPointer();
      cleared_ = false;
    }
  }
  // The id is recorded even when nothing loaded, so the same id is not tried again.
  cardId_ = cursorId;
}

void ACursorManager::SetSystem(SystemKind kind) {
  if (kind == kind_) return;
  SetCursor(SystemCursorOf(kind));
  ShowPointer();
  kind_ = kind;
}

void CursorHide() {
  if (gCursorManager != nullptr) gCursorManager->Hide();
}
void CursorShow() {
  if (gCursorManager != nullptr) gCursorManager->Show();
}
void CursorClear() {
  if (gCursorManager != nullptr) gCursorManager->Clear();
}
void CursorSet(std::int16_t cursorId) {
  if (gCursorManager != nullptr) gCursorManager->Set(cursorId);
}
void CursorArrow() {
  if (gCursorManager != nullptr) gCursorManager->SetSystem(ACursorManager::SystemKind::kArrow);
}
void CursorWait() {
  if (gCursorManager != nullptr) gCursorManager->SetSystem(ACursorManager::SystemKind::kWait);
}

}  // namespace game
