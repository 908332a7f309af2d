// The one loop behind every blit, fill and stretch: for each destination
// pixel inside the clip, combine pattern, source and destination pixel
// values with a ROP3. Sources are sampled through an axis mapping that
// covers plain copies, stretching, shrinking and mirroring alike.
// (GDI lock held.)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gdi/dc_access.h"

namespace platform::gdi {

// Turns source pixel values into destination pixel values.
class PixelConverter {
 public:
  // sourceColours, when given, replaces the source's colour table (the
  // colours of a DIB as its caller means them: RGB or PALETTEINDEX values).
  PixelConverter(const Surface& source, const DcObject* sourceDc, const Surface& dest, const DcObject& destDc,
                 std::span<const COLORREF> sourceColours = {});
  std::uint32_t operator()(std::uint32_t raw) const;
  bool IsIdentity() const { return mode_ == Mode::Identity; }
  // Each index of an indexed source has one value, listed in Table().
  bool IsTable() const { return mode_ == Mode::Table; }
  std::span<const std::uint32_t> Table() const { return table_; }
  // Each value goes through its colour: source masks to RGB to the nearest
  // value of the destination.
  bool IsDirect() const { return mode_ == Mode::Direct; }

 private:
  enum class Mode { Identity, Table, ToMonochrome, Direct };
  Mode mode_ = Mode::Identity;
  std::vector<std::uint32_t> table_;
  const Surface* source_;
  const Surface* dest_;
  const DcObject* destDc_;
  COLORREF sourceBackground_ = 0;
  // Recent direct conversions, by a hash of the source value.
  mutable std::array<std::uint32_t, 64> cacheKey_{};
  mutable std::array<std::uint32_t, 64> cacheValue_{};
  mutable std::array<bool, 64> cacheValid_{};
};

// A brush made ready for one surface: 8 x 8 pixel values aligned to the
// brush origin. Hatch gaps in TRANSPARENT mode leave the destination alone.
struct Pattern {
  std::array<std::uint32_t, 64> raw{};
  std::array<bool, 64> transparent{};
  bool none = true;  // the null brush draws nothing
  POINT origin{};
  int IndexAt(int x, int y) const { return (((y - origin.y) & 7) << 3) | ((x - origin.x) & 7); }
};
Pattern RealizeBrush(const DcObject& dc, const Surface& surface, HBRUSH brush);
// A pattern of one pixel value (pens).
Pattern SolidPattern(std::uint32_t raw);

// A device area given by an origin and a signed extent: a negative extent
// covers origin + extent + 1 up to origin, walked from origin down.
struct Span {
  int start = 0;
  int count = 0;
  bool reversed = false;
};
Span SpanOf(int origin, int extent);

struct BlitSpec {
  DcObject* dest = nullptr;
  Surface* destSurface = nullptr;
  Span destX, destY;
  const Surface* source = nullptr;  // null when the ROP ignores the source
  const PixelConverter* convert = nullptr;
  Span sourceX, sourceY;
  std::uint8_t rop = 0xCC;
  int stretchMode = COLORONCOLOR;
  // StretchBlt's AND and OR shrinks of an axis to one pixel merge every
  // source pixel of it but the last, unless the source runs backwards
  // along it; StretchDIBits' merge them all.
  bool onePixelLeavesLastOut = false;
  const Pattern* pattern = nullptr;
};
void RunBlit(const BlitSpec& spec);

// Fills a device rectangle with a pattern through a ROP3 (no source).
void FillDeviceRect(DcObject& dc, Surface& surface, const RECT& rect, const Pattern& pattern, std::uint8_t rop);

}  // namespace platform::gdi
