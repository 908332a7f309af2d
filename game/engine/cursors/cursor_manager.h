// The pointer over the game: the card cursor a hotspot or script names
// (from the program's cursor resources), the system arrow or hourglass
// outside the view and during waits, or nothing, with a nested hide count.
// One manager lives at a time (the cluster's); the free functions reach it
// and do nothing while there is none.
#pragma once

#include <cstdint>

#include "win/user.h"

namespace game {

class ACursorManager {
 public:
  enum class SystemKind : std::uint16_t { kNone = 0, kArrow = 1, kWait = 2 };
  // Thrown (1) when a manager already exists.
  struct tError {
    int code;
  };

  // Registers itself and shows the arrow.
  ACursorManager();
  // Shows the arrow and unregisters.
  virtual ~ACursorManager();
  ACursorManager(const ACursorManager&) = delete;
  ACursorManager& operator=(const ACursorManager&) = delete;

  static ACursorManager* Get();

  void Hide();
  void Show();
  void Clear();
  void Set(std::int16_t cursorId);
  void SetSystem(SystemKind kind);

  // Whether the pointer is outside the view with the arrow shown (the
  // cluster keeps it): clearing the card cursor then leaves the arrow.
  void SetPointerOutside(bool outside) { pointerOutside_ = outside; }
  bool IsPointerOutside() const { return pointerOutside_; }

  std::int16_t GetHideCount() const { return hideCount_; }
  std::int16_t GetCardCursorId() const { return cardId_; }
  SystemKind GetSystemKind() const { return kind_; }
  bool IsShown() const { return shown_; }

 private:
  // One level of the system's display count at most.
  void ShowPointer();
  void HidePointer();
  void DropCardCursor();

  std::int16_t hideCount_ = 0;
  bool cleared_ = false;
  SystemKind kind_ = SystemKind::kNone;
  bool shown_ = true;
  std::int16_t cardId_ = 0;
  HCURSOR cardCursor_ = nullptr;
  bool pointerOutside_ = false;
};

void CursorHide();
void CursorShow();
// No card cursor over the view.
void CursorClear();
void CursorSet(std::int16_t cursorId);
void CursorArrow();
void CursorWait();

}  // namespace game
