// TWindow: the page that is the program's frame window. It owns the Win32
// window of the application's class (whose window word points back to it)
// and a window port on it, shows the sub-pages the game draws on by copying
// their ports to the screen, routes mouse clicks down to the item under the
// pointer, and fades the palette.
//
// The frame window covers the whole screen, black; its port, where the
// pages are shown, is the picture in the middle of it (CenterOnScreen).
// Mouse points arrive in the window's (the screen's) coordinates and are
// taken into the port's before they reach an item.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/gfx.h"
#include "pages/page.h"
#include "win/types.h"

class TApplication;

inline constexpr std::int16_t kEntityTypeWindow = 3;
inline constexpr const char* kDefaultWindowTitle = "ReDodiv Application";

class TWindow : public TPage {
 public:
  explicit TWindow(TEntity* parent);
  // Unlocks and disposes its port and leaves the application; a Win32
  // window still there is destroyed.
  ~TWindow() override;

  std::int16_t HandleMessage(TMessage* message) override;
  void CenterOnScreen(std::int16_t horizontal, std::int16_t vertical);
  std::int16_t SetVisible(std::int16_t visible) override;
  void InvalidateRegion(GfxRegion region, std::int16_t mode) override;
  std::int16_t CreatePort(std::int16_t height, std::int16_t width, std::int16_t depth) override;

  // Hides the window; non-zero when the window may now be deleted.
  virtual std::int16_t Hide();
  // Makes the Win32 window and the page, width by height. 1 on failure.
  virtual std::int16_t InitWindow(TApplication* application, std::int32_t id, std::int16_t height,
                                  std::int16_t width, std::uint32_t styleBits, std::int16_t depth);
  virtual void MakeBackGround();
  // An item that goes away is no longer pressed or captured.
  virtual void ForgetItem(TVisibleEntity* item);
  // Draws the area (device coordinates) again: outside the port black, the
  // rest from the sub-pages; then tells the redraw clients.
  virtual void Redraw(const Rect& area);
  virtual void ItemToWindowRect(Rect* rect, TPage* page);
  virtual void ItemToWindowPoint(Point* point, TPage* page);
  // Moves the window palette to the target entries in steps (null: the
  // palettes of the pages shown). 1 on failure.
  virtual std::int16_t Fade(const PaletteEntry* target, std::int16_t first, std::int16_t count, std::int16_t steps);
  // kind 3 copies the port to the window, kind 2 fills with the colour, in
  // strips from the right edge to the left. 1 when there is nothing to do.
  virtual std::int16_t DrawInSteps(std::int16_t kind, std::int16_t steps, const GfxColor* colour, GfxPort* port);
  virtual std::int16_t GetTitle() const { return titleId_; }
  virtual void SetTitle(std::int16_t id) { titleId_ = id; }
  void SetTitleId(std::int16_t id) { titleId_ = id; }

  // Copies the visible sub-pages meeting the rect (window coordinates) to
  // the screen.
  std::int16_t DrawToScreen(const Rect& rect);
  GfxRegion GetScreenRegion() const { return screenRegion_; }
  TWindowItem* SetPressedItem(TWindowItem* item);
  TWindowItem* GetPressedItem() const { return pressedItem_; }
  TWindowItem* SetCapturedItem(TWindowItem* item);
  TWindowItem* GetCapturedItem() const { return capturedItem_; }
  void SetDirty(std::int16_t flag) { dirty_ = flag; }
  bool IsDirty() const { return dirty_ != 0; }
  const Rect& GetPortRect() const { return portRect_; }
  void SaveSystemPalette();
  void RestoreSystemPalette();
  // With the palette-use start-up option: entries 1-9 and 246-254 of the
  // window palette become a dark grey (once; the first call's entries are
  // the ones kept), and go back as they were.
  void SetSystemColors();
  void RestoreSystemColors();

  // The part of the window that may be drawn, in window coordinates.
  void AddToScreenRegion(const Rect* rect);
  void SubtractFromScreenRegion(const Rect* rect);
  void AddRegion(GfxRegion region);
  void SubtractRegion(GfxRegion region);

  // The cursor the window shows (an id of gfxSetCursor, or a record, which
  // is copied); shown at once, and again by RestoreCursor (on resume).
  void SetCursor(const GfxCursorRecord* cursor);
  const GfxCursorRecord* GetCursorRecord() const;
  void RestoreCursor();

  // DirectDraw restored a surface: after the controller's look, the visible
  // sub-pages drawn on it are drawn again.
  void DirectDrawEvent(const GfxDirectDrawEvent* event, std::uintptr_t user);

  HWND GetWin32Window() const { return window_; }
  // The object behind a window of the application's class, or null.
  static TWindow* FromWin32Window(HWND window);

 private:
  // The point of a mouse message, taken into the coordinates of the page
  // the item lies on.
  void ToItemPage(TMessage* message, TWindowItem* item);
  // The window takes the screen's place and size again.
  void CoverScreen();

  HWND window_ = nullptr;
  TWindowItem* pressedItem_ = nullptr;
  std::uint32_t styleBits_ = 0;
  std::int16_t paletteSaved_ = 0;
  std::array<PaletteEntry, 256> savedPalette_{};
  std::int16_t titleId_ = -1;
  Rect portRect_{0, 0, 0, 0};
  std::int16_t dirty_ = 0;
  TWindowItem* capturedItem_ = nullptr;
  GfxRegion screenRegion_ = 0;
  std::int16_t systemColoursSet_ = 0;
  std::array<PaletteEntry, 18> savedSystemColours_{};
  // The cursor: an id of gfxSetCursor, or (cursorIsRecord) the copied record.
  std::uintptr_t cursorId_ = kGfxCursorArrow;
  bool cursorIsRecord_ = false;
  GfxCursorRecord cursorRecord_{};
  GfxDirectDrawHandler* directDrawHandler_ = nullptr;
};
