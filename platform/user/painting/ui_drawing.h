// What the layer's own controls, dialogs and menus draw with: the system
// colours, raised and sunken frames, and texts whose '&' marks a mnemonic
// letter (drawn underlined; "&&" is an '&').
#pragma once

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/user.h"

namespace platform::user::ui {

// The font of dialogs and menus.
HFONT UiFont();

void Fill(HDC dc, const RECT& rect, int sysColour);
// A push button's or a bar's frame: light above and left, dark below and
// right; pressed the other way round.
void RaisedFrame(HDC dc, const RECT& rect, bool pressed);
// An edit field's frame.
void SunkenFrame(HDC dc, const RECT& rect);
// A one-pixel outline in a system colour.
void Outline(HDC dc, const RECT& rect, int sysColour);
// The dotted rectangle around the control that has the focus.
void FocusRect(HDC dc, const RECT& rect);

struct Mnemonic {
  std::string shown;   // the text without its markers
  int underline = -1;  // index in shown of the underlined letter
  char letter = 0;     // upper-cased, 0 for none
};
Mnemonic ParseMnemonic(const std::string& text);

// Width and height of the text as shown (markers taken out).
SIZE MeasureText(HDC dc, const std::string& text);
// The text with its mnemonic underlined, top-left at (x, y), transparent.
void DrawMnemonicText(HDC dc, int x, int y, const std::string& text, COLORREF colour);

// The text's lines at most width pixels wide, broken at blanks and at
// '\n' (a word wider than that stands alone), as the DC's font draws them.
std::vector<std::string> WrapText(HDC dc, const std::string& text, int width);

// Selects the UI font, text colour and transparent background into a DC
// and puts the old ones back.
class UiTextScope {
 public:
  explicit UiTextScope(HDC dc);
  ~UiTextScope();
  UiTextScope(const UiTextScope&) = delete;
  UiTextScope& operator=(const UiTextScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ oldFont_;
  int oldMode_;
};

}  // namespace platform::user::ui
