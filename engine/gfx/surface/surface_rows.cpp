// Row writers of the surface ports: each row goes into pixel memory once,
// cut to the clip as a block rather than tested pixel by pixel.
#include "gfx/surface/surface_rows.h"

#include <cstring>

#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/region/region_block.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

// A byte value times this fills every byte of a 64-bit word with it.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The part of a block inside the target's clip, and the source offsets of
// its top-left pixel; false when nothing is inside.
struct VisiblePart {
  PixelRect area;
  int skipX, skipY;
};

bool Visible(const RowTarget& target, const SourceBlock& source, VisiblePart* part) {
  const PixelRect block{source.x, source.y, source.x + source.width, source.y + source.height};
  part->area = block.Intersect(target.clip);
  if (part->area.empty()) return false;
  part->skipX = part->area.left - source.x;
  part->skipY = part->area.top - source.y;
  return true;
}

// Calls row(destination, source, row index within the part) for each row.
// Moves the visible rows of the block. Full rows that follow one another
// in the same direction in both surfaces form one block of memory each, so
// they go in one move instead of one per row.
void MoveRows(const RowTarget& target, const SourceBlock& source, const VisiblePart& part, int bytesPerPixel) {
  const std::size_t bytes = static_cast<std::size_t>(part.area.width()) * static_cast<std::size_t>(bytesPerPixel);
  const std::uint8_t* first = source.rows + static_cast<std::ptrdiff_t>(part.skipY) * source.rowDistance +
                              static_cast<std::ptrdiff_t>(part.skipX) * bytesPerPixel;
  const int rows = part.area.height();
  const std::ptrdiff_t rowBytes = target.rowBytes;
  const bool contiguous = rowBytes != 0 && bytes == static_cast<std::size_t>(rowBytes < 0 ? -rowBytes : rowBytes) &&
                          source.rowDistance == -rowBytes;
  if (contiguous) {
    // The lowest address of each block: its first row when rows run
    // upwards in memory (top-down), else its last row.
    const std::ptrdiff_t lastRow = static_cast<std::ptrdiff_t>(rows - 1);
    std::uint8_t* to = rowBytes < 0 ? target.Row(part.area.top) : target.Row(part.area.bottom - 1);
    const std::uint8_t* from = rowBytes < 0 ? first : first + lastRow * source.rowDistance;
    std::memmove(to, from, bytes * static_cast<std::size_t>(rows));
    return;
  }
  for (int y = part.area.top; y < part.area.bottom; ++y, first += source.rowDistance) {
    std::memmove(target.Row(y) + static_cast<std::ptrdiff_t>(part.area.left) * bytesPerPixel, first, bytes);
  }
}

template <typename RowWriter>
void ForEachRow(const RowTarget& target, const SourceBlock& source, const VisiblePart& part, int bytesPerPixel,
                RowWriter row) {
  const std::uint8_t* from = source.rows + static_cast<std::ptrdiff_t>(part.skipY) * source.rowDistance;
  for (int y = part.area.top; y < part.area.bottom; ++y, from += source.rowDistance) {
    row(target.Row(y) + static_cast<std::ptrdiff_t>(part.area.left) * bytesPerPixel, from, y - part.area.top);
  }
}

}  // namespace

PixelRect LogicalToPixels(const PortRecord& port, const Rect& logical) {
  return {logical.left - port.originOffset.x, logical.top - port.originOffset.y, logical.right - port.originOffset.x,
          logical.bottom - port.originOffset.y};
}

GfxErr WriteThroughClip(PortRecord& destination, const PixelRect& block,
                        const std::function<void(const RowTarget&)>& writer) {
  Surface& surface = *destination.surface;
  // What GDI drawing could reach: the surface within the logical rect.
  const PixelRect reach = PixelRect{0, 0, surface.width(), surface.height()}
                              .Intersect(LogicalToPixels(destination, destination.logicalRect))
                              .Intersect(block);
  if (reach.empty()) return 0;
  SurfaceAccess access(surface);
  if (access.error() != 0) return access.error();
  RowTarget target{surface.bits(), surface.lastRowOffset(), surface.rowBytes(), reach};
  if (IsNoClip(destination.clip)) {
    writer(target);
    return 0;
  }
  const RegionHeader* header = ResolveRegion(destination.clip);
  if (header == nullptr) return kRgnErrBadRegion;
  // The writers never touch the region, so its block stays put meanwhile.
  for (const Rect& rect : RegionRects(header)) {
    target.clip = LogicalToPixels(destination, rect).Intersect(reach);
    if (!target.clip.empty()) writer(target);
  }
  return 0;
}

void CopyRows16(const RowTarget& target, const SourceBlock& source) {
  VisiblePart part{};
  if (!Visible(target, source, &part)) return;
  MoveRows(target, source, part, 2);
}

void CopyRows8(const RowTarget& target, const SourceBlock& source, bool transparent) {
  VisiblePart part{};
  if (!Visible(target, source, &part)) return;
  const std::size_t bytes = static_cast<std::size_t>(part.area.width());
  const SourceBlock shifted{source.x, source.y, source.width, source.height, source.rows + part.skipX,
                            source.rowDistance};
  if (!transparent) {
    MoveRows(target, source, part, 1);
    return;
  }
  ForEachRow(target, shifted, part, 1, [bytes](std::uint8_t* to, const std::uint8_t* from, int) {
    std::size_t i = 0;
    // Whole words without a 0 byte go at once; the rest byte by byte.
    for (; i + 4 <= bytes; i += 4) {
      std::uint32_t word;
      std::memcpy(&word, from + i, 4);
      if (((word - 0x01010101u) & ~word & 0x80808080u) == 0) {
        std::memcpy(to + i, &word, 4);
        continue;
      }
      for (std::size_t k = i; k < i + 4; ++k) {
        if (from[k] != 0) to[k] = from[k];
      }
    }
    for (; i < bytes; ++i) {
      if (from[i] != 0) to[i] = from[i];
    }
  });
}

void FillRows8(const RowTarget& target, const PixelRect& rect, std::uint8_t value) {
  const PixelRect area = rect.Intersect(target.clip);
  if (area.empty()) return;
  for (int y = area.top; y < area.bottom; ++y) {
    std::memset(target.Row(y) + area.left, value, static_cast<std::size_t>(area.width()));
  }
}

void ExpandRows1To8(const RowTarget& target, const SourceBlock& source, std::uint8_t value) {
  VisiblePart part{};
  if (!Visible(target, source, &part)) return;
  const int width = part.area.width();
  ForEachRow(target, source, part, 1, [&](std::uint8_t* to, const std::uint8_t* from, int) {
    for (int i = 0; i < width; ++i) {
      const int bit = part.skipX + i;
      if ((from[bit >> 3] & (0x80 >> (bit & 7))) != 0) to[i] = value;
    }
  });
}

void CopyCoveredRows(const RowTarget& target, const SourceBlock& source, int bytesPerPixel,
                     const std::uint8_t* coverage, bool transparent) {
  VisiblePart part{};
  if (!Visible(target, source, &part)) return;
  const int width = part.area.width();
  const auto size = static_cast<std::size_t>(bytesPerPixel);
  ForEachRow(target, source, part, bytesPerPixel, [&](std::uint8_t* to, const std::uint8_t* from, int row) {
    const std::uint8_t* covered =
        coverage + static_cast<std::size_t>(part.skipY + row) * static_cast<std::size_t>(source.width) +
        static_cast<std::size_t>(part.skipX);
    const std::uint8_t* pixels = from + static_cast<std::ptrdiff_t>(part.skipX) * bytesPerPixel;
    const auto drawn = [&](int i) {
      return covered[i] == kBitmapPixelWritten || (covered[i] == kBitmapPixelZeroFill && !transparent);
    };
    // Runs of drawn pixels go as blocks; the runs are found eight coverage
    // bytes at a time while they are all written or all untouched, as most
    // of a picture is.
    for (int i = 0; i < width;) {
      const bool drawnRun = drawn(i);
      const std::uint64_t alike = (drawnRun ? kBitmapPixelWritten : kBitmapPixelUntouched) * kEveryByte;
      int end = i + 1;
      for (std::uint64_t word = 0; end + 8 <= width; end += 8) {
        std::memcpy(&word, covered + end, 8);
        if (word != alike) break;
      }
      while (end < width && drawn(end) == drawnRun) ++end;
      if (drawnRun) {
        std::memcpy(to + static_cast<std::size_t>(i) * size, pixels + static_cast<std::size_t>(i) * size,
                    static_cast<std::size_t>(end - i) * size);
      }
      i = end;
    }
  });
}

}  // namespace vorlak::gfx
