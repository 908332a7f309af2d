// A surface's pixels as the desktop shows them: 0x00RRGGBB values, indexed
// formats through their colour table (the system palette where the surface
// uses it), the others through their channel masks.
#pragma once

#include <array>
#include <cstdint>

#include "gdi/five_bit_rows.h"
#include "gdi/surface.h"

namespace platform::gdi {

inline std::uint32_t ToXrgb(COLORREF colour) {
  return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// Converts runs of one surface's rows to 0x00RRGGBB, giving each pixel what
// Surface::RawToRgb gives its value. Everything that depends only on the
// format is worked out when it is made: the colours of every index of an
// indexed surface or every value of a 16-bit one of unusual masks (the
// latter kept by the thread for the next surface of the same masks), the
// shifts of each channel of the others. Valid while the surface keeps its
// pixels and format. (GDI lock held.)
class XrgbRows {
 public:
  explicit XrgbRows(const Surface& surface);
  // The count pixels of row y from column x on, into out.
  void Convert(int x, int y, int count, std::uint32_t* out) const;

  // One channel of a masked value widened to 8 bits: its bits moved down,
  // then either cut to their top 8 or, when fewer, shifted up with their
  // top bits repeated below.
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;      // down to bit 0
    int left = 0;       // up to 8 bits when narrower
    int right = 0;      // down to 8 bits when wider
    int repeat = 0;     // the width when narrower: its top bits repeated
  };

  using FiveBitRow = void (*)(const std::uint8_t* from, int count, std::uint32_t* out, RowInstructions instructions);

 private:
  const Surface& surface_;
  // Indexed formats: the colour of every index.
  std::array<std::uint32_t, 256> lookup_{};
  Channel red_, green_, blue_;
  // 16 bits: 5-6-5 and 5-5-5 by their fixed shifts, other masks through
  // the colour of every value.
  FiveBitRow fiveBitRow_ = nullptr;
  const std::uint32_t* sixteen_ = nullptr;
  // 24 and 32 bits whose channels already lie as 0x00RRGGBB has them.
  bool xrgbLayout_ = false;
};

// Writes the surface, placed with its top left corner at origin, into the
// part area of a frame of frameWidth values a row. area is in the frame's
// coordinates and lies inside both the frame and the placed surface.
// (GDI lock held.)
void PaintXrgb(const Surface& surface, POINT origin, const RECT& area, std::uint32_t* frame, int frameWidth);

}  // namespace platform::gdi
