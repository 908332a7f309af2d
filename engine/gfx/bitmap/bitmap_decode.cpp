#include "gfx/bitmap/bitmap_decode.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "common/big_endian.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/bitmap/bitmap_lz.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {

using Bytes = std::span<const std::uint8_t>;

// One row of the output grid. Runs are written whole: their bounds are
// checked once per run, not per pixel, and pixels past the width are
// dropped (run-length rows may overshoot it). A row starts out counted as
// written; what runs leave untouched is then marked (and zeroed), which is
// rarer than runs.
class RowSink {
 public:
  RowSink(BitmapPixels& out, std::size_t y, std::size_t bytesPerPixel)
      : pixels_(out.pixels.data() + y * out.stride),
        coverage_(out.coverage.data() + y * out.width),
        width_(out.width),
        bytesPerPixel_(bytesPerPixel) {
    std::memset(coverage_, kBitmapPixelWritten, width_);
  }

  // How many of `length` pixels from x lie inside the row.
  std::size_t Inside(std::size_t x, std::size_t length) const { return x >= width_ ? 0 : std::min(length, width_ - x); }
  std::uint8_t* At(std::size_t x) const { return pixels_ + x * bytesPerPixel_; }
  // Bytes from pixel x (inside the row) to the row's end.
  std::size_t Room(std::size_t x) const { return (width_ - x) * bytesPerPixel_; }
  void Leave(std::size_t x, std::size_t length) const {
    const std::size_t count = Inside(x, length);
    if (count == 0) return;
    std::memset(At(x), 0, count * bytesPerPixel_);
    std::memset(coverage_ + x, kBitmapPixelUntouched, count);
  }
  void MarkZeroFill(std::size_t x, std::size_t count) const { std::memset(coverage_ + x, kBitmapPixelZeroFill, count); }

 private:
  std::uint8_t* pixels_;
  std::uint8_t* coverage_;
  std::size_t width_;
  std::size_t bytesPerPixel_;
};

// Each 16-bit half of a 64-bit word with its bytes swapped.
inline std::uint64_t SwapHalves(std::uint64_t v) {
  return ((v >> 8) & 0x00FF00FF00FF00FFull) | ((v << 8) & 0xFF00FF00FF00FF00ull);
}

// Runs are short (a handful of pixels in a noisy picture), so they are
// moved in whole 16-byte blocks where the row and the data have room for
// them: a block that reaches past the run writes pixels a later run or skip
// writes again, and reads bytes of the runs that follow.
constexpr std::size_t kBlock = 16;
std::size_t Blocked(std::size_t bytes) { return (bytes + kBlock - 1) & ~(kBlock - 1); }

// Whole blocks of 16-bit pixels, the source advancing `step` bytes a block
// (0 repeats one block).
void CopyBlocks16(std::uint8_t* to, const std::uint8_t* from, std::size_t step, std::size_t bytes,
                  bool processorOrder) {
  for (std::size_t i = 0; i < bytes; i += kBlock, from += step) {
    std::uint64_t low, high;
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + 8, 8);
    if (!processorOrder) {
      low = SwapHalves(low);
      high = SwapHalves(high);
    }
    std::memcpy(to + i, &low, 8);
    std::memcpy(to + i + 8, &high, 8);
  }
}

// 16-bit pixels from the data into the grid (low byte first): big-endian
// words are swapped, processor-order ones copied. `room` bytes may be
// written at `to`, `available` read at `from`.
void Put16(std::uint8_t* to, const std::uint8_t* from, std::size_t count, bool processorOrder, std::size_t room,
           std::size_t available) {
  const std::size_t bytes = count * 2;
  if (Blocked(bytes) <= room && Blocked(bytes) <= available) {
    CopyBlocks16(to, from, kBlock, bytes, processorOrder);
    return;
  }
  if (processorOrder) {
    std::memcpy(to, from, bytes);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t word;
    std::memcpy(&word, from + 2 * i, 2);
    word = static_cast<std::uint16_t>(word >> 8 | word << 8);
    std::memcpy(to + 2 * i, &word, 2);
  }
}

void Fill16(std::uint8_t* to, const std::uint8_t* value, std::size_t count, bool processorOrder) {
  std::uint16_t word;
  std::memcpy(&word, value, 2);
  if (!processorOrder) word = static_cast<std::uint16_t>(word >> 8 | word << 8);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(to + 2 * i, &word, 2);
}

GfxErr ExpandLz(Bytes record, const BitmapHeader& header, std::vector<std::uint8_t>& body) {
  BigEndianReader in(record);
  in.Seek(8);
  const std::uint32_t size = in.U32();
  in.Skip(4);
  const std::uint16_t dictionary = in.U16();
  if (in.Failed()) return kGfxErrBadBitmap;
  if (!std::has_single_bit(dictionary)) return kGfxErrBadBitmap;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(dictionary));
  if (bits < kBitmapLzMinBits || bits > kBitmapLzMaxBits) return kGfxErrBadBitmap;
  if (size > kBitmapMaxDecodedBytes) return kGfxErrNoMemory;
  const std::size_t start = header.Compression() == kBitmapLz ? kBitmapLzStreamOffset : kBitmapLzLongStreamOffset;
  if (record.size() < start) return kGfxErrBadBitmap;
  body.assign(size, 0);
  return BitmapLzExpand(record.subspan(start), bits, body) ? 0 : kGfxErrBadBitmap;
}

// Converts the colour table at the start of the pixel data and drops it
// from the data.
GfxErr ReadColorTable(Bytes& data, BitmapPixels& out) {
  BigEndianReader in(data);
  const std::uint16_t length = in.U16();
  in.Skip(1);
  const unsigned entryBits = in.U8();
  const std::size_t count = std::size_t{in.U8()} + 1;
  if (in.Failed() || length > data.size()) return kGfxErrBadBitmap;
  if (entryBits != 16 && entryBits != 24) return kGfxErrBadBitmap;
  if (length < kBitmapColorTableHeaderSize + count * (entryBits / 8)) return kGfxErrBadBitmap;
  const std::size_t colorCount = out.bitsPerPixel <= 8 ? std::size_t{1} << out.bitsPerPixel : count;
  out.hasColorTable = true;
  out.colors.assign(colorCount, BitmapColor{});
  for (std::size_t i = 0; i < std::min(count, colorCount); ++i) {
    BitmapColor& color = out.colors[i];
    if (entryBits == 16) {
      // The 5-5-5 entries alone are little-endian in these big-endian records.
      const std::uint16_t word = platform::ReverseBytes16(in.U16());
      color = {static_cast<std::uint8_t>((word >> 10 & 0x1F) << 3), static_cast<std::uint8_t>((word >> 5 & 0x1F) << 3),
               static_cast<std::uint8_t>((word & 0x1F) << 3)};
    } else {
      color.blue = in.U8();
      color.green = in.U8();
      color.red = in.U8();
    }
  }
  data = data.subspan(length);
  return 0;
}

GfxErr DecodePlainRows(Bytes data, const BitmapHeader& header, BitmapPixels& out) {
  const std::size_t distance = static_cast<std::size_t>(std::abs(static_cast<int>(header.rowBytes)));
  if (distance < out.stride) return kGfxErrBadBitmap;
  if (data.size() < (out.height - std::size_t{1}) * distance + out.stride) return kGfxErrBadBitmap;
  const bool swap16 = out.bitsPerPixel == 16 && !(header.flags & kBitmapProcessorOrder16);
  for (std::size_t y = 0; y < out.height; ++y) {
    const std::uint8_t* row = data.data() + y * distance;
    std::uint8_t* to = out.pixels.data() + y * out.stride;
    if (!swap16) {
      std::copy_n(row, out.stride, to);
      continue;
    }
    Put16(to, row, out.width, false, out.stride, out.stride);
  }
  return 0;
}

// Each row: u16 byte count, then control bytes; literal runs (bit 7 clear)
// and fills (bit 7 set) of (c & 0x7F) + 1 bytes until the width is filled.
// A literal run's bytes must all be there, even those past the width.
GfxErr DecodeRle8Rows(Bytes data, BitmapPixels& out) {
  const std::uint8_t* at = data.data();
  const std::uint8_t* const end = at + data.size();
  for (std::size_t y = 0; y < out.height; ++y) {
    if (end - at < 2) return kGfxErrBadBitmap;
    const std::size_t count = BitmapLoadU16(at);
    at += 2;
    if (static_cast<std::size_t>(end - at) < count) return kGfxErrBadBitmap;
    const std::uint8_t* in = at;
    const std::uint8_t* const rowEnd = at + count;
    at = rowEnd;
    const RowSink row(out, y, 1);
    for (std::size_t x = 0; x < out.width;) {
      if (in == rowEnd) return kGfxErrBadBitmap;
      const std::uint8_t control = *in++;
      const std::size_t length = (control & 0x7Fu) + 1u;
      const std::size_t inside = row.Inside(x, length);
      if (control & 0x80) {
        if (in == rowEnd) return kGfxErrBadBitmap;
        const std::uint8_t value = *in++;
        std::memset(row.At(x), value, inside);
        if (value == 0) row.MarkZeroFill(x, inside);
      } else {
        if (static_cast<std::size_t>(rowEnd - in) < length) return kGfxErrBadBitmap;
        std::memcpy(row.At(x), in, inside);
        in += length;
      }
      x += length;
    }
  }
  return 0;
}

// One row record of 16-bit run-length rows with W > 0: runs after S
// untouched pixels, each followed by a skip; the row ends when a skip
// reaches the width or its W words are used up. A literal run's pixels
// (and its padding) must all be there, even those past the width.
GfxErr DecodeRle16Row(Bytes runs, std::size_t x, bool processorOrder, const RowSink& row, std::size_t width) {
  const std::uint8_t* in = runs.data();
  const std::uint8_t* const end = in + runs.size();
  row.Leave(0, x);
  while (x < width && in != end) {
    if (end - in < 4) return kGfxErrBadBitmap;
    const std::uint16_t run = BitmapLoadU16(in);
    const std::uint16_t skip = BitmapLoadU16(in + 2);
    in += 4;
    const std::size_t length = run & ~kBitmapRle16Fill;
    const std::size_t inside = row.Inside(x, length);
    const std::size_t room = inside == 0 ? 0 : row.Room(x);
    const bool fill = (run & kBitmapRle16Fill) != 0;
    // Fills and literals alternate at random in a noisy picture: both are
    // copied by one loop, a fill from a block of its pixel repeated.
    const std::size_t used = fill ? 4 : (length + length % 2) * 2;
    if (static_cast<std::size_t>(end - in) < used) return kGfxErrBadBitmap;
    const std::size_t available = static_cast<std::size_t>(end - in);
    static constexpr std::uint8_t kNoPixel[2] = {0, 0};
    const std::uint8_t* pixel = available >= 2 ? in : kNoPixel;  // an empty literal may end the data
    std::uint16_t word;
    std::memcpy(&word, pixel, 2);
    const std::uint64_t four = word * 0x0001000100010001ull;
    std::uint8_t repeated[kBlock];
    std::memcpy(repeated, &four, 8);
    std::memcpy(repeated + 8, &four, 8);
    if (Blocked(inside * 2) <= room && (fill || Blocked(inside * 2) <= available)) {
      CopyBlocks16(row.At(x), fill ? repeated : in, fill ? 0 : kBlock, inside * 2, processorOrder);
    } else if (fill) {
      Fill16(row.At(x), in, inside, processorOrder);
    } else {
      Put16(row.At(x), in, inside, processorOrder, 0, 0);
    }
    in += used;
    row.Leave(x + length, skip);
    x += length + skip;
  }
  // Run data used up before the width: the rest of the row is left.
  row.Leave(x, width);
  return 0;
}

GfxErr DecodeRle16Rows(Bytes data, const BitmapHeader& header, BitmapPixels& out) {
  if (out.bitsPerPixel != 16) return kGfxErrBadBitmap;
  const bool processorOrder = header.flags & kBitmapProcessorOrder16;
  BigEndianReader rows(data);
  for (std::size_t y = 0; y < out.height;) {
    const std::uint16_t words = rows.U16();
    const std::uint16_t skip = rows.U16();
    if (rows.Failed()) return kGfxErrBadBitmap;
    if (words == 0) {
      // Blank rows: left untouched, their pixels zero.
      const std::size_t count = std::min(std::size_t{skip} + 1, std::size_t{out.height} - y);
      std::memset(out.pixels.data() + y * out.stride, 0, count * out.stride);
      std::memset(out.coverage.data() + y * out.width, kBitmapPixelUntouched, count * out.width);
      y += count;
      continue;
    }
    const std::size_t size = std::size_t{words} * 4;
    if (!rows.Has(size)) return kGfxErrBadBitmap;
    const GfxErr err =
        DecodeRle16Row(data.subspan(rows.Position(), size), skip, processorOrder, RowSink(out, y, 2), out.width);
    if (err) return err;
    rows.Skip(size);
    ++y;
  }
  return 0;
}

}  // namespace

std::optional<std::size_t> BitmapDataLength(const BitmapHeader& header, const std::uint8_t* data,
                                            std::size_t available) {
  // Each read is checked against what is there before it is made.
  const auto word = [&](std::size_t at) -> std::optional<std::uint16_t> {
    if (at > available || available - at < 2) return std::nullopt;
    return BitmapLoadU16(data + at);
  };
  std::size_t at = 0;
  if (header.flags & kBitmapHasColorTable) {
    const auto table = word(0);
    if (!table) return std::nullopt;
    at = *table;
  }
  switch (header.RowCoding()) {
    case kBitmapRowsPlain:
      if (header.height != 0) {
        const std::size_t distance = static_cast<std::size_t>(std::abs(header.rowBytes));
        at += (header.height - std::size_t{1}) * distance +
              BitmapPackedRowBytes(header.width, BitmapBitsPerPixel(header.Format()));
      }
      break;
    case kBitmapRowsRle8:
      for (std::size_t row = 0; row < header.height; ++row) {
        const auto bytes = word(at);
        if (!bytes) return std::nullopt;
        at += 2 + std::size_t{*bytes};
      }
      break;
    case kBitmapRowsRle16:
      for (std::size_t row = 0; row < header.height;) {
        const auto words = word(at);
        const auto skip = word(at + 2);
        if (!words || !skip) return std::nullopt;
        at += 4 + std::size_t{*words} * 4;
        row += *words == 0 ? std::size_t{*skip} + 1 : 1;
      }
      break;
    default:
      return 0;
  }
  if (at > available) return std::nullopt;
  return at;
}

GfxErr DecodeBitmap(std::span<const std::uint8_t> record, BitmapPixels& out) {
  // The buffers are kept for the next picture of that size: every pixel of
  // a decoded picture is written, so none needs clearing first.
  out.width = out.height = 0;
  out.bitsPerPixel = 0;
  out.stride = 0;
  out.hasColorTable = false;
  out.colors.clear();
  BigEndianReader in(record);
  BitmapHeader header;
  header.width = in.U16();
  header.height = in.U16();
  header.rowBytes = in.I16();
  header.flags = in.U16();
  if (in.Failed()) return kGfxErrBadBitmap;
  const unsigned formatBits = BitmapBitsPerPixel(header.Format());
  if (formatBits == 0 || header.width == 0 || header.height == 0) return kGfxErrBadBitmap;

  std::vector<std::uint8_t> expanded;
  Bytes body = record.subspan(kBitmapHeaderSize);
  switch (header.Compression()) {
    case kBitmapUncompressed:
      break;
    case kBitmapLz:
    case kBitmapLzLong:
      if (const GfxErr err = ExpandLz(record, header, expanded)) return err;
      body = expanded;
      break;
    case kBitmapExternalCodec:
      // Codec-coded records are made plain by gfxDecodeBitmap, which holds
      // the codecs; one still coded here finds none.
      return record.size() < kBitmapCodecDataOffset ? kGfxErrBadBitmap : kGfxErrUnknownCodec;
    default:
      return kGfxErrBadBitmap;
  }

  // 8-bit run-length rows always hold byte pixels.
  out.bitsPerPixel = header.RowCoding() == kBitmapRowsRle8 ? 8 : formatBits;
  out.width = header.width;
  out.height = header.height;
  out.stride = BitmapPackedRowBytes(header.width, out.bitsPerPixel);
  if (out.stride * out.height > kBitmapMaxDecodedBytes) return kGfxErrNoMemory;
  if (header.flags & kBitmapHasColorTable)
    if (const GfxErr err = ReadColorTable(body, out)) return err;
  out.pixels.resize(out.stride * out.height);
  if (header.RowCoding() != kBitmapRowsPlain) {
    out.coverage.resize(std::size_t{out.width} * out.height);
  } else {
    out.coverage.clear();
  }

  switch (header.RowCoding()) {
    case kBitmapRowsPlain:
      return DecodePlainRows(body, header, out);
    case kBitmapRowsRle8:
      return DecodeRle8Rows(body, out);
    case kBitmapRowsRle16:
      return DecodeRle16Rows(body, header, out);
    default:
      return kGfxErrBadBitmap;
  }
}

}  // namespace vorlak::gfx
