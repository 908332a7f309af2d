// Text in the current port: drawing at the pen, widths and measurements.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx/gdi_selection.h"
#include "gfx/port/port_record.h"
#include "gfx/port/port_scratch.h"

namespace vorlak::gfx {
namespace {

constexpr std::uint16_t kLastPenMode = 7;  // later pen modes draw as this one
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Text {
  const char* chars;
  int length;
};

// Text spans as the calls answer them: ones too long for 16 bits stay at
// the nearest value that fits instead of wrapping.
std::int16_t Saturated16(long value) {
  return static_cast<std::int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

Text TextOf(const char* chars, std::uint16_t length) {
  if (chars == nullptr) return {"", 0};
  if (length == kGfxWholeText) return {chars, static_cast<int>(std::strlen(chars))};
  return {chars, length};
}

// Spreads extra pixels per blank over the blanks of a text, for the text
// calls made while it lives.
class Justification {
 public:
  Justification(HDC dc, Text text, int extraPerBlank) : dc_(dc) {
    if (extraPerBlank == 0) return;
    const auto blanks = static_cast<int>(std::count(text.chars, text.chars + text.length, ' '));
    if (blanks == 0) return;
    active_ = SetTextJustification(dc, extraPerBlank * blanks, blanks) != FALSE;
  }
  ~Justification() {
    if (active_) SetTextJustification(dc_, 0, 0);
  }
  Justification(const Justification&) = delete;
  Justification& operator=(const Justification&) = delete;

 private:
  HDC dc_;
  bool active_ = false;
};

// A text's measurement, and how far it moves the pen.
struct TextExtent {
  GfxTextMeasure measure{0, 0, 0};
  int advance = 0;
};

GfxErr Measure(PortRecord& port, Text text, int extraPerBlank, TextExtent* extent) {
  *extent = TextExtent{};
  if (text.length == 0) return 0;
  SIZE size{};
  {
    Justification justification(port.dc, text, extraPerBlank);
    if (!GetTextExtentPointA(port.dc, text.chars, text.length, &size)) return kGfxErrGdiFailed;
  }
  extent->advance = size.cx;
  const TEXTMETRICA& metrics = port.textMetrics;
  if ((metrics.tmPitchAndFamily & TMPF_TRUETYPE) == 0) {
    extent->measure = {0, Saturated16(size.cx), Saturated16(-metrics.tmOverhang)};
    return 0;
  }
  const auto first = static_cast<unsigned char>(text.chars[0]);
  const auto last = static_cast<unsigned char>(text.chars[text.length - 1]);
  ABC leading{}, trailing{};
  if (!GetCharABCWidthsA(port.dc, first, first, &leading) || !GetCharABCWidthsA(port.dc, last, last, &trailing)) {
    return kGfxErrGdiFailed;
  }
  extent->measure = {Saturated16(leading.abcA), Saturated16(size.cx - leading.abcA - trailing.abcC),
                     Saturated16(trailing.abcC)};
  return 0;
}

GfxErr DrawAtPen(PortRecord& port, Text text, int extraPerBlank) {
  if (text.length == 0) return 0;
  Justification justification(port.dc, text, extraPerBlank);
  return TextOutA(port.dc, 0, 0, text.chars, text.length) ? 0 : kGfxErrGdiFailed;
}

// For pen modes other than copy: the text is drawn white on black into a
// scratch image of its box, which is then combined with the port by the
// pen mode's raster operation.
GfxErr DrawCombined(PortRecord& port, Text text, int extraPerBlank) {
  TextExtent extent;
  if (const GfxErr error = Measure(port, text, extraPerBlank, &extent); error != 0) return error;
  const POINT pen = PenPosition(port.dc);
  const TEXTMETRICA& metrics = port.textMetrics;
  const RECT box{pen.x + extent.measure.before, pen.y - metrics.tmAscent - metrics.tmInternalLeading,
                 pen.x + extent.measure.before + extent.measure.width, pen.y + metrics.tmDescent};
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
  LPtoDP(port.dc, corners, 2);
  const int deviceWidth = std::abs(corners[1].x - corners[0].x);
  const int deviceHeight = std::abs(corners[1].y - corners[0].y);
  if (width <= 0 || height <= 0 || deviceWidth == 0 || deviceHeight == 0) {
    // No ink to combine; the pen still moves past the text.
    MoveToEx(port.dc, pen.x + extent.advance, pen.y, nullptr);
    return 0;
  }

  ScratchBitmap scratch(port.dc, deviceWidth, deviceHeight);
  if (!scratch.ok()) return kGfxErrGdiFailed;
  HDC dc = scratch.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, box.left, box.top, nullptr);
  SetWindowExtEx(dc, width, height, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, deviceWidth, deviceHeight, nullptr);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
  SetTextColor(dc, kWhite);
  ObjectSelection font(dc, port.gdiFont.get());
  if (!font.ok()) return kGfxErrGdiFailed;
  if (!PatBlt(dc, box.left, box.top, width, height, BLACKNESS)) return kGfxErrGdiFailed;
  MoveToEx(dc, pen.x, pen.y, nullptr);
  {
    Justification justification(dc, text, extraPerBlank);
    if (!TextOutA(dc, 0, 0, text.chars, text.length)) return kGfxErrGdiFailed;
  }
  const POINT end = PenPosition(dc);
  if (!BitBlt(port.dc, box.left, box.top, width, height, dc, box.left, box.top,
              CopyRop(std::min(port.penMode, kLastPenMode)))) {
    return kGfxErrGdiFailed;
  }
  MoveToEx(port.dc, end.x, end.y, nullptr);
  return 0;
}

// The pen ends where the text's next character would start: a synthesised
// bold or italic face reaches further by its overhang, which is taken back.
void TakeBackOverhang(PortRecord& port) {
  const LONG overhang = port.textMetrics.tmOverhang;
  if (overhang == 0) return;
  const POINT pen = PenPosition(port.dc);
  MoveToEx(port.dc, pen.x - overhang, pen.y, nullptr);
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxDrawText(const char* chars, std::uint16_t length, std::int16_t extraPerBlank) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  DrawScope draw(*port);
  if (draw.error() != 0) return SetError(draw.error());
  const Text text = TextOf(chars, length);
  const GfxErr error =
      port->penMode == kGfxModeCopy ? DrawAtPen(*port, text, extraPerBlank) : DrawCombined(*port, text, extraPerBlank);
  if (error != 0) return SetError(error);
  TakeBackOverhang(*port);
  return SetError(0);
}

std::int16_t gfxTextWidth(const char* chars, std::uint16_t length) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return -1;
  const Text text = TextOf(chars, length);
  if (text.length == 0) {
    SetError(0);
    return 0;
  }
  DrawScope draw(*port);
  if (draw.error() != 0) {
    SetError(draw.error());
    return -1;
  }
  SIZE size{};
  if (!GetTextExtentPointA(port->dc, text.chars, text.length, &size)) {
    SetError(kGfxErrGdiFailed);
    return -1;
  }
  SetError(0);
  return Saturated16(size.cx - port->textMetrics.tmOverhang);
}

GfxErr gfxMeasureText(GfxTextMeasure* measure, const char* chars, std::uint16_t length, std::int16_t extraPerBlank) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (measure == nullptr) return SetError(kGfxErrBadPort);
  DrawScope draw(*port);
  if (draw.error() != 0) return SetError(draw.error());
  TextExtent extent;
  const GfxErr error = Measure(*port, TextOf(chars, length), extraPerBlank, &extent);
  if (error == 0) *measure = extent.measure;
  return SetError(error);
}
