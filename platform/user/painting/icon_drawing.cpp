/*
 * Draws into a DC pixel by pixel with GetPixel and SetPixel. DrawIconAt looks the icon's shape up
 * in the cursor table under that table's mutex, keeps the shared_ptr, and draws from the AND and
 * XOR planes after the lock is released. DrawSymbolAt builds each of the four message box symbols
 * from geometric tests: a background shape (disc or triangle) in a fill colour, with a mark drawn
 * over it in an ink colour.
 */
#include "user/painting/icon_drawing.h"

#include <memory>
#include <mutex>

#include "user/cursors/cursors.h"

namespace platform::user {
namespace {

bool Bit(const std::vector<std::uint8_t>& plane, int rowBytes, int x, int y) {
  // One bit per pixel, rowBytes per row, leftmost pixel in the top bit: x = 10, y = 2, rowBytes =
  // 4 gives byte 9, mask 0x80 >> 2 = 0x20. A byte past the plane's end reads as false.
  const std::size_t byte = static_cast<std::size_t>(y) * rowBytes + x / 8;
  return byte < plane.size() && (plane[byte] & (0x80 >> (x % 8))) != 0;
}

// Inside a circle of the symbol's size.
bool InDisc(int x, int y, int inset) {
  // Works in doubled coordinates so that each pixel's centre is tested without fractions. With
  // side 32 and inset 1, the radius is 15 and the limit is 900; pixel (16,16) gives dx = dy = 1
  // (inside), pixel (0,0) gives dx = dy = -31 (outside).
  const int radius = kSymbolSide / 2 - inset;
  const int dx = 2 * x + 1 - kSymbolSide;
  const int dy = 2 * y + 1 - kSymbolSide;
  return dx * dx + dy * dy <= 4 * radius * radius;
}

// Inside a triangle standing on the symbol's bottom edge.
bool InTriangle(int x, int y) {
  // The half-width grows by one every two rows: row 2 spans columns 15..16, row 30 spans 1..30.
  // Rows 0, 1 and 31 stay empty.
  const int half = (y + 1) / 2;
  return y >= 2 && y < kSymbolSide - 1 && x >= kSymbolSide / 2 - half && x < kSymbolSide / 2 + half;
}

// A mark drawn in the middle: a cross, a bar with a dot, or a question.
bool InCross(int x, int y) {
  // Two diagonals three pixels thick (a or b within -1..1), inside the square 9..22.
  const int a = x - y;
  const int b = x + y - (kSymbolSide - 1);
  return x >= 9 && x <= 22 && y >= 9 && y <= 22 && ((a >= -1 && a <= 1) || (b >= -1 && b <= 1));
}
bool InBar(int x, int y, int top) {
  // A two-pixel-wide bar from top to row 19, and a dot at rows 22..24.
  return x >= 15 && x <= 16 && ((y >= top && y <= 19) || (y >= 22 && y <= 24));
}
bool InQuestion(int x, int y) {
  // Top stroke, right stem, middle stroke, lower stem and dot, all made of rectangles.
  return (y >= 8 && y <= 9 && x >= 12 && x <= 19) || (x >= 19 && x <= 20 && y >= 8 && y <= 14) ||
         (y >= 14 && y <= 15 && x >= 15 && x <= 20) || (x >= 15 && x <= 16 && y >= 14 && y <= 19) ||
         (x >= 15 && x <= 16 && y >= 22 && y <= 24);
}

}  // namespace

bool DrawIconAt(HDC dc, int x, int y, HICON icon) {
  std::shared_ptr<const platform::desktop::CursorShape> shape;
  {
    CursorState& state = Cursors();
    std::lock_guard lock(state.mutex);
    // Only the shared_ptr is taken under the lock; the planes are then read without it.
    if (const CursorRecord* record = state.cursors.Find(KeyOf(icon)); record != nullptr) shape = record->shape;
  }
  // A shape with a non-zero systemId is not drawn here, and the call reports false.
  if (shape == nullptr || shape->systemId != 0) return false;
  const int rowBytes = shape->RowBytes();
  for (int row = 0; row < shape->height; ++row) {
    for (int column = 0; column < shape->width; ++column) {
      const bool andBit = Bit(shape->andPlane, rowBytes, column, row);
      const bool xorBit = Bit(shape->xorPlane, rowBytes, column, row);
      // AND 1 with XOR 0 leaves the pixel alone; AND 0 draws white or black by XOR; AND 1 with XOR
      // 1 inverts what is there.
      if (andBit && !xorBit) continue;  // transparent
      COLORREF colour = xorBit ? RGB(255, 255, 255) : RGB(0, 0, 0);
      // The screen inverted, under an icon: what lies there, inverted.
      if (andBit) colour = GetPixel(dc, x + column, y + row) ^ 0xFFFFFF;
      SetPixel(dc, x + column, y + row, colour);
    }
  }
  return true;
}

bool DrawSymbolAt(HDC dc, int x, int y, int id) {
  // The four ids are consecutive, so anything not hand, exclamation or question in this range is
  // the asterisk.
  if (id < kIconHand || id > kIconAsterisk) return false;
  for (int row = 0; row < kSymbolSide; ++row) {
    for (int column = 0; column < kSymbolSide; ++column) {
      bool shape = false;
      bool mark = false;
      // Blue with white ink unless the id below picks otherwise: red for the hand, yellow with
      // black ink for the exclamation.
      COLORREF fill = RGB(0, 0, 255);
      COLORREF ink = RGB(255, 255, 255);
      switch (id) {
        case kIconHand:
          shape = InDisc(column, row, 1);
          mark = InCross(column, row);
          fill = RGB(255, 0, 0);
          break;
        case kIconExclamation:
          shape = InTriangle(column, row);
          mark = InBar(column, row, 10);
          fill = RGB(255, 255, 0);
          ink = RGB(0, 0, 0);
          break;
        case kIconQuestion:
          shape = InDisc(column, row, 1);
          mark = InQuestion(column, row);
          break;
        default:
          shape = InDisc(column, row, 1);
          // An "i": the bar below its dot, drawn the other way up.
          mark = InBar(column, kSymbolSide - 1 - row, 7);
          break;
      }
      // Pixels outside the shape are left as they were.
      if (shape) SetPixel(dc, x + column, y + row, mark ? ink : fill);
    }
  }
  return true;
}

}  // namespace platform::user
