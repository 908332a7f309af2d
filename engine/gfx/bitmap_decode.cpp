/*
 * Turns a bitmap record into an unpacked pixel grid. DecodeBitmap reads the big-endian header,
 * expands LZ-compressed bodies into a temporary buffer and strips the optional colour table. It
 * then hands the rest to one of three row decoders: plain rows copied with optional byte swapping,
 * 8-bit run-length rows, or 16-bit run-length rows. The run-length decoders write through
 * PixelSink, which marks each pixel in a coverage grid so callers can tell drawn pixels from
 * untouched ones. BitmapDataLength walks the same layouts to measure how many data bytes a header
 * implies, without decoding.
 */
#include "gfx/bitmap_decode.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "common/big_endian.h"
#include "gfx/bitmap_format.h"
#include "gfx/bitmap_lz.h"

namespace vorlak::gfx {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Output grid shared by every row coding.
class PixelSink {
 public:
  explicit PixelSink(BitmapPixels& out) : out_(out) {}

  // Columns at or past the width are dropped, so a run that overshoots the row end never spills
  // into the next row; y is not checked and must be below the height.
  void Put8(std::size_t x, std::size_t y, std::uint8_t value, BitmapCoverage how = kBitmapPixelWritten) {
    if (x >= out_.width) return;
    out_.pixels[y * out_.stride + x] = value;
    Cover(x, y, how);
  }
  void Put16(std::size_t x, std::size_t y, std::uint16_t value) {
    if (x >= out_.width) return;
    // 16-bit pixels are stored low byte first, at twice the column.
    std::uint8_t* at = &out_.pixels[y * out_.stride + 2 * x];
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    Cover(x, y, kBitmapPixelWritten);
  }

 private:
  void Cover(std::size_t x, std::size_t y, BitmapCoverage how) {
    // The coverage grid holds one byte per pixel and exists only for run-length codings.
    if (!out_.coverage.empty()) out_.coverage[y * out_.width + x] = how;
  }
  BitmapPixels& out_;
};

// A 16-bit pixel word from the data: big-endian unless the record says the
// pixels are already in processor order.
std::uint16_t ReadPixel16(BigEndianReader& in, bool processorOrder) {
  const std::uint16_t word = in.U16();
  // For example, data bytes 34 12 read as 0x3412 and come back as 0x1234 when the record says
  // processor order.
  return processorOrder ? static_cast<std::uint16_t>(word >> 8 | word << 8) : word;
}

GfxErr ExpandLz(Bytes record, const BitmapHeader& header, std::vector<std::uint8_t>& body) {
  BigEndianReader in(record);
  // After the 8 header bytes come a u32 decoded size, 4 skipped bytes, and then the u16 dictionary
  // size.
  in.Seek(8);
  const std::uint32_t size = in.U32();
  in.Skip(4);
  const std::uint16_t dictionary = in.U16();
  if (in.Failed()) return kGfxErrBadBitmap;
  // The dictionary must be a power of two; for example, 4096 gives 12 bits, which must lie in the
  // supported range.
  if (!std::has_single_bit(dictionary)) return kGfxErrBadBitmap;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(dictionary));
  if (bits < kBitmapLzMinBits || bits > kBitmapLzMaxBits) return kGfxErrBadBitmap;
  // The declared size is capped before the buffer is allocated.
  if (size > kBitmapMaxDecodedBytes) return kGfxErrNoMemory;
  // The two LZ forms start their stream at different offsets.
  const std::size_t start = header.Compression() == kBitmapLz ? kBitmapLzStreamOffset : kBitmapLzLongStreamOffset;
  if (record.size() < start) return kGfxErrBadBitmap;
  body.assign(size, 0);
  return BitmapLzExpand(record.subspan(start), bits, body) ? 0 : kGfxErrBadBitmap;
}

// Converts the colour table at the start of the pixel data and drops it
// from the data.
GfxErr ReadColorTable(Bytes& data, BitmapPixels& out) {
  BigEndianReader in(data);
  // Table layout: a u16 total length including its own header, one unused byte, the entry width in
  // bits, then the entry count less one.
  const std::uint16_t length = in.U16();
  in.Skip(1);
  const unsigned entryBits = in.U8();
  const std::size_t count = std::size_t{in.U8()} + 1;
  if (in.Failed() || length > data.size()) return kGfxErrBadBitmap;
  if (entryBits != 16 && entryBits != 24) return kGfxErrBadBitmap;
  // The stated length must hold the header and every entry; for example, 16 entries of 16 bits
  // need the header plus 32 bytes.
  if (length < kBitmapColorTableHeaderSize + count * (entryBits / 8)) return kGfxErrBadBitmap;
  // Indexed depths always get 2^bits colours, with those past the stored count left zero: 200
  // entries at 8 bits give 256 colours, the last 56 black.
  const std::size_t colorCount = out.bitsPerPixel <= 8 ? std::size_t{1} << out.bitsPerPixel : count;
  out.hasColorTable = true;
  out.colors.assign(colorCount, BitmapColor{});
  for (std::size_t i = 0; i < std::min(count, colorCount); ++i) {
    BitmapColor& color = out.colors[i];
    if (entryBits == 16) {
      const std::uint8_t low = in.U8();
      // A little-endian word holds 5-bit red, green and blue at bits 10, 5 and 0, and each is
      // widened by a left shift of 3, so 31 becomes 248.
      const std::uint16_t word = static_cast<std::uint16_t>(low | in.U8() << 8);
      color = {static_cast<std::uint8_t>((word >> 10 & 0x1F) << 3), static_cast<std::uint8_t>((word >> 5 & 0x1F) << 3),
               static_cast<std::uint8_t>((word & 0x1F) << 3)};
    } else {
      // 24-bit entries are stored in blue, green, red order.
      color.blue = in.U8();
      color.green = in.U8();
      color.red = in.U8();
    }
  }
  // The whole stated length is dropped, including any bytes after the entries.
  data = data.subspan(length);
  return 0;
}

GfxErr DecodePlainRows(Bytes data, const BitmapHeader& header, BitmapPixels& out) {
  // The sign of rowBytes is ignored, and rows are read top to bottom at this spacing.
  const std::size_t distance = static_cast<std::size_t>(std::abs(static_cast<int>(header.rowBytes)));
  if (distance < out.stride) return kGfxErrBadBitmap;
  // The last row needs only its packed bytes: for 9 rows with spacing 76 and stride 74, that is 8
  // * 76 + 74 = 682 bytes.
  if (data.size() < (out.height - std::size_t{1}) * distance + out.stride) return kGfxErrBadBitmap;
  // 16-bit data is big-endian unless flagged otherwise, and each byte pair is swapped into the
  // low-byte-first output.
  const bool swap16 = out.bitsPerPixel == 16 && !(header.flags & kBitmapProcessorOrder16);
  for (std::size_t y = 0; y < out.height; ++y) {
    const std::uint8_t* row = data.data() + y * distance;
    std::uint8_t* to = out.pixels.data() + y * out.stride;
    if (!swap16) {
      std::copy_n(row, out.stride, to);
      continue;
    }
    for (std::size_t x = 0; x < out.stride; x += 2) {
      to[x] = row[x + 1];
      to[x + 1] = row[x];
    }
  }
  return 0;
}

// Each row: u16 byte count, then control bytes; literal runs (bit 7 clear)
// and fills (bit 7 set) of (c & 0x7F) + 1 bytes until the width is filled.
GfxErr DecodeRle8Rows(Bytes data, BitmapPixels& out) {
  PixelSink sink(out);
  BigEndianReader rows(data);
  for (std::size_t y = 0; y < out.height; ++y) {
    // Each row's bytes are read through their own reader, so a row that runs short fails instead
    // of reading on into the next row.
    const std::uint16_t count = rows.U16();
    if (!rows.Has(count)) return kGfxErrBadBitmap;
    BigEndianReader in(data.subspan(rows.Position(), count));
    rows.Skip(count);
    for (std::size_t x = 0; x < out.width;) {
      const std::uint8_t control = in.U8();
      // Runs are 1 to 128 pixels long: control 0x85 is a fill of 6, and 0x05 is six literals.
      const std::size_t length = (control & 0x7Fu) + 1u;
      if (control & 0x80) {
        const std::uint8_t value = in.U8();
        for (std::size_t i = 0; i < length; ++i)
          sink.Put8(x + i, y, value, value == 0 ? kBitmapPixelZeroFill : kBitmapPixelWritten);
      } else {
        for (std::size_t i = 0; i < length; ++i) sink.Put8(x + i, y, in.U8());
      }
      if (in.Failed()) return kGfxErrBadBitmap;
      // x may pass the width on the last run; Put8 drops those pixels and the loop ends.
      x += length;
    }
  }
  return 0;
}

// One row record of 16-bit run-length rows with W > 0: runs after S
// untouched pixels, each followed by a skip; the row ends when a skip
// reaches the width or its W words are used up.
GfxErr DecodeRle16Row(Bytes runs, std::size_t y, std::size_t x, bool processorOrder, PixelSink& sink,
                      std::size_t width) {
  // Each run is a u16 length carrying the fill flag and a u16 skip, followed by either a fill
  // value padded to 4 bytes or literal words padded to a multiple of 4.
  BigEndianReader in(runs);
  while (x < width && in.Remaining() > 0) {
    const std::uint16_t run = in.U16();
    const std::uint16_t skip = in.U16();
    const std::size_t length = run & ~kBitmapRle16Fill;
    if (run & kBitmapRle16Fill) {
      const std::uint16_t value = ReadPixel16(in, processorOrder);
      in.Skip(2);
      for (std::size_t i = 0; i < length && x + i < width; ++i) sink.Put16(x + i, y, value);
    } else {
      for (std::size_t i = 0; i < length; ++i) sink.Put16(x + i, y, ReadPixel16(in, processorOrder));
      // An odd literal count is followed by a pad word, which keeps runs on 4-byte boundaries.
      if (length % 2) in.Skip(2);
    }
    if (in.Failed()) return kGfxErrBadBitmap;
    // For example, starting at x = 3, a fill of 6 with skip 4 puts the next run at 13, and the 4
    // skipped pixels stay untouched.
    x += length + skip;
  }
  return 0;
}

GfxErr DecodeRle16Rows(Bytes data, const BitmapHeader& header, BitmapPixels& out) {
  if (out.bitsPerPixel != 16) return kGfxErrBadBitmap;
  const bool processorOrder = header.flags & kBitmapProcessorOrder16;
  PixelSink sink(out);
  BigEndianReader rows(data);
  for (std::size_t y = 0; y < out.height;) {
    // Each row record header is a count of 4-byte data units and a skip; with zero units the skip
    // counts extra blank rows, otherwise it counts the untouched pixels before the first run.
    const std::uint16_t words = rows.U16();
    const std::uint16_t skip = rows.U16();
    if (rows.Failed()) return kGfxErrBadBitmap;
    if (words == 0) {
      y += std::size_t{skip} + 1;  // blank rows
      continue;
    }
    const std::size_t size = std::size_t{words} * 4;
    if (!rows.Has(size)) return kGfxErrBadBitmap;
    // The row's own skip becomes its starting column.
    const GfxErr err = DecodeRle16Row(data.subspan(rows.Position(), size), y, skip, processorOrder, sink, out.width);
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
    // Written so that at + 2 never overflows while checking that two bytes are present.
    if (at > available || available - at < 2) return std::nullopt;
    return BitmapLoadU16(data + at);
  };
  std::size_t at = 0;
  if (header.flags & kBitmapHasColorTable) {
    const auto table = word(0);
    if (!table) return std::nullopt;
    // With a table, the pixel data starts after it, at the table's own stated length.
    at = *table;
  }
  switch (header.RowCoding()) {
    case kBitmapRowsPlain:
      if (header.height != 0) {
        const std::size_t distance = static_cast<std::size_t>(std::abs(header.rowBytes));
        // This is the same size DecodePlainRows demands: full spacing for every row but the last,
        // which needs only its packed bytes.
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
        // A record covers skip + 1 rows when it has no data and one row otherwise, just as
        // DecodeRle16Rows walks them.
        at += 4 + std::size_t{*words} * 4;
        row += *words == 0 ? std::size_t{*skip} + 1 : 1;
      }
      break;
    default:
      // An unrecognised row coding measures as 0 bytes rather than as a failure.
      return 0;
  }
  // The plain case is checked against the available bytes only here.
  if (at > available) return std::nullopt;
  return at;
}

GfxErr DecodeBitmap(std::span<const std::uint8_t> record, BitmapPixels& out) {
  // Starts from an empty result, so nothing from an earlier decode survives.
  out = BitmapPixels{};
  BigEndianReader in(record);
  BitmapHeader header;
  header.width = in.U16();
  header.height = in.U16();
  header.rowBytes = in.I16();
  header.flags = in.U16();
  if (in.Failed()) return kGfxErrBadBitmap;
  const unsigned formatBits = BitmapBitsPerPixel(header.Format());
  // A format with no known depth, or an image with zero width or height, is rejected.
  if (formatBits == 0 || header.width == 0 || header.height == 0) return kGfxErrBadBitmap;

  std::vector<std::uint8_t> expanded;
  Bytes body = record.subspan(kBitmapHeaderSize);
  switch (header.Compression()) {
    case kBitmapUncompressed:
      break;
    case kBitmapLz:
    case kBitmapLzLong:
      if (const GfxErr err = ExpandLz(record, header, expanded)) return err;
      // body now views the expanded buffer, which lives until this call returns.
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
  // The grid size is capped before any allocation.
  if (out.stride * out.height > kBitmapMaxDecodedBytes) return kGfxErrNoMemory;
  // The table is cut from the front of body before the rows are decoded; with 8-bit run-length
  // rows, bitsPerPixel is already 8, so the table gets 256 entries.
  if (header.flags & kBitmapHasColorTable)
    if (const GfxErr err = ReadColorTable(body, out)) return err;
  out.pixels.assign(out.stride * out.height, 0);
  // Coverage exists only for run-length codings and starts out untouched, so pixels that no run
  // reaches stay marked that way.
  if (header.RowCoding() != kBitmapRowsPlain)
    out.coverage.assign(std::size_t{out.width} * out.height, kBitmapPixelUntouched);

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
