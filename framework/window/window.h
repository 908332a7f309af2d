// TWindow: the frame window object. It owns the Win32 window of the
// application's class (whose window word points back to it) and is the
// entity that mouse messages reach after the application converted them.
#pragma once

#include <cstdint>

#include "entity/entity.h"
#include "gfx/rect.h"
#include "win/types.h"

class TApplication;

inline constexpr std::int16_t kEntityTypeWindow = 3;

class TWindow : public TEntity {
 public:
  explicit TWindow(TEntity* parent);
  // Destroys the Win32 window when it still exists.
  ~TWindow() override;

  // Makes the Win32 window of the application's class, width by height,
  // hidden. 1 when it could not be made.
  std::int16_t InitWindow(TApplication* application, std::int32_t id, std::int16_t height, std::int16_t width,
                          std::uint32_t styleBits, std::int16_t depth);
  void SetTitleId(std::int16_t id) { titleId_ = id; }
  void SetVisible(std::int16_t visible);
  // Centres the window on the screen, across and/or down.
  void CenterOnScreen(std::int16_t across, std::int16_t down);
  // Hides the window; non-zero when the window may now be deleted.
  std::int16_t Hide();
  // Whether an area waits to be redrawn outside a paint.
  bool IsDirty() const { return false; }
  // Draws the area of the window (device coordinates) again.
  void Redraw(const Rect& area);

  HWND GetWin32Window() const { return window_; }
  // The object behind a window of the application's class, or null.
  static TWindow* FromWin32Window(HWND window);

 private:
  HWND window_ = nullptr;
  std::int16_t titleId_ = -1;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
};
