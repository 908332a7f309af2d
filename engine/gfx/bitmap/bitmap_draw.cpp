// gfxDrawBitmap and gfxDrawBitmapData: a drawable bitmap decoded to plain
// pixels, then drawn row by row into the current port. Pixels that
// run-length rows leave untouched (and 8-bit index 0 in transparent
// drawing) are left out of the rows, so the destination shows through; all
// drawing goes through the device context and so through the port's clip.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/gfx_state.h"
#include "gfx/port/port_record.h"
#include "gfx/surface/surface_port.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {


// Decoded pixels as rows the device takes: 8-bit indexes (palette indexes,
// or the bitmap's own colours) or 24-bit blue, green, red.
struct DeviceRows {
  std::vector<std::uint8_t> info;  // BITMAPINFO of one row, with its colour table
  UINT usage = DIB_RGB_COLORS;
  std::size_t bytesPerPixel = 1;
  std::size_t stride = 0;  // rows padded to 4 bytes, as a DIB's
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> drawn;  // per pixel: 1 = drawn
};

std::uint8_t IndexAt(const BitmapPixels& pixels, std::size_t x, std::size_t y) {
  const std::uint8_t* row = pixels.pixels.data() + y * pixels.stride;
  switch (pixels.bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
    default: return row[x];
  }
}

void WriteInfo(DeviceRows& out, const BitmapPixels& pixels, WORD bitCount, std::size_t entries, std::size_t entrySize) {
  out.info.assign(sizeof(BITMAPINFOHEADER) + entries * entrySize, 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = pixels.width;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  header.biClrUsed = static_cast<DWORD>(entries);
  std::memcpy(out.info.data(), &header, sizeof(header));
}

// The palette index of a port colour; 0 when it has none.
WORD PaletteIndexOf(const PortRecord& port, GfxColor color) {
  if (color.IsNone()) return 0;
  const std::uint16_t index =
      color.IsIndex() ? gfxColorToIndex(HandleOf(port.palette), color) : gfxNearestIndex(HandleOf(port.palette), color);
  return index == kGfxFailed ? 0 : index;
}

// Palette indexes of a bitmap without colours: 1-bit pixels are the port's
// back colour (palette entry 0 when drawn transparently) and fore colour,
// 4-bit values 8-15 the palette's top eight entries.
WORD PaletteIndexFor(const PortRecord& port, const BitmapPixels& pixels, bool transparent, WORD value) {
  if (pixels.bitsPerPixel == 1 && value < 2) {
    if (value == 1) return PaletteIndexOf(port, port.foreColor);
    return transparent ? 0 : PaletteIndexOf(port, port.backColor);
  }
  if (pixels.bitsPerPixel == 4 && value >= 8 && value < 16) return static_cast<WORD>(240 + value);
  return value;
}

void MakeIndexedRows(DeviceRows& out, const PortRecord& port, const BitmapPixels& pixels, bool transparent) {
  out.stride = (std::size_t{pixels.width} + 3) & ~std::size_t{3};
  out.rows.resize(out.stride * pixels.height);
  for (std::size_t y = 0; y < pixels.height; ++y) {
    if (pixels.bitsPerPixel == 8) {
      std::memcpy(&out.rows[y * out.stride], &pixels.pixels[y * pixels.stride], pixels.width);
      continue;
    }
    for (std::size_t x = 0; x < pixels.width; ++x) out.rows[y * out.stride + x] = IndexAt(pixels, x, y);
  }
  std::uint8_t* table = nullptr;
  if (pixels.hasColorTable) {
    WriteInfo(out, pixels, 8, 256, sizeof(RGBQUAD));
    table = out.info.data() + sizeof(BITMAPINFOHEADER);
    const bool cvPalette = CvPaletteInEffect();
    for (std::size_t i = 0; i < pixels.colors.size() && i < 256; ++i) {
      RGBQUAD quad{pixels.colors[i].blue, pixels.colors[i].green, pixels.colors[i].red, 0};
      if (cvPalette) ApplyCvPalette(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
      std::memcpy(table + i * sizeof(RGBQUAD), &quad, sizeof(quad));
    }
    out.usage = DIB_RGB_COLORS;
    return;
  }
  WriteInfo(out, pixels, 8, 256, sizeof(WORD));
  table = out.info.data() + sizeof(BITMAPINFOHEADER);
  for (WORD i = 0; i < 256; ++i) {
    const WORD index = PaletteIndexFor(port, pixels, transparent, i);
    std::memcpy(table + i * sizeof(WORD), &index, sizeof(index));
  }
  out.usage = DIB_PAL_COLORS;
}

void MakeRgbRows(DeviceRows& out, const BitmapPixels& pixels) {
  out.bytesPerPixel = 3;
  out.stride = (std::size_t{pixels.width} * 3 + 3) & ~std::size_t{3};
  out.rows.resize(out.stride * pixels.height);
  const auto expand = [](unsigned five) { return static_cast<std::uint8_t>((five & 0x1F) << 3); };
  for (std::size_t y = 0; y < pixels.height; ++y) {
    std::uint8_t* to = &out.rows[y * out.stride];
    const std::uint8_t* from = &pixels.pixels[y * pixels.stride];
    if (pixels.bitsPerPixel == 24) {
      std::memcpy(to, from, pixels.stride);
      continue;
    }
    for (std::size_t x = 0; x < pixels.width; ++x, to += 3, from += 2) {
      const unsigned value = platform::LoadLittleEndianU16(from);
      to[0] = expand(value);
      to[1] = expand(value >> 5);
      to[2] = expand(value >> 10);
    }
  }
  WriteInfo(out, pixels, 24, 0, 0);
  out.usage = DIB_RGB_COLORS;
}

DeviceRows MakeDeviceRows(const PortRecord& port, const BitmapPixels& pixels, bool transparent) {
  DeviceRows out;
  const bool indexed = pixels.bitsPerPixel <= 8;
  if (indexed) {
    MakeIndexedRows(out, port, pixels, transparent);
  } else {
    MakeRgbRows(out, pixels);
  }
  // Sizes held in locals: the stores into the byte rows below could
  // otherwise alias them and be reloaded for every pixel.
  const std::size_t width = pixels.width;
  const std::size_t height = pixels.height;
  out.drawn.assign(width * height, 1);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* drawn = &out.drawn[y * width];
    if (!pixels.coverage.empty()) {
      const std::uint8_t* coverage = &pixels.coverage[y * width];
      for (std::size_t x = 0; x < width; ++x) {
        drawn[x] = coverage[x] == kBitmapPixelWritten || (coverage[x] == kBitmapPixelZeroFill && !transparent);
      }
    } else if (transparent && indexed) {
      const std::uint8_t* row = &out.rows[y * out.stride];
      for (std::size_t x = 0; x < width; ++x) drawn[x] = row[x] != 0;
    }
  }
  return out;
}

// A header for the whole image, top row first.
std::vector<std::uint8_t> WholeImageInfo(const DeviceRows& rows, int height) {
  std::vector<std::uint8_t> info = rows.info;
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biHeight = -height;
  return info;
}

// One call per run of drawn pixels: any raster op, any image.
GfxErr DrawRuns(PortRecord& port, const DeviceRows& rows, int width, int height, int x, int y, DWORD rop) {
  const auto* info = reinterpret_cast<const BITMAPINFO*>(rows.info.data());
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* drawn = &rows.drawn[static_cast<std::size_t>(row) * width];
    const std::uint8_t* bits = &rows.rows[static_cast<std::size_t>(row) * rows.stride];
    for (int from = 0; from < width;) {
      if (!drawn[from]) {
        ++from;
        continue;
      }
      int to = from;
      while (to < width && drawn[to]) ++to;
      if (StretchDIBits(port.dc, x + from, y + row, to - from, 1, from, 0, to - from, 1, bits, info, rows.usage, rop) ==
          0) {
        return kGfxErrGdiFailed;
      }
      from = to;
    }
  }
  return 0;
}

// The value an image's pixels can take to come out black (palette index 0
// on palette devices): an entry of its table that is black, or a value the
// image does not use made so. Nothing when every value is used and none is
// black.
std::optional<std::uint8_t> BlackValue(DeviceRows& rows) {
  std::uint8_t* table = rows.info.data() + sizeof(BITMAPINFOHEADER);
  const auto isBlack = [&](std::size_t value) {
    if (rows.usage == DIB_PAL_COLORS) {
      WORD index;
      std::memcpy(&index, table + value * sizeof(WORD), sizeof(index));
      return index == 0;
    }
    RGBQUAD quad;
    std::memcpy(&quad, table + value * sizeof(RGBQUAD), sizeof(quad));
    return quad.rgbRed == 0 && quad.rgbGreen == 0 && quad.rgbBlue == 0;
  };
  for (std::size_t value = 0; value < 256; ++value) {
    if (isBlack(value)) return static_cast<std::uint8_t>(value);
  }
  std::array<bool, 256> used{};
  for (const std::uint8_t value : rows.rows) used[value] = true;
  for (std::size_t value = 0; value < 256; ++value) {
    if (used[value]) continue;
    if (rows.usage == DIB_PAL_COLORS) {
      const WORD black = 0;
      std::memcpy(table + value * sizeof(WORD), &black, sizeof(black));
    } else {
      const RGBQUAD black{0, 0, 0, 0};
      std::memcpy(table + value * sizeof(RGBQUAD), &black, sizeof(black));
    }
    return static_cast<std::uint8_t>(value);
  }
  return std::nullopt;
}

// A copy that leaves some pixels, in two passes over the whole image: a
// mask clears where the image is drawn and keeps the rest (AND), then the
// image, black where it is not drawn, is merged in (OR).
GfxErr DrawThroughMask(PortRecord& port, DeviceRows& rows, int width, int height, int x, int y) {
  const std::size_t bytesPerPixel = rows.bytesPerPixel;
  std::optional<std::uint8_t> black;
  if (bytesPerPixel == 1) {
    black = BlackValue(rows);
    if (!black) return DrawRuns(port, rows, width, height, x, y, SRCCOPY);
  }
  struct {
    BITMAPINFOHEADER header;
    WORD indices[2];
  } maskInfo{};
  maskInfo.header = *reinterpret_cast<const BITMAPINFOHEADER*>(rows.info.data());
  maskInfo.header.biHeight = -height;
  maskInfo.header.biBitCount = 8;
  maskInfo.header.biClrUsed = 2;
  maskInfo.indices[0] = 255;  // not drawn: white keeps the destination
  maskInfo.indices[1] = 0;    // drawn: black clears it
  const std::size_t maskStride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> mask(maskStride * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> image = rows.rows;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* drawn = &rows.drawn[static_cast<std::size_t>(row) * width];
    std::memcpy(&mask[static_cast<std::size_t>(row) * maskStride], drawn, static_cast<std::size_t>(width));
    std::uint8_t* pixels = &image[static_cast<std::size_t>(row) * rows.stride];
    if (black) {
      // A select rather than a branch: drawn and left pixels alternate
      // unpredictably in an overlay.
      const std::uint8_t value = *black;
      for (int column = 0; column < width; ++column) pixels[column] = drawn[column] ? pixels[column] : value;
      continue;
    }
    for (int column = 0; column < width; ++column) {
      if (!drawn[column]) std::memset(pixels + static_cast<std::size_t>(column) * bytesPerPixel, 0, bytesPerPixel);
    }
  }
  const std::vector<std::uint8_t> info = WholeImageInfo(rows, height);
  if (StretchDIBits(port.dc, x, y, width, height, 0, 0, width, height, mask.data(),
                    reinterpret_cast<const BITMAPINFO*>(&maskInfo), DIB_PAL_COLORS, SRCAND) == 0 ||
      StretchDIBits(port.dc, x, y, width, height, 0, 0, width, height, image.data(),
                    reinterpret_cast<const BITMAPINFO*>(info.data()), rows.usage, SRCPAINT) == 0) {
    return kGfxErrGdiFailed;
  }
  return 0;
}

// Rows whose pixels are all drawn go in one call; copies that leave some
// pixels go through a mask; other raster ops with pixels left are drawn
// run by run.
GfxErr DrawRows(PortRecord& port, DeviceRows& rows, int width, int height, int x, int y, DWORD rop) {
  const bool everyPixel = std::all_of(rows.drawn.begin(), rows.drawn.end(), [](std::uint8_t d) { return d != 0; });
  if (everyPixel) {
    const std::vector<std::uint8_t> info = WholeImageInfo(rows, height);
    return StretchDIBits(port.dc, x, y, width, height, 0, 0, width, height, rows.rows.data(),
                         reinterpret_cast<const BITMAPINFO*>(info.data()), rows.usage, rop) != 0
               ? 0
               : kGfxErrGdiFailed;
  }
  if (rop == SRCCOPY) return DrawThroughMask(port, rows, width, height, x, y);
  return DrawRuns(port, rows, width, height, x, y, rop);
}

GfxErr DrawData(const BitmapHeader& header, const std::uint8_t* data, std::int16_t x, std::int16_t y,
                std::uint16_t mode) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (header.Compression() != kBitmapUncompressed || data == nullptr) return kGfxErrBadBitmap;
  // The caller hands a pointer, not a size: the rows are trusted to be
  // there (gfxDecodeBitmap checked them for records it made drawable).
  const std::optional<std::size_t> length = BitmapDataLength(header, data, SIZE_MAX);
  if (!length || *length == 0) return kGfxErrBadBitmap;
  if (GfxErr error = 0; SurfaceDrawPlainRows(*port, header, data, x, y, mode, &error)) return error;

  std::vector<std::uint8_t> record(kBitmapHeaderSize + *length);
  const auto put16 = [&](std::size_t at, std::uint16_t value) {
    platform::StoreBigEndianU16(record.data() + at, value);
  };
  put16(0, header.width);
  put16(2, header.height);
  put16(4, static_cast<std::uint16_t>(header.rowBytes));
  put16(6, header.flags);
  std::memcpy(record.data() + kBitmapHeaderSize, data, *length);
  BitmapPixels pixels;
  if (const GfxErr err = DecodeBitmap(record, pixels)) return err;
  if (GfxErr error = 0; SurfaceDrawDecodedRows(*port, header, pixels, x, y, mode, &error)) return error;

  const bool transparent = mode == kGfxModeTransparent && pixels.bitsPerPixel <= 8;
  const std::uint16_t rasterMode = mode == kGfxModeTransparent ? kGfxModeCopy : mode;
  DeviceRows rows = MakeDeviceRows(*port, pixels, transparent);
  DrawScope draw(*port);
  if (draw.error() != 0) return draw.error();
  IndexPreservingScope keepIndices(*port, rows.usage == DIB_PAL_COLORS);
  return DrawRows(*port, rows, pixels.width, pixels.height, x, y, CopyRop(rasterMode));
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxDrawBitmapData(std::uint16_t width, std::uint16_t height, std::int16_t rowBytes, std::uint16_t flags,
                         const void* data, std::int16_t x, std::int16_t y, std::uint16_t mode) {
  const BitmapHeader header{width, height, rowBytes, flags};
  return SetError(DrawData(header, static_cast<const std::uint8_t*>(data), x, y, mode));
}

GfxErr gfxDrawBitmap(const void* bitmap, std::int16_t x, std::int16_t y, std::uint16_t mode) {
  if (bitmap == nullptr) return SetError(kGfxErrBadBitmap);
  const auto* bytes = static_cast<const std::uint8_t*>(bitmap);
  const BitmapHeader header{BitmapLoadU16(bytes), BitmapLoadU16(bytes + 2), static_cast<std::int16_t>(BitmapLoadU16(bytes + 4)),
                            BitmapLoadU16(bytes + 6)};
  return gfxDrawBitmapData(header.width, header.height, header.rowBytes, header.flags, bytes + kBitmapHeaderSize, x, y,
                           mode);
}
