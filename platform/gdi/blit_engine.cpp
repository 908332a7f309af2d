#include "gdi/blit_engine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <type_traits>

#include "gdi/rop.h"

namespace platform::gdi {

// ---- Pixel conversion ------------------------------------------------------

PixelConverter::PixelConverter(const Surface& source, const DcObject* sourceDc, const Surface& dest,
                               const DcObject& destDc, std::span<const COLORREF> sourceColours)
    : source_(&source), dest_(&dest), destDc_(&destDc) {
  if (sourceDc != nullptr) sourceBackground_ = ResolveColour(*sourceDc, sourceDc->state.bkColour);
  const bool toMonochrome = dest.monochromeDevice && !source.monochromeDevice;
  const bool sameFormat = sourceColours.empty() && source.SameFormat(dest);
  if (sameFormat) {
    mode_ = Mode::Identity;
    return;
  }
  if (source.bitsPerPixel > 8) {
    mode_ = toMonochrome && sourceDc != nullptr ? Mode::ToMonochrome : Mode::Direct;
    return;
  }
  // Indexed sources: every index converted once.
  mode_ = Mode::Table;
  const std::size_t count = std::size_t{1} << source.bitsPerPixel;
  const auto colours = source.Colours();
  table_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    COLORREF colour;
    if (source.monochromeDevice && !dest.monochromeDevice) {
      // A monochrome bitmap's black is drawn in the text colour and its
      // white in the background colour of the destination.
      colour = i == 0 ? destDc.state.textColour : destDc.state.bkColour;
    } else if (!sourceColours.empty()) {
      colour = i < sourceColours.size() ? sourceColours[i] : 0;
    } else {
      colour = i < colours.size() ? QuadToRgb(colours[i]) : 0;
    }
    if (toMonochrome && sourceDc != nullptr) {
      table_[i] = (colour & 0xFFFFFF) == sourceBackground_ ? 1u : 0u;
    } else if (source.monochromeDevice && !dest.monochromeDevice) {
      table_[i] = ColourToRaw(destDc, dest, colour);
    } else {
      table_[i] = ImageColourToRaw(destDc, dest, colour);
    }
  }
}

std::uint32_t PixelConverter::operator()(std::uint32_t raw) const {
  switch (mode_) {
    case Mode::Identity:
      return raw;
    case Mode::Table:
      return raw < table_.size() ? table_[raw] : 0;
    case Mode::ToMonochrome:
      return source_->RawToRgb(raw) == sourceBackground_ ? 1u : 0u;
    case Mode::Direct:
      break;
  }
  const std::size_t slot = (raw ^ (raw >> 6) ^ (raw >> 12) ^ (raw >> 18)) & 63;
  if (cacheValid_[slot] && cacheKey_[slot] == raw) return cacheValue_[slot];
  const std::uint32_t result = ImageColourToRaw(*destDc_, *dest_, source_->RawToRgb(raw));
  cacheValid_[slot] = true;
  cacheKey_[slot] = raw;
  cacheValue_[slot] = result;
  return result;
}

// ---- Patterns --------------------------------------------------------------

namespace {

// Hatch rows, top first, bit 7 = leftmost pixel.
constexpr std::array<std::array<std::uint8_t, 8>, 6> kHatches = {{
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
}};

}  // namespace

Pattern SolidPattern(std::uint32_t raw) {
  Pattern pattern;
  pattern.none = false;
  pattern.raw.fill(raw);
  return pattern;
}

Pattern RealizeBrush(const DcObject& dc, const Surface& surface, HBRUSH handle) {
  const BrushObject* brush = FindBrush(handle);
  if (brush == nullptr || brush->style == BS_NULL) return Pattern{};
  Pattern pattern;
  switch (brush->style) {
    case BS_HATCHED: {
      pattern = SolidPattern(ColourToRaw(dc, surface, brush->colour));
      const std::uint32_t gap = ColourToRaw(dc, surface, dc.state.bkColour);
      const auto& rows = kHatches[static_cast<std::size_t>(std::clamp(brush->hatch, 0, 5))];
      for (int i = 0; i < 64; ++i) {
        if ((rows[i >> 3] >> (7 - (i & 7))) & 1) continue;
        pattern.raw[i] = gap;
        pattern.transparent[i] = dc.state.bkMode == TRANSPARENT;
      }
      break;
    }
    case BS_DIBPATTERNPT: {
      pattern.none = false;
      const bool keepTopByte = surface.bitsPerPixel == 32 && !UsesTopByte(surface);
      for (int i = 0; i < 64; ++i) {
        pattern.raw[i] = ColourToRaw(dc, surface, brush->pattern[i]);
        if (keepTopByte) pattern.raw[i] |= std::uint32_t{brush->patternTopBytes[i]} << 24;
      }
      break;
    }
    default:
      pattern = SolidPattern(ColourToRaw(dc, surface, brush->colour));
      break;
  }
  pattern.origin = dc.state.brushOrg;
  return pattern;
}

// ---- The blit loop ---------------------------------------------------------

Span SpanOf(int origin, int extent) {
  if (extent >= 0) return Span{origin, extent, false};
  return Span{origin + extent + 1, -extent, true};
}

namespace {

// For each destination offset along one axis: the source pixels it takes
// (first, last exclusive) and the one it shows when not merging pixels.
// Offsets count from each area's low end; a mirrored copy runs the
// destination's the other way. The pixel shown is the one under the
// destination pixel's centre: offset t of n takes floor((t + 1/2) * m / n)
// of m. Only offsets from `lo` up to `hi` are mapped: those the surface can
// show.
struct AxisMap {
  int lo = 0;
  std::vector<int> pick, first, last;
};

// What an axis of the source is: its area, how many pixels the bitmap has
// along it, and how a shrink merges.
struct SourceAxis {
  Span area;
  int size = 0;
  bool merging = false;
  bool onePixelLeavesLastOut = false;
};

struct AxisRun {
  long long pick = 0, first = 0, last = 0;  // source offsets
};

// The source offsets destination offset t of n takes from m, unmirrored.
AxisRun RunAt(long long t, long long n, long long m, bool onePixelLeavesLastOut) {
  const long long k = ((2 * t + 1) * m) / (2 * n);
  AxisRun run{k, k, k + 1};
  if (m > n) {
    if (n == 1 && onePixelLeavesLastOut) {
      run.first = 0;
      run.last = m - 1;
    } else {
      // Shrinking: the run of source pixels that falls on this one.
      run.first = t * m / n;
      run.last = std::max(run.first + 1, (t + 1) * m / n);
    }
  }
  return run;
}

// The first t of [0, n) for which the monotone `reached(t)` holds; n when
// none does.
template <typename Reached>
long long FirstReached(long long n, Reached reached) {
  long long lo = 0, hi = n;
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (reached(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

AxisMap MapAxis(const Span& dest, const SourceAxis& source, int lo, int hi) {
  AxisMap map;
  map.lo = lo;
  const long long n = dest.count, m = source.area.count;
  const long long start = source.area.start;
  const auto run = [&](long long t) { return RunAt(t, n, m, source.onePixelLeavesLastOut); };
  // The offsets whose source pixels lie on the bitmap, found as an
  // unmirrored copy finds them: [from, to).
  const long long from = FirstReached(n, [&](long long t) {
    const AxisRun r = run(t);
    return source.merging ? start + r.last > 0 : start + r.pick >= 0;
  });
  const long long to = std::max(from, FirstReached(n, [&](long long t) {
                                  const AxisRun r = run(t);
                                  return (source.merging ? start + r.first : start + r.pick) >= source.size;
                                }));
  // A mirrored copy mirrors within those offsets. So when its source runs
  // past the bitmap, what is drawn lies where the unmirrored copy would draw
  // it, at the same end of the destination: Windows cuts the destination
  // without regard to the mirroring, and programs see that placement.
  const bool mirrored = dest.reversed != source.area.reversed;
  const auto count = static_cast<std::size_t>(std::max(hi - lo, 0));
  map.pick.assign(count, -1);
  map.first.assign(count, 0);
  map.last.assign(count, 0);
  for (int i = lo; i < hi; ++i) {
    if (i < from || i >= to) continue;  // no source pixel: left alone
    const AxisRun r = run(mirrored ? from + to - 1 - i : i);
    const auto at = static_cast<std::size_t>(i - lo);
    const auto offset = [start](long long k) {
      return static_cast<int>(std::clamp<long long>(start + k, INT_MIN, INT_MAX));
    };
    map.pick[at] = offset(r.pick);
    map.first[at] = offset(r.first);
    map.last[at] = offset(r.last);
  }
  return map;
}

// A plain copy of whole bytes between surfaces of one format, one size and
// one direction: rows are moved as memory.
bool IsPlainCopy(const BlitSpec& spec, const Surface& source, const Surface& dest) {
  return spec.rop == 0xCC && spec.convert->IsIdentity() && source.bitsPerPixel % 8 == 0 &&
         source.bitsPerPixel == dest.bitsPerPixel && spec.sourceX.count == spec.destX.count &&
         spec.sourceY.count == spec.destY.count && spec.sourceX.reversed == spec.destX.reversed &&
         spec.sourceY.reversed == spec.destY.reversed;
}

// The part of each destination row in `r` that has source pixels under it,
// handed to `move(destRow, sourceRow, count)` with both pointers at the
// first pixel of that part. Rows are walked away from the way they move,
// so that a copy within one surface reads each row before writing over it.
template <typename Move>
void ForEachRowPart(const BlitSpec& spec, const Surface& source, Surface& dest, const RECT& r, Move move) {
  const int bytes = dest.bitsPerPixel / 8;
  const int sourceBytes = source.bitsPerPixel / 8;
  const bool bottomFirst = spec.destY.start > spec.sourceY.start;
  for (int row = r.top; row < r.bottom; ++row) {
    const int y = bottomFirst ? r.bottom - 1 - (row - r.top) : row;
    const int sy = spec.sourceY.start + (y - spec.destY.start);
    if (sy < 0 || sy >= source.height) continue;
    int x0 = r.left, x1 = r.right;
    int sx0 = spec.sourceX.start + (x0 - spec.destX.start);
    if (sx0 < 0) {
      x0 -= sx0;
      sx0 = 0;
    }
    x1 = std::min(x1, x0 + (source.width - sx0));
    if (x0 >= x1) continue;
    move(dest.Row(y) + static_cast<std::ptrdiff_t>(x0) * bytes,
         source.Row(sy) + static_cast<std::ptrdiff_t>(sx0) * sourceBytes, x1 - x0);
  }
}

// Whole rows of two surfaces laid out alike lie in one block of memory
// each: a full-width copy of them is one move instead of one per row.
bool CopiesOneBlock(const BlitSpec& spec, const Surface& source, const Surface& dest, const RECT& r) {
  const int rowBytes = dest.width * (dest.bitsPerPixel / 8);
  const int firstSourceRow = spec.sourceY.start + (r.top - spec.destY.start);
  return r.left == 0 && r.right == dest.width && source.width == dest.width &&
         spec.sourceX.start == spec.destX.start && dest.stride == rowBytes && source.stride == rowBytes &&
         source.bottomUp == dest.bottomUp && firstSourceRow >= 0 &&
         firstSourceRow + (r.bottom - r.top) <= source.height;
}

void CopyRows(const BlitSpec& spec, const Surface& source, Surface& dest, const RECT& r) {
  const auto bytes = static_cast<std::size_t>(dest.bitsPerPixel / 8);
  if (r.top >= r.bottom) return;
  if (CopiesOneBlock(spec, source, dest, r)) {
    const int rows = r.bottom - r.top;
    const int lastSourceRow = spec.sourceY.start + (r.bottom - 1 - spec.destY.start);
    // Bottom-up surfaces keep their last row first in memory.
    std::uint8_t* to = dest.bottomUp ? dest.Row(r.bottom - 1) : dest.Row(r.top);
    const std::uint8_t* from = source.bottomUp ? source.Row(lastSourceRow) : source.Row(lastSourceRow - rows + 1);
    std::memmove(to, from, static_cast<std::size_t>(rows) * static_cast<std::size_t>(dest.stride));
    return;
  }
  // Within one surface the parts of a row may overlap.
  ForEachRowPart(spec, source, dest, r, [bytes](std::uint8_t* to, const std::uint8_t* from, int count) {
    std::memmove(to, from, static_cast<std::size_t>(count) * bytes);
  });
}

// One colour channel carried from a source mask to a destination mask with
// the same arithmetic as Surface::RawToRgb followed by Surface::RgbToRaw:
// widened to 8 bits by repeating its top bits, then cut to the
// destination's width. Every shift is the same for the whole blit, so a
// row converts in a loop the compiler can vectorize.
struct ChannelMove {
  std::uint32_t sourceMask = 0;
  int sourceShift = 0;
  int widenLeft = 0, widenRight = 0, sourceWidth = 0;
  int narrowLeft = 0, narrowRight = 0, destShift = 0;
  std::uint32_t destMask = 0;
};

// A non-empty run of set bits no wider than 24, the shape every shift
// above stays defined for.
bool IsSimpleMask(std::uint32_t mask) {
  if (mask == 0) return false;
  const std::uint32_t low = mask >> std::countr_zero(mask);
  return (low & (low + 1)) == 0 && std::popcount(mask) <= 24;
}

ChannelMove MoveOf(std::uint32_t sourceMask, std::uint32_t destMask) {
  ChannelMove move;
  move.sourceMask = sourceMask;
  move.sourceShift = std::countr_zero(sourceMask);
  move.sourceWidth = std::popcount(sourceMask);
  move.widenLeft = std::max(8 - move.sourceWidth, 0);
  move.widenRight = std::max(move.sourceWidth - 8, 0);
  const int destWidth = std::popcount(destMask);
  move.narrowLeft = std::max(destWidth - 8, 0);
  move.narrowRight = std::max(8 - destWidth, 0);
  move.destShift = std::countr_zero(destMask);
  move.destMask = destMask;
  return move;
}

inline std::uint32_t Carry(std::uint32_t raw, const ChannelMove& m) {
  const std::uint32_t value = (raw & m.sourceMask) >> m.sourceShift;
  std::uint32_t eight = (value << m.widenLeft) >> m.widenRight;
  eight |= eight >> m.sourceWidth;  // nothing left to repeat from 8 bits up
  return (((eight << m.narrowLeft) >> m.narrowRight) << m.destShift) & m.destMask;
}

struct MaskConversion {
  ChannelMove red, green, blue;
};

template <int Bytes>
std::uint32_t LoadPixel(const std::uint8_t* p) {
  if constexpr (Bytes == 3) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
  } else {
    std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t> v;
    std::memcpy(&v, p, Bytes);
    return v;
  }
}

template <int Bytes>
void StorePixel(std::uint8_t* p, std::uint32_t raw) {
  if constexpr (Bytes == 3) {
    p[0] = static_cast<std::uint8_t>(raw);
    p[1] = static_cast<std::uint8_t>(raw >> 8);
    p[2] = static_cast<std::uint8_t>(raw >> 16);
  } else {
    const auto v = static_cast<std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t>>(raw);
    std::memcpy(p, &v, Bytes);
  }
}

template <int Bytes>
void ConvertRow(std::uint8_t* to, const std::uint8_t* from, int count, MaskConversion c) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t raw = LoadPixel<Bytes>(from + static_cast<std::ptrdiff_t>(i) * Bytes);
    StorePixel<Bytes>(to + static_cast<std::ptrdiff_t>(i) * Bytes,
                      Carry(raw, c.red) | Carry(raw, c.green) | Carry(raw, c.blue));
  }
}

// A plain copy between direct-colour surfaces of one pixel size whose
// formats differ only in where the channels sit (5-5-5 and 5-6-5, or the
// channel orders of 24 and 32 bits): rows are converted whole.
bool IsMaskConversion(const BlitSpec& spec, const Surface& source, const Surface& dest) {
  const bool sameGeometry = spec.sourceX.count == spec.destX.count && spec.sourceY.count == spec.destY.count &&
                            spec.sourceX.reversed == spec.destX.reversed &&
                            spec.sourceY.reversed == spec.destY.reversed;
  const auto simple = [](const Surface& s) {
    return !s.usesSystemPalette && IsSimpleMask(s.redMask) && IsSimpleMask(s.greenMask) && IsSimpleMask(s.blueMask);
  };
  return spec.rop == 0xCC && spec.convert->IsDirect() && sameGeometry && source.bitsPerPixel == dest.bitsPerPixel &&
         (source.bitsPerPixel == 16 || source.bitsPerPixel == 24 || source.bitsPerPixel == 32) && simple(source) &&
         simple(dest);
}

void ConvertRows(const BlitSpec& spec, const Surface& source, Surface& dest, const RECT& r) {
  const MaskConversion c{MoveOf(source.redMask, dest.redMask), MoveOf(source.greenMask, dest.greenMask),
                         MoveOf(source.blueMask, dest.blueMask)};
  const int bytes = dest.bitsPerPixel / 8;
  ForEachRowPart(spec, source, dest, r, [&c, bytes](std::uint8_t* to, const std::uint8_t* from, int count) {
    switch (bytes) {
      case 2: ConvertRow<2>(to, from, count, c); break;
      case 3: ConvertRow<3>(to, from, count, c); break;
      default: ConvertRow<4>(to, from, count, c); break;
    }
  });
}

// An unscaled blit of 8-bit pixels through a colour table with a raster op
// of source and destination only (the copy, and the AND and OR that
// masked drawing takes): each row converted in one loop.
bool IsTableBlit(const BlitSpec& spec, const Surface& source, const Surface& dest) {
  const bool sameGeometry = spec.sourceX.count == spec.destX.count && spec.sourceY.count == spec.destY.count &&
                            spec.sourceX.reversed == spec.destX.reversed &&
                            spec.sourceY.reversed == spec.destY.reversed;
  const bool simpleRop = spec.rop == 0xCC || spec.rop == 0x88 || spec.rop == 0xEE || spec.rop == 0x66;
  return simpleRop && sameGeometry && spec.convert->IsTable() && source.bitsPerPixel == 8 &&
         dest.bitsPerPixel % 8 == 0;
}

template <int Bytes, std::uint8_t Rop>
void TableRow(std::uint8_t* to, const std::uint8_t* from, int count, const std::uint32_t* table, std::uint32_t mask) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t s = table[from[i]];
    std::uint8_t* at = to + static_cast<std::ptrdiff_t>(i) * Bytes;
    std::uint32_t value = s;
    if constexpr (Rop != 0xCC) {
      const std::uint32_t d = LoadPixel<Bytes>(at);
      value = Rop == 0x88 ? (s & d) : Rop == 0xEE ? (s | d) : (s ^ d);
    }
    StorePixel<Bytes>(at, value & mask);
  }
}

template <int Bytes>
void TableRowsOf(const BlitSpec& spec, const Surface& source, Surface& dest, const RECT& r) {
  const std::uint32_t* table = spec.convert->Table().data();
  const std::uint32_t mask = dest.RawMask();
  ForEachRowPart(spec, source, dest, r, [&](std::uint8_t* to, const std::uint8_t* from, int count) {
    switch (spec.rop) {
      case 0xCC: TableRow<Bytes, 0xCC>(to, from, count, table, mask); break;
      case 0x88: TableRow<Bytes, 0x88>(to, from, count, table, mask); break;
      case 0xEE: TableRow<Bytes, 0xEE>(to, from, count, table, mask); break;
      default: TableRow<Bytes, 0x66>(to, from, count, table, mask); break;
    }
  });
}

void TableRows(const BlitSpec& spec, const Surface& source, Surface& dest, const RECT& r) {
  switch (dest.bitsPerPixel) {
    case 8: TableRowsOf<1>(spec, source, dest, r); break;
    case 16: TableRowsOf<2>(spec, source, dest, r); break;
    case 24: TableRowsOf<3>(spec, source, dest, r); break;
    default: TableRowsOf<4>(spec, source, dest, r); break;
  }
}

// Copies the rows of a surface that a blit within it reads into rows, and
// makes fromRows the blit reading them there instead; false when the source
// area lies on no row of the surface.
bool SnapshotSourceRows(const BlitSpec& spec, Surface& rows, BlitSpec& fromRows) {
  const Surface& surface = *spec.source;
  // Every row the source area maps to lies in it; those off the surface
  // stay off the copy.
  const long long end = static_cast<long long>(spec.sourceY.start) + spec.sourceY.count;
  const int first = std::clamp(spec.sourceY.start, 0, surface.height);
  const int last =
      static_cast<int>(std::clamp(end, static_cast<long long>(first), static_cast<long long>(surface.height)));
  if (first == last) return false;
  rows = ViewOf(surface);
  rows.height = last - first;
  rows.bottomUp = false;
  rows.storage.resize(static_cast<std::size_t>(rows.stride) * rows.height);
  rows.bits = rows.storage.data();
  for (int y = first; y < last; ++y) {
    std::memcpy(rows.Row(y - first), surface.Row(y), static_cast<std::size_t>(rows.stride));
  }
  fromRows = spec;
  fromRows.source = &rows;
  fromRows.sourceY.start -= first;
  return true;
}

}  // namespace

void RunBlit(const BlitSpec& spec) {
  if (spec.destX.count <= 0 || spec.destY.count <= 0) return;
  const std::uint8_t rop = spec.rop;
  const bool usesSource = RopUsesSource(rop) && spec.source != nullptr;
  const bool usesPattern = RopUsesPattern(rop);
  if (usesPattern && (spec.pattern == nullptr || spec.pattern->none)) return;
  if (RopUsesSource(rop) && (spec.source == nullptr || spec.sourceX.count <= 0 || spec.sourceY.count <= 0)) return;

  Surface& dest = *spec.destSurface;
  const RECT area{spec.destX.start, spec.destY.start, spec.destX.start + spec.destX.count,
                  spec.destY.start + spec.destY.count};
  if (usesSource && spec.source == &dest) {
    // A plain copy within one surface inside one clip rectangle (a scroll)
    // moves its rows in place, in an order that reads each before writing
    // over it.
    if (IsPlainCopy(spec, dest, dest)) {
      const std::vector<RECT> clips = ClipRects(*spec.dest, dest);
      if (clips.size() <= 1) {
        for (const RECT& clip : clips) CopyRows(spec, dest, dest, IntersectRects(clip, area));
        return;
      }
    }
    // Any other reads a copy of the source rows, so overlapping areas move
    // intact whichever way they overlap.
    Surface rows;
    BlitSpec fromRows;
    if (SnapshotSourceRows(spec, rows, fromRows)) RunBlit(fromRows);
    return;
  }
  const Surface* source = spec.source;

  // Unscaled copies move or convert whole rows and need no pixel map.
  if (usesSource && IsPlainCopy(spec, *source, dest)) {
    for (const RECT& clip : ClipRects(*spec.dest, dest)) CopyRows(spec, *source, dest, IntersectRects(clip, area));
    return;
  }
  if (usesSource && IsMaskConversion(spec, *source, dest)) {
    for (const RECT& clip : ClipRects(*spec.dest, dest)) ConvertRows(spec, *source, dest, IntersectRects(clip, area));
    return;
  }
  if (usesSource && IsTableBlit(spec, *source, dest)) {
    for (const RECT& clip : ClipRects(*spec.dest, dest)) TableRows(spec, *source, dest, IntersectRects(clip, area));
    return;
  }

  AxisMap xs, ys;
  bool merge = false;
  if (usesSource) {
    // Offsets of the destination area that fall on the surface.
    const auto visible = [](const Span& span, int size, int* lo, int* hi) {
      *lo = std::clamp(-span.start, 0, span.count);
      *hi = std::clamp(size - span.start, *lo, span.count);
    };
    int xLo, xHi, yLo, yHi;
    visible(spec.destX, dest.width, &xLo, &xHi);
    visible(spec.destY, dest.height, &yLo, &yHi);
    if (xLo >= xHi || yLo >= yHi) return;
    const bool shrinking = spec.sourceX.count > spec.destX.count || spec.sourceY.count > spec.destY.count;
    merge = shrinking && spec.stretchMode != COLORONCOLOR;
    // A source axis walked backwards (a negative extent on the source's
    // side only) merges all its pixels into one.
    const auto leavesLastOut = [&](const Span& sourceAxis) {
      return spec.onePixelLeavesLastOut && !sourceAxis.reversed &&
             (spec.stretchMode == BLACKONWHITE || spec.stretchMode == WHITEONBLACK);
    };
    xs = MapAxis(spec.destX, SourceAxis{spec.sourceX, source->width, merge, leavesLastOut(spec.sourceX)}, xLo, xHi);
    ys = MapAxis(spec.destY, SourceAxis{spec.sourceY, source->height, merge, leavesLastOut(spec.sourceY)}, yLo, yHi);
  }
  const PixelConverter* convert = spec.convert;
  // The destination pixel value a destination offset takes from the
  // source; none when every source pixel under it is off the source.
  const auto sample = [&](int i, int j) -> std::optional<std::uint32_t> {
    const auto at = static_cast<std::size_t>(i - xs.lo);
    const auto row = static_cast<std::size_t>(j - ys.lo);
    if (!merge) {
      const int sx = xs.pick[at], sy = ys.pick[row];
      if (!source->Contains(sx, sy)) return std::nullopt;
      return (*convert)(source->Get(sx, sy));
    }
    const int yStart = std::max(ys.first[row], 0), yEnd = std::min(ys.last[row], source->height);
    const int xStart = std::max(xs.first[at], 0), xEnd = std::min(xs.last[at], source->width);
    if (yStart >= yEnd || xStart >= xEnd) return std::nullopt;
    if (spec.stretchMode == HALFTONE) {
      // The average colour of the merged pixels, as the destination shows
      // them. (Windows may also dither it, and smooths enlargements; this
      // layer averages shrinks only and repeats pixels when enlarging.)
      long long red = 0, green = 0, blue = 0;
      for (int sy = yStart; sy < yEnd; ++sy) {
        for (int sx = xStart; sx < xEnd; ++sx) {
          const COLORREF c = dest.RawToRgb((*convert)(source->Get(sx, sy)));
          red += GetRValue(c);
          green += GetGValue(c);
          blue += GetBValue(c);
        }
      }
      const long long count = static_cast<long long>(yEnd - yStart) * (xEnd - xStart);
      const auto mean = [count](long long sum) { return static_cast<BYTE>((2 * sum + count) / (2 * count)); };
      return ImageColourToRaw(*spec.dest, dest, RGB(mean(red), mean(green), mean(blue)));
    }
    // BLACKONWHITE keeps black (AND), WHITEONBLACK keeps white (OR).
    const bool keepBlack = spec.stretchMode != WHITEONBLACK;
    std::uint32_t merged = keepBlack ? source->RawMask() : 0;
    for (int sy = yStart; sy < yEnd; ++sy) {
      for (int sx = xStart; sx < xEnd; ++sx) {
        const std::uint32_t v = source->Get(sx, sy);
        merged = keepBlack ? (merged & v) : (merged | v);
      }
    }
    return (*convert)(merged);
  };

  const std::uint32_t mask = dest.RawMask();
  for (const RECT& clip : ClipRects(*spec.dest, dest)) {
    const RECT r = IntersectRects(clip, area);
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        std::uint32_t p = 0, s = 0;
        if (usesPattern) {
          const int index = spec.pattern->IndexAt(x, y);
          if (spec.pattern->transparent[index]) continue;
          p = spec.pattern->raw[index];
        }
        if (usesSource) {
          const auto value = sample(x - spec.destX.start, y - spec.destY.start);
          if (!value) continue;
          s = *value;
        }
        const std::uint32_t d = RopUsesDest(rop) ? dest.Get(x, y) : 0;
        dest.Put(x, y, ApplyRop3(rop, p, s, d) & mask);
      }
    }
  }
}

void FillDeviceRect(DcObject& dc, Surface& surface, const RECT& rect, const Pattern& pattern, std::uint8_t rop) {
  BlitSpec spec;
  spec.dest = &dc;
  spec.destSurface = &surface;
  spec.destX = Span{rect.left, std::max<LONG>(rect.right - rect.left, 0), false};
  spec.destY = Span{rect.top, std::max<LONG>(rect.bottom - rect.top, 0), false};
  spec.rop = rop;
  spec.pattern = &pattern;
  RunBlit(spec);
}

}  // namespace platform::gdi
