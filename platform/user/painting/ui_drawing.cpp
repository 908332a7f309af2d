/*
 * Gives the layer's controls their drawing steps: fills and one-pixel outlines in system colours,
 * raised and sunken frames, a dotted focus rectangle, and text in which '&' marks an underlined
 * mnemonic letter. Each colour call makes a brush for that call only and deletes it afterwards.
 * ParseMnemonic is the single place that removes the markers, and MeasureText and DrawMnemonicText
 * both go through it, so the measured width and the drawn text agree. WrapText uses the font
 * already selected into the DC, which UiTextScope can supply and then put back.
 */
#include "user/painting/ui_drawing.h"

#include <algorithm>
#include <cctype>

namespace platform::user::ui {
namespace {

// A brush of a system colour for one call.
class SysBrush {
 public:
  // A brush is made for each call and deleted on scope exit; if creation failed, nothing is
  // deleted.
  explicit SysBrush(int sysColour) : brush_(CreateSolidBrush(GetSysColor(sysColour))) {}
  ~SysBrush() {
    if (brush_ != nullptr) DeleteObject(brush_);
  }
  SysBrush(const SysBrush&) = delete;
  SysBrush& operator=(const SysBrush&) = delete;
  HBRUSH get() const { return brush_; }

 private:
  HBRUSH brush_;
};

// Draws a one-pixel-thick line as a filled rectangle of the given width and height.
void Line(HDC dc, int x, int y, int width, int height, int sysColour) {
  const RECT rect{x, y, x + width, y + height};
  Fill(dc, rect, sysColour);
}

}  // namespace

HFONT UiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void Fill(HDC dc, const RECT& rect, int sysColour) {
  // An empty or inverted rectangle returns before a brush is made.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  SysBrush brush(sysColour);
  FillRect(dc, &rect, brush.get());
}

void Outline(HDC dc, const RECT& rect, int sysColour) {
  SysBrush brush(sysColour);
  FrameRect(dc, &rect, brush.get());
}

void RaisedFrame(HDC dc, const RECT& rect, bool pressed) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A rectangle narrower or shorter than 2 pixels gets no frame.
  if (width < 2 || height < 2) return;
  const int light = pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  const int dark = pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
  // The light top and left lines stop one pixel short, so the dark bottom and right lines own the
  // corners. For 0,0 to 10,5: top is x 0..8 at y 0, left is y 0..3 at x 0, bottom is x 0..9 at y
  // 4, right is y 0..4 at x 9.
  Line(dc, rect.left, rect.top, width - 1, 1, light);
  Line(dc, rect.left, rect.top, 1, height - 1, light);
  Line(dc, rect.left, rect.bottom - 1, width, 1, dark);
  Line(dc, rect.right - 1, rect.top, 1, height, dark);
}

void SunkenFrame(HDC dc, const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width < 2 || height < 2) return;
  // Same geometry as an unpressed RaisedFrame, but with the colours fixed in the sunken order.
  Line(dc, rect.left, rect.top, width - 1, 1, COLOR_BTNSHADOW);
  Line(dc, rect.left, rect.top, 1, height - 1, COLOR_BTNSHADOW);
  Line(dc, rect.left, rect.bottom - 1, width, 1, COLOR_BTNHIGHLIGHT);
  Line(dc, rect.right - 1, rect.top, 1, height, COLOR_BTNHIGHLIGHT);
}

void FocusRect(HDC dc, const RECT& rect) {
  const COLORREF colour = GetSysColor(COLOR_BTNTEXT);
  // Every second pixel along each edge, counted from the left and top; the right and bottom edges
  // are drawn at right-1 and bottom-1.
  for (int x = rect.left; x < rect.right; x += 2) {
    SetPixel(dc, x, rect.top, colour);
    SetPixel(dc, x, rect.bottom - 1, colour);
  }
  for (int y = rect.top; y < rect.bottom; y += 2) {
    SetPixel(dc, rect.left, y, colour);
    SetPixel(dc, rect.right - 1, y, colour);
  }
}

// Example: "Save &As" gives "Save As", underline 5 and letter 'A'. "&&" gives one '&' and no
// underline. A lone '&' at the end is kept as it is. Only the first marked letter is taken.
Mnemonic ParseMnemonic(const std::string& text) {
  Mnemonic result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && result.underline < 0) {
        result.underline = static_cast<int>(result.shown.size());
        result.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      }
    }
    result.shown.push_back(text[i]);
  }
  return result;
}

SIZE MeasureText(HDC dc, const std::string& text) {
  const Mnemonic parsed = ParseMnemonic(text);
  SIZE size{0, 0};
  // Empty shown text still gets the font's height, from measuring "X", but a width of 0.
  if (!parsed.shown.empty()) {
    GetTextExtentPoint32A(dc, parsed.shown.c_str(), static_cast<int>(parsed.shown.size()), &size);
  } else {
    GetTextExtentPoint32A(dc, "X", 1, &size);
    size.cx = 0;
  }
  return size;
}

void DrawMnemonicText(HDC dc, int x, int y, const std::string& text, COLORREF colour) {
  const Mnemonic parsed = ParseMnemonic(text);
  if (parsed.shown.empty()) return;
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, parsed.shown.c_str(), static_cast<int>(parsed.shown.size()));
  if (parsed.underline < 0) return;
  SIZE before{0, 0};
  SIZE letter{0, 0};
  // The underline starts after the width of the text before the letter and runs as wide as that
  // letter.
  if (parsed.underline > 0) GetTextExtentPoint32A(dc, parsed.shown.c_str(), parsed.underline, &before);
  GetTextExtentPoint32A(dc, parsed.shown.c_str() + parsed.underline, 1, &letter);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The underline goes one pixel below the baseline, as a row of single pixels.
  const int lineY = y + metrics.tmAscent + 1;
  for (int dx = 0; dx < letter.cx; ++dx) SetPixel(dc, x + before.cx + dx, lineY, colour);
}

std::vector<std::string> WrapText(HDC dc, const std::string& text, int width) {
  auto measure = [dc](const std::string& line) {
    SIZE size{0, 0};
    if (!line.empty()) GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The condition is <= so that empty text, or text ending in '\n', still yields a final empty
  // line: "" gives one empty line, and "a\n" gives "a" and "".
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      const std::size_t blank = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, blank - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      // A word is only moved to a new line when the line already holds something, so a word wider
      // than width stays alone on its own line.
      if (!line.empty() && measure(longer) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      // Skips the single blank; when the last word ends the paragraph, this moves past its end and
      // the inner loop stops.
      at = blank + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The initialisers run in the header's member order, so the old font and old background mode are
// captured in the same calls that change them.
UiTextScope::UiTextScope(HDC dc)
    : dc_(dc), oldFont_(SelectObject(dc, UiFont())), oldMode_(SetBkMode(dc, TRANSPARENT)) {}

UiTextScope::~UiTextScope() {
  // The destructor puts back the font and mode the DC had before.
  SelectObject(dc_, oldFont_);
  SetBkMode(dc_, oldMode_);
}

}  // namespace platform::user::ui
