/*
 * Builds packed DIBs from picture parts and converts DIBs between bit counts. PartDIB sizes a part
 * to its destRect and picks one of three builders: a fill part is painted in its colour, indexed
 * depths get a table and copied rows, and direct depths become 24-bit rows. PictureDIB builds
 * every part's DIB, takes the largest bit count, converts shallower ones through ConvertedDIB
 * against the combined table, and places each at its offset from the frame. ViewOf checks each DIB
 * it reads against its block before any pixel is touched. Errors go through Fail into a
 * thread-local code that Run resets before each public conversion and then reports.
 */
#include "imaging/picture_dib.h"

#include <algorithm>
#include <array>
#include <deque>
#include <cstring>
#include <optional>
#include <vector>

#include "core/math/locked_global.h"
#include "imaging/dib_rows.h"
#include "imaging/imaging_services.h"
#include "imaging/part_pixels.h"
#include "imaging/picture_colours.h"
#include "imaging/pixel_rows.h"
#include "imaging/stretch.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

using movielib::core::LockedGlobal;
using movielib::core::OwnedGlobal;

// The only header size this file writes or accepts; a DIB with a longer header is refused by
// ViewOf.
constexpr std::size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
static_assert(kHeaderBytes == 40);
// Largest width or height taken; it keeps sides within the 16-bit fields later handed to Stretch
// and the row copiers.
constexpr int kMostSide = 0x7FFF;

// Rounds a row up to whole 32-bit words: 37 pixels at 8 bits is (296 + 31) / 32 = 10 words, 40
// bytes; 5 pixels at 4 bits is 1 word, 4 bytes.
std::size_t DibRowBytes(int bits, int width) { return (std::size_t(width) * bits + 31) / 32 * 4; }

// Zero and negative sides fail, so a negative (top-down) height is never taken and every DIB here
// stores its bottom row first.
bool SideFits(std::int64_t side) { return side > 0 && side <= kMostSide; }

// A packed DIB's parts, checked against the block that holds it.
struct DibView {
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* colours = nullptr;
  // Entries in the colour table: 0 for 24 bits, else biClrUsed capped at 2 to the bits, or the
  // full 2 to the bits when biClrUsed is 0.
  std::size_t colourCount = 0;
  // The first stored row, which is the bottom row of the image.
  std::uint8_t* rows = nullptr;
  std::size_t rowBytes = 0;
  int width = 0;
  int height = 0;
  int bits = 0;

  // Row y counted from the top of the image.
  std::uint8_t* RowFromTop(int y) const { return rows + std::size_t(height - 1 - y) * rowBytes; }
};

// Gives a view only when the header, the table and every row lie within `size`: an 8-bit 37x11 DIB
// with biClrUsed 0 needs 40 + 1024 + 40 * 11 = 1504 bytes. A header size other than 40, a side
// outside 1..0x7FFF or a bit count other than 1, 4, 8 or 24 gives none.
std::optional<DibView> ViewOf(void* address, std::size_t size) {
  if (address == nullptr || size < kHeaderBytes) return std::nullopt;
  DibView v;
  v.header = static_cast<BITMAPINFOHEADER*>(address);
  const BITMAPINFOHEADER& h = *v.header;
  if (h.biSize != kHeaderBytes || !SideFits(h.biWidth) || !SideFits(h.biHeight)) return std::nullopt;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return std::nullopt;
  v.width = h.biWidth;
  v.height = h.biHeight;
  v.bits = h.biBitCount;
  const std::size_t full = v.bits <= 8 ? std::size_t{1} << v.bits : 0;
  v.colourCount = h.biClrUsed != 0 ? std::min<std::size_t>(h.biClrUsed, full) : full;
  v.rowBytes = DibRowBytes(v.bits, v.width);
  const std::size_t needed = kHeaderBytes + 4 * v.colourCount + v.rowBytes * std::size_t(v.height);
  if (needed > size) return std::nullopt;
  auto* bytes = static_cast<std::uint8_t*>(address);
  v.colours = reinterpret_cast<RGBQUAD*>(bytes + kHeaderBytes);
  v.rows = bytes + kHeaderBytes + 4 * v.colourCount;
  return v;
}

// The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 3 is the low nibble of
// byte 1. A 24-bit pixel comes back as 0x00RRGGBB, blue in the low byte as stored.
std::uint32_t PixelAt(const std::uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
      return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
    case 8:
      return row[x];
    default:  // 24: blue, green, red
      return std::uint32_t{row[3 * x]} | std::uint32_t{row[3 * x + 1]} << 8 | std::uint32_t{row[3 * x + 2]} << 16;
  }
}

// Writes one pixel, keeping the other pixels of its byte.
void SetPixel(std::uint8_t* row, int x, int bits, std::uint32_t value) {
  // Any nonzero value sets a 1-bit pixel; 4-bit values keep their low nibble and 8-bit ones their
  // low byte; 24-bit values are laid out as PixelAt reads them. `x` must lie inside the row.
  switch (bits) {
    case 1: {
      const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
      row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~mask) | (value != 0 ? mask : 0));
      break;
    }
    case 4: {
      const unsigned shift = x % 2 == 0 ? 4 : 0;
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
      break;
    }
    case 8:
      row[x] = static_cast<std::uint8_t>(value);
      break;
    default:
      row[3 * x] = static_cast<std::uint8_t>(value);
      row[3 * x + 1] = static_cast<std::uint8_t>(value >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(value >> 16);
      break;
  }
}

// The header starts zeroed, so compression is BI_RGB and the resolutions are 0; a `colours` of 0
// leaves biClrUsed meaning the full table for the bit count.
void WriteHeader(void* address, int width, int height, int bits, std::uint32_t colours, std::uint32_t imageSize) {
  BITMAPINFOHEADER h{};
  h.biSize = kHeaderBytes;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biSizeImage = imageSize;
  h.biClrUsed = colours;
  std::memcpy(address, &h, sizeof h);
}

// Why the conversion under way failed (conversions run one at a time per
// thread, and each public call starts it afresh).
thread_local std::int32_t failure = 0;

// Only the first code of a conversion is kept, while every code is recorded with the services; the
// null return lets HGLOBAL builders end with `return Fail(...)`.
std::nullptr_t Fail(std::int32_t code) {
  if (failure == 0) failure = code;
  Services().RecordError(static_cast<std::int16_t>(code));
  return nullptr;
}

// On failure the code is kPartNoMemory and the null handle goes on to the lock, whose failure
// check makes the builder return null.
HGLOBAL NewBlock(std::size_t bytes) {
  HGLOBAL block = GlobalAlloc(kPackedDibFlags, bytes);
  if (block == nullptr) Fail(kPartNoMemory);
  return block;
}

// A fill part has no pixel data (dataEnd at or below 0) but a non-empty fill rectangle; PartDIB
// tests this before looking at the description.
bool IsFillPart(const PicturePart& part) { return part.header.dataEnd <= 0 && !part.header.fillRect.Empty(); }

// The decoded image at the DIB's size: as decoded, or stretched into
// `scaled` (rows of the standard lengths of the depth).
const std::uint8_t* AtSize(const DecodedPart& image, int width, int height, std::vector<std::uint8_t>& scaled) {
  // No copy when the decoded size already matches; otherwise `scaled` gets rows of the target
  // width for the decoded depth, plus 4 spare bytes, and Stretch fills all of them at once.
  if (image.width == width && image.height == height) return image.pixels.data();
  scaled.assign(SourceRowBytes(image.depth, width) * std::size_t(height) + 4, 0);
  StretchJob job;
  job.source = image.pixels.data();
  job.sourceStride = static_cast<std::ptrdiff_t>(SourceRowBytes(image.depth, image.width));
  job.sourceWidth = static_cast<std::uint16_t>(image.width);
  job.sourceHeight = static_cast<std::uint16_t>(image.height);
  job.dest = scaled.data();
  job.destStride = static_cast<std::ptrdiff_t>(SourceRowBytes(image.depth, width));
  job.destWidth = static_cast<std::uint16_t>(width);
  job.destHeight = static_cast<std::uint16_t>(height);
  job.firstRow = 0;
  job.rowCount = static_cast<std::uint16_t>(height);
  Stretch(image.depth, job);
  return scaled.data();
}

// A part fails when PartPixels reports an error (that code is kept) or when its buffer is empty or
// shorter than its rows (kPartNotDecodable).
bool Decode(const PicturePart& part, DecodedPart& image) {
  if (const std::int32_t error = PartPixels(part, image); error != 0) {
    Fail(error);
    return false;
  }
  const std::size_t rows = SourceRowBytes(image.depth, image.width) * std::size_t(image.height);
  if (rows != 0 && image.pixels.size() >= rows) return true;
  Fail(kPartNotDecodable);
  return false;
}

// Grey depths 34, 36 and 40 drop 32 to give 2, 4 and 8 bits. A 2-bit image is widened to a 4-bit
// DIB that declares only 4 colours: depth 34 gives bits 2, dibBits 4, a table of 4. The decoded
// depth must match `bits` exactly.
HGLOBAL IndexedDIB(const PicturePart& part, int depth, int width, int height) {
  const int bits = depth > 32 ? depth - 32 : depth;
  const int dibBits = bits == 2 ? 4 : bits;
  const std::size_t colours = std::size_t{1} << bits;
  const std::size_t rowBytes = DibRowBytes(dibBits, width);
  DecodedPart image;
  if (!Decode(part, image)) return nullptr;
  if (image.depth != bits) return Fail(kPartNotDecodable);
  OwnedGlobal block(NewBlock(kHeaderBytes + 4 * colours + rowBytes * std::size_t(height)));
  LockedGlobal locked(block.Get());
  if (!locked) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(locked.Address());
  WriteHeader(bytes, width, height, dibBits, static_cast<std::uint32_t>(colours),
              static_cast<std::uint32_t>(rowBytes * std::size_t(height)));
  auto* table = reinterpret_cast<RGBQUAD*>(bytes + kHeaderBytes);
  // Depth 1 uses a fixed table, index 0 white and index 1 black, and ignores the part's colours.
  if (depth == 1) {
    table[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    table[1] = RGBQUAD{0, 0, 0, 0};
  } else {
    // Only the first 2-to-the-bits entries of the 256 are copied: 16 for depth 4 or 36.
    const std::array<RGBQUAD, 256> all = DIBColours(part);
    std::copy_n(all.begin(), colours, table);
  }
  std::vector<std::uint8_t> scaled;
  const std::uint8_t* source = AtSize(image, width, height, scaled);
  std::uint8_t* rows = bytes + kHeaderBytes + 4 * colours;
  const auto w = static_cast<std::uint16_t>(width);
  const auto h = static_cast<std::uint16_t>(height);
  if (bits == 2) {
    DIBRows2To4(source, rows, w, h);
  } else {
    // DIBRowsCopy is given 32-bit words per row: 37 pixels at 8 bits is 4 per word, so 10 words;
    // at 1 bit, 2 words.
    const int perWord = 32 / bits;
    DIBRowsCopy(source, rows, static_cast<std::uint16_t>((width + perWord - 1) / perWord), h);
  }
  return block.Release();
}

// Every direct depth, 16, 24 or 32, becomes a 24-bit DIB with no colour table.
HGLOBAL DirectDIB(const PicturePart& part, int width, int height) {
  DecodedPart image;
  if (!Decode(part, image)) return nullptr;
  if (image.depth != 16 && image.depth != 24 && image.depth != 32) return Fail(kPartNotDecodable);
  const std::size_t rowBytes = DibRowBytes(24, width);
  // Each row is given (width * 3 + 12) rounded down to 4 bytes, 120 bytes for width 37, while the
  // header's image size counts 112 a row.
  OwnedGlobal block(NewBlock(kHeaderBytes + (std::size_t(width) * 3 + 12) / 4 * 4 * std::size_t(height)));
  LockedGlobal locked(block.Get());
  if (!locked) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(locked.Address());
  WriteHeader(bytes, width, height, 24, 0, static_cast<std::uint32_t>(rowBytes * std::size_t(height)));
  std::vector<std::uint8_t> scaled;
  const std::uint8_t* source = AtSize(image, width, height, scaled);
  std::uint8_t* rows = bytes + kHeaderBytes;
  const auto w = static_cast<std::uint16_t>(width);
  const auto h = static_cast<std::uint16_t>(height);
  if (image.depth == 16) DIBRows16To24(source, rows, w, h);
  else if (image.depth == 24) DIBRows24To24(source, rows, w, h);
  else DIBRows32To24(source, rows, w, h);
  return block.Release();
}

// A fill part has no image: its DIB is its rectangle in its colour.
HGLOBAL FillDIB(const PicturePart& part, int width, int height) {
  const std::size_t rowBytes = DibRowBytes(24, width);
  OwnedGlobal block(NewBlock(kHeaderBytes + rowBytes * std::size_t(height)));
  LockedGlobal locked(block.Get());
  if (!locked) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(locked.Address());
  WriteHeader(bytes, width, height, 24, 0, static_cast<std::uint32_t>(rowBytes * std::size_t(height)));
  // Red is swapped with blue into the pixel order SetPixel writes. Red 0x000000FF becomes
  // 0xFF0000, stored as blue 0, green 0, red 0xFF.
  const std::uint32_t c = part.header.fillColor;  // 0x00BBGGRR
  const std::uint32_t bgr = (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bytes + kHeaderBytes + std::size_t(y) * rowBytes;
    for (int x = 0; x < width; ++x) SetPixel(row, x, 24, bgr);
  }
  return block.Release();
}

// 0 when the block cannot be viewed; PictureDIB compares this against the combined bit count.
int DibBits(HGLOBAL dib) {
  LockedGlobal locked(dib);
  const std::optional<DibView> view = ViewOf(locked.Address(), locked.Size());
  return view ? view->bits : 0;
}

// Squared RGB distance; ties keep the lower index, and an empty span gives 0.
std::uint32_t Nearest(const RGBQUAD& c, std::span<const RGBQUAD> colours) {
  std::uint32_t best = 0;
  int bestDistance = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int r = c.rgbRed - colours[i].rgbRed;
    const int g = c.rgbGreen - colours[i].rgbGreen;
    const int b = c.rgbBlue - colours[i].rgbBlue;
    const int distance = r * r + g * g + b * b;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

// Copies a part's DIB (of the combined bit count) into the combined one
// with its top-left corner at (left, top); what falls outside is dropped.
void Place(const DibView& part, const DibView& into, int left, int top) {
  // Called only with both views at the same bit count. Rows are counted from the top, so a
  // negative `top` or `left` crops the part's top or left edge.
  for (int y = 0; y < part.height; ++y) {
    const int ty = top + y;
    if (ty < 0 || ty >= into.height) continue;
    const std::uint8_t* from = part.RowFromTop(y);
    std::uint8_t* to = into.RowFromTop(ty);
    for (int x = 0; x < part.width; ++x) {
      const int tx = left + x;
      if (tx < 0 || tx >= into.width) continue;
      SetPixel(to, tx, into.bits, PixelAt(from, x, part.bits));
    }
  }
}

// The depth is the decoded one when DecodedPartDepth knows it, else the big-endian depth stored in
// the description. A description shorter than its basic bytes fails with kPartNoSession, but fill
// parts are painted before that test and need none.
HGLOBAL PartDIB(const PicturePart& part) {
  const PictureHeader& h = part.header;
  if (!SideFits(h.destRect.Width()) || !SideFits(h.destRect.Height())) return Fail(kPartNotDecodable);
  const int width = static_cast<int>(h.destRect.Width());
  const int height = static_cast<int>(h.destRect.Height());
  if (IsFillPart(part)) return FillDIB(part, width, height);
  if (part.description.size() < description::kBasicBytes) return Fail(kPartNoSession);
  const int stored = platform::LoadBigEndianU16(part.description.data() + description::kDepth);
  switch (const int depth = DecodedPartDepth(part).value_or(stored)) {
    case 1: case 2: case 4: case 8: case 34: case 36: case 40:
      return IndexedDIB(part, depth, width, height);
    case 16: case 24: case 32:
      return DirectDIB(part, width, height);
    default:
      return Fail(kPartNotDecodable);
  }
}

// Only 1 to 4 or 8, any indexed count to 24, and 4 to 8 with a non-empty `colours` are done. The
// new header is the source's with bit count, colour count and image size replaced.
HGLOBAL ConvertedDIB(HGLOBAL dib, int bits, std::span<const RGBQUAD> colours) {
  LockedGlobal source(dib);
  const std::optional<DibView> from = ViewOf(source.Address(), source.Size());
  if (!from) return Fail(kPartNotDecodable);
  const bool supported = (from->bits == 1 && (bits == 4 || bits == 8)) || (from->bits <= 8 && bits == 24) ||
                         (from->bits == 4 && bits == 8 && !colours.empty());
  if (!supported) return Fail(kPartNotDecodable);
  const std::size_t colourCount = bits <= 8 ? std::size_t{1} << bits : 0;
  const std::size_t rowBytes = DibRowBytes(bits, from->width);
  OwnedGlobal block(NewBlock(kHeaderBytes + 4 * colourCount + rowBytes * std::size_t(from->height)));
  LockedGlobal locked(block.Get());
  if (!locked) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(locked.Address());
  BITMAPINFOHEADER header = *from->header;
  header.biBitCount = static_cast<WORD>(bits);
  header.biClrUsed = static_cast<DWORD>(colourCount);
  header.biSizeImage = static_cast<DWORD>(rowBytes * std::size_t(from->height));
  std::memcpy(bytes, &header, sizeof header);
  // At most the new table's entries are copied; with fewer or none, the rest of the table is left
  // as the block was allocated.
  std::copy_n(colours.begin(), std::min(colours.size(), colourCount), reinterpret_cast<RGBQUAD*>(bytes + kHeaderBytes));
  // A second view over the new block supplies its table and row pointers; it fails only if the
  // block is smaller than asked.
  const std::optional<DibView> to = ViewOf(bytes, locked.Size());
  if (!to) return nullptr;
  // Each source value's new value, looked up once.
  std::vector<std::uint32_t> map(std::size_t{1} << from->bits, 0);
  for (std::size_t v = 0; v < map.size(); ++v) {
    // Indexes beyond the source's table count as black.
    const RGBQUAD c = v < from->colourCount ? from->colours[v] : RGBQUAD{};
    if (bits == 24) map[v] = std::uint32_t{c.rgbBlue} | std::uint32_t{c.rgbGreen} << 8 | std::uint32_t{c.rgbRed} << 16;
    else if (from->bits == 1) map[v] = v != 0 ? static_cast<std::uint32_t>(colourCount - 1) : 0;
    else map[v] = Nearest(c, colours.first(std::min(colours.size(), colourCount)));
  }
  for (int y = 0; y < from->height; ++y) {
    const std::uint8_t* in = from->RowFromTop(y);
    std::uint8_t* out = to->RowFromTop(y);
    for (int x = 0; x < from->width; ++x) SetPixel(out, x, bits, map[PixelAt(in, x, from->bits)]);
  }
  return block.Release();
}

// The frame is the first part's; each part's destRect is placed relative to its top-left corner.
HGLOBAL PictureDIB(std::span<const PicturePart> parts) {
  if (parts.empty()) return Fail(kPartNotDecodable);
  if (parts.size() == 1) return PartDIB(parts.front());
  const PictureRect& frame = parts.front().header.frame;
  if (!SideFits(frame.Width()) || !SideFits(frame.Height())) return Fail(kPartNotDecodable);
  const int width = static_cast<int>(frame.Width());
  const int height = static_cast<int>(frame.Height());

  // A deque keeps each DIB made so far owned in place while more are added; the first part that
  // fails ends the whole call.
  std::deque<OwnedGlobal> made;
  int bits = 0;
  for (const PicturePart& part : parts) {
    made.emplace_back(PartDIB(part));
    if (made.back().Get() == nullptr) return nullptr;
    bits = std::max(bits, DibBits(made.back().Get()));
  }
  const std::size_t colourCount = bits <= 8 ? std::size_t{1} << bits : 0;
  const std::size_t rowBytes = DibRowBytes(bits, width);
  OwnedGlobal block(NewBlock(kHeaderBytes + 4 * colourCount + rowBytes * std::size_t(height)));
  LockedGlobal locked(block.Get());
  if (!locked) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(locked.Address());
  // biClrUsed and the image size are left 0, so the combined DIB declares a full table for its bit
  // count.
  WriteHeader(bytes, width, height, bits, 0, 0);
  auto* table = reinterpret_cast<RGBQUAD*>(bytes + kHeaderBytes);
  // The table is the first part DIB already at the combined bit count; parts converted later take
  // it as their target colours.
  for (const OwnedGlobal& dib : made) {
    LockedGlobal part(dib.Get());
    const std::optional<DibView> view = ViewOf(part.Address(), part.Size());
    if (view && view->bits == bits) {
      std::copy_n(view->colours, std::min(view->colourCount, colourCount), table);
      break;
    }
  }
  // A 24-bit picture starts white, so gaps between parts stay white; indexed ones keep the block's
  // initial bytes.
  if (bits == 24) std::memset(bytes + kHeaderBytes, 0xFF, rowBytes * std::size_t(height));
  const std::optional<DibView> into = ViewOf(bytes, locked.Size());
  if (!into) return nullptr;
  const std::span<const RGBQUAD> colours(table, colourCount);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A conversion that fails leaves `converted` null, so the unconverted DIB is used and the bit
    // count check below fails the call.
    OwnedGlobal converted(DibBits(made[i].Get()) != bits ? ConvertedDIB(made[i].Get(), bits, colours) : nullptr);
    HGLOBAL dib = converted.Get() != nullptr ? converted.Get() : made[i].Get();
    LockedGlobal part(dib);
    const std::optional<DibView> view = ViewOf(part.Address(), part.Size());
    if (!view || view->bits != bits) return Fail(kPartNotDecodable);
    const PictureRect& dest = parts[i].header.destRect;
    // A part whose destRect.left is 30 in a frame whose left is 10 lands at x 20.
    Place(*view, *into, static_cast<int>(dest.left - frame.left), static_cast<int>(dest.top - frame.top));
  }
  return block.Release();
}


// Starts the thread's code at 0; a null result with no code recorded reports kPartNotDecodable,
// and a non-null one reports 0.
template <typename Conversion>
HGLOBAL Run(std::int32_t* error, Conversion conversion) {
  failure = 0;
  HGLOBAL made = conversion();
  if (made == nullptr && failure == 0) failure = kPartNotDecodable;
  if (error != nullptr) *error = made != nullptr ? 0 : failure;
  return made;
}

}  // namespace

HGLOBAL MakePartDIB(const PicturePart& part, std::int32_t* error) {
  return Run(error, [&] { return PartDIB(part); });
}

HGLOBAL MakePictureDIB(std::span<const PicturePart> parts, std::int32_t* error) {
  return Run(error, [&] { return PictureDIB(parts); });
}

HGLOBAL ConvertDIBDepth(HGLOBAL dib, int bits, std::span<const RGBQUAD> colours, std::int32_t* error) {
  return Run(error, [&] { return ConvertedDIB(dib, bits, colours); });
}

}  // namespace movielib::imaging
