// Bitmaps drawn straight into the pixels of 8- and 16-bit surface ports:
// plain rows from the caller's data, run-length rows from the decoder's
// output, each through the port's clip.
#include <cstdlib>

#include "gfx/surface/surface_port.h"
#include "gfx/surface/surface_rows.h"

namespace vorlak::gfx {
namespace {

bool Transparent(std::uint16_t mode) { return mode == kGfxModeTransparent; }

// What every direct bitmap path needs: an unscaled 8- or 16-bit surface
// port and a copy or transparent mode.
bool DirectPort(const PortRecord& port, std::uint16_t mode) {
  return (port.type == PortType::kSurface8 || port.type == PortType::kSurface16) && !port.scaled &&
         (mode == kGfxModeCopy || mode == kGfxModeTransparent);
}

bool Refuse(const PortRecord& port, GfxErr* error) {
  if (port.lockCount != 0) return false;
  *error = kGfxErrPortNotLocked;
  return true;
}

// The palette index of the port's fore colour (0 when it has none).
std::uint8_t ForeIndex(const PortRecord& port) {
  const GfxColor color = port.foreColor;
  if (color.IsNone()) return 0;
  const std::uint16_t index =
      color.IsIndex() ? gfxColorToIndex(HandleOf(port.palette), color) : gfxNearestIndex(HandleOf(port.palette), color);
  return index == kGfxFailed ? 0 : static_cast<std::uint8_t>(index);
}

GfxErr WriteBlock(PortRecord& port, const SourceBlock& block,
                  const std::function<void(const RowTarget&, const SourceBlock&)>& writer) {
  const PixelRect area{block.x, block.y, block.x + block.width, block.y + block.height};
  return WriteThroughClip(port, area, [&](const RowTarget& rows) { writer(rows, block); });
}

}  // namespace

bool SurfaceDrawPlainRows(PortRecord& port, const BitmapHeader& header, const std::uint8_t* data, std::int16_t x,
                          std::int16_t y, std::uint16_t mode, GfxErr* error) {
  if (!DirectPort(port, mode) || header.RowCoding() != kBitmapRowsPlain || header.width == 0 || header.height == 0) {
    return false;  // the decoder judges what is not plainly drawable
  }
  // A colour table, whatever it means to the pixels, is the decoder's to
  // judge before any row is trusted.
  if ((header.flags & kBitmapHasColorTable) != 0) return false;
  const std::uint16_t format = header.Format();
  std::function<void(const RowTarget&, const SourceBlock&)> writer;
  if (port.type == PortType::kSurface16) {
    // 16-bit pixels in processor order copy as they are.
    if (format != kBitmapFormat16 || (header.flags & kBitmapProcessorOrder16) == 0) return false;
    writer = [](const RowTarget& rows, const SourceBlock& block) { CopyRows16(rows, block); };
  } else if (format == kBitmapFormat8) {
    writer = [mode](const RowTarget& rows, const SourceBlock& block) { CopyRows8(rows, block, Transparent(mode)); };
  } else if (format == kBitmapFormat1 && Transparent(mode)) {
    const std::uint8_t value = ForeIndex(port);
    writer = [value](const RowTarget& rows, const SourceBlock& block) { ExpandRows1To8(rows, block, value); };
  } else {
    return false;
  }
  const std::size_t distance = static_cast<std::size_t>(std::abs(static_cast<int>(header.rowBytes)));
  // Rows shorter than their pixels: the decoder refuses them.
  if (distance < BitmapPackedRowBytes(header.width, BitmapBitsPerPixel(format))) return false;
  if (Refuse(port, error)) return true;
  const PixelRect at = LogicalToPixels(port, {x, y, x, y});
  *error = WriteBlock(port, {at.left, at.top, header.width, header.height, data, static_cast<std::ptrdiff_t>(distance)},
                      writer);
  return true;
}

bool SurfaceDrawDecodedRows(PortRecord& port, const BitmapHeader& header, const BitmapPixels& pixels, std::int16_t x,
                            std::int16_t y, std::uint16_t mode, GfxErr* error) {
  if (!DirectPort(port, mode) || pixels.hasColorTable) return false;
  const bool rle8 = header.RowCoding() == kBitmapRowsRle8 && header.rowBytes >= 0;
  const bool deep = pixels.bitsPerPixel == 16;
  if (port.type == PortType::kSurface16 ? !deep : !(rle8 && pixels.bitsPerPixel == 8)) return false;
  if (Refuse(port, error)) return true;
  const int bytesPerPixel = deep ? 2 : 1;
  const bool transparent = !deep && Transparent(mode);
  const PixelRect at = LogicalToPixels(port, {x, y, x, y});
  const SourceBlock block{at.left, at.top, pixels.width, pixels.height, pixels.pixels.data(),
                          static_cast<std::ptrdiff_t>(pixels.stride)};
  *error = WriteBlock(port, block, [&](const RowTarget& rows, const SourceBlock& source) {
    if (!pixels.coverage.empty()) {
      CopyCoveredRows(rows, source, bytesPerPixel, pixels.coverage.data(), transparent);
    } else if (deep) {
      CopyRows16(rows, source);
    } else {
      CopyRows8(rows, source, transparent);
    }
  });
  return true;
}

}  // namespace vorlak::gfx
