/*
 * Turns an Image into the bitmap format's bytes. EncodeBitmap checks the image against the
 * options, then builds a body in one BigEndianWriter: the color table when there are colors, then
 * the rows, either plain and padded or run-length coded at 8 or 16 bits. It then writes width,
 * height, row bytes and flags, followed by the body as it is, the body through LzCompress, or the
 * body through the caller's codec with its tag. The run-length writers build each row's data in a
 * writer of their own first, because its size goes before it.
 */
#include "bitmap_writer.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "common/big_endian.h"
#include "gfx/bitmap/bitmap_format.h"
#include "platform/byte_fields.h"

namespace bmpw {
namespace {

using vorlak::BigEndianWriter;
namespace fmt = vorlak::gfx;

// Any depth other than 1, 4, 8 and 16 gives the 24-bit format; EncodeBitmap lets only 24 reach
// that case.
std::uint16_t FormatOf(unsigned bits) {
  switch (bits) {
    case 1: return fmt::kBitmapFormat1;
    case 4: return fmt::kBitmapFormat4;
    case 8: return fmt::kBitmapFormat8;
    case 16: return fmt::kBitmapFormat16;
    default: return fmt::kBitmapFormat24;
  }
}

void WriteColorTable(const std::vector<Color>& colors, unsigned entryBits, BigEndianWriter& out) {
  // The 16-bit length covers the header and the entries, e.g. 16 colors of 24 bits give the header
  // size plus 48.
  const std::size_t length = fmt::kBitmapColorTableHeaderSize + colors.size() * (entryBits / 8);
  out.U16(static_cast<std::uint16_t>(length));
  out.U8(0);
  out.U8(static_cast<std::uint8_t>(entryBits));
  // The count is stored minus one, so 256 colors give 255; this is only called with at least one
  // color.
  out.U8(static_cast<std::uint8_t>(colors.size() - 1));
  for (const Color& c : colors) {
    if (entryBits == 16) {
      // Five bits per channel with red highest: red 255, green 0, blue 8 give 31<<10 | 1 = 0x7C01,
      // written low byte first as 0x01, 0x7C.
      const unsigned word = (c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3;
      out.U8(static_cast<std::uint8_t>(word));
      out.U8(static_cast<std::uint8_t>(word >> 8));
    } else {
      // 24-bit entries go blue, green, red.
      out.U8(c.blue);
      out.U8(c.green);
      out.U8(c.red);
    }
  }
}

// Rows padded to 4 bytes, the row size drawing expects; 16-bit pixels
// big-endian as stored on disk unless processor order is asked for.
void WritePlainRows(const Image& image, std::size_t packed, std::size_t rowBytes, bool processorOrder,
                    BigEndianWriter& out) {
  for (std::size_t y = 0; y < image.height; ++y) {
    // Source rows lie back to back with no padding; EncodeBitmap checks that the pixels are
    // exactly packed bytes times height.
    const std::uint8_t* row = image.pixels.data() + y * packed;
    if (image.bitsPerPixel == 16 && !processorOrder) {
      // Each pixel is read little-endian from memory and written big-endian, so its two bytes
      // swap.
      for (std::size_t x = 0; x < packed; x += 2) out.U16(platform::LoadLittleEndianU16(row + x));
    } else {
      out.Bytes(row, packed);
    }
    // Pads up to rowBytes, e.g. 10 packed bytes get two zeros to make 12.
    out.Zeros(rowBytes - packed);
  }
}

// Length of the run of equal values starting at x, at most limit.
template <typename Get>
std::size_t SameRun(std::size_t x, std::size_t width, std::size_t limit, Get get) {
  // The run counts the value at x itself, so it is never below one; it stops at width, at limit,
  // or at the first different value.
  std::size_t n = 1;
  while (x + n < width && n < limit && get(x + n) == get(x)) ++n;
  return n;
}

// Fewer than three equal values are not worth a fill and go into a literal, in both run-length
// codings.
constexpr std::size_t kMinFill = 3;

void WriteRle8Rows(const Image& image, BigEndianWriter& out) {
  for (std::size_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + y * image.width;
    auto get = [&](std::size_t x) { return row[x]; };
    BigEndianWriter data;
    for (std::size_t x = 0; x < image.width;) {
      std::size_t fill = SameRun(x, image.width, 128, get);
      if (fill >= kMinFill) {
        // A fill is its count minus one with the top bit set, then the value: five equal bytes
        // give 0x84 and the byte; the cap of 128 keeps the count in seven bits.
        data.U8(static_cast<std::uint8_t>(0x80 | (fill - 1)));
        data.U8(row[x]);
        x += fill;
        continue;
      }
      std::size_t literal = 0;
      // A literal grows until a fill of three or more could start, the row ends, or it holds 128
      // bytes.
      while (x + literal < image.width && literal < 128 && SameRun(x + literal, image.width, kMinFill, get) < kMinFill)
        ++literal;
      literal = std::max<std::size_t>(literal, 1);
      // The literal's control byte is its count minus one with the top bit clear, e.g. two bytes
      // give 0x01, and the bytes follow.
      data.U8(static_cast<std::uint8_t>(literal - 1));
      data.Bytes(row + x, literal);
      x += literal;
    }
    // Each coded row is preceded by its coded size as 16 bits.
    out.U16(static_cast<std::uint16_t>(data.Size()));
    out.Bytes(data.Data().data(), data.Size());
  }
}

// The runs of one row of 16-bit run-length rows: its drawn pixels as fills
// and literals, each followed by the number of untouched pixels after it
// (the last one reaching the row's end). False when the row needs more run
// data than its header can count.
bool WriteRle16Row(const Image& image, std::size_t y, BigEndianWriter& out) {
  // Runs are capped at 0x7FFF pixels so that a count fits in 15 bits of its word.
  constexpr std::size_t kMaxRun = 0x7FFF;
  const std::uint8_t* row = image.pixels.data() + y * image.width * 2;
  auto get = [&](std::size_t x) { return platform::LoadLittleEndianU16(row + 2 * x); };
  // With an empty mask every pixel counts as drawn.
  auto drawn = [&](std::size_t x) { return image.drawn.empty() || image.drawn[y * image.width + x] != 0; };
  // Where the drawn pixels starting at x end.
  auto drawnEnd = [&](std::size_t x) {
    while (x < image.width && drawn(x)) ++x;
    return x;
  };
  std::size_t x = 0;
  while (x < image.width && !drawn(x)) ++x;
  // The undrawn pixels before the first drawn one go into the row header, not into the runs.
  const std::size_t leading = x;
  BigEndianWriter runs;
  while (x < image.width) {
    const std::size_t end = drawnEnd(x);
    // A fill is looked for only within the current stretch of drawn pixels, so no run covers an
    // undrawn one.
    const std::size_t fill = SameRun(x, end, kMaxRun, get);
    std::size_t length = fill;
    if (fill >= kMinFill) {
      runs.U16(static_cast<std::uint16_t>(fmt::kBitmapRle16Fill | fill));
    } else {
      length = 0;
      while (x + length < end && length < kMaxRun && SameRun(x + length, end, kMinFill, get) < kMinFill) ++length;
      length = std::max<std::size_t>(length, 1);
      runs.U16(static_cast<std::uint16_t>(length));
    }
    std::size_t next = x + length;
    while (next < image.width && !drawn(next)) ++next;
    // The skip word counts the undrawn pixels after this run up to the next drawn one or the row's
    // end; it is zero when the run ended at the cap or just before a fill.
    runs.U16(static_cast<std::uint16_t>(next - (x + length)));
    if (fill >= kMinFill) {
      // The fill value is written twice so that a fill record (count, skip and two value words) is
      // a whole number of 4-byte units, like a literal padded to an even count: a literal of 3
      // pixels takes count, skip, three values and a pad, 12 bytes or three units.
      runs.U16(get(x));
      runs.U16(get(x));
    } else {
      for (std::size_t i = 0; i < length; ++i) runs.U16(get(x + i));
      if (length % 2) runs.U16(0);
    }
    x = next;
  }
  // The header counts those units in 16 bits; a row that needs more makes EncodeBitmap fail.
  if (runs.Size() / 4 > 0xFFFF) return false;
  // The row header: units of run data, then the leading undrawn count.
  out.U16(static_cast<std::uint16_t>(runs.Size() / 4));
  out.U16(static_cast<std::uint16_t>(leading));
  out.Bytes(runs.Data().data(), runs.Size());
  return true;
}

// Rows with nothing drawn become blank-rows records, one per stretch of
// them.
bool WriteRle16Rows(const Image& image, BigEndianWriter& out) {
  auto blank = [&](std::size_t y) {
    // Without a mask no row is blank, so every row is coded with its runs.
    if (image.drawn.empty()) return false;
    const auto row = image.drawn.begin() + static_cast<std::ptrdiff_t>(y * image.width);
    return std::all_of(row, row + image.width, [](std::uint8_t d) { return d == 0; });
  };
  for (std::size_t y = 0; y < image.height;) {
    if (!blank(y)) {
      if (!WriteRle16Row(image, y, out)) return false;
      ++y;
      continue;
    }
    std::size_t count = 1;
    while (y + count < image.height && count <= 0xFFFF && blank(y + count)) ++count;
    // A zero where a row's unit count would stand marks blank rows, since a row with any drawn
    // pixel has at least one run; their number minus one follows, e.g. three blank rows give 0
    // then 2.
    out.U16(0);
    out.U16(static_cast<std::uint16_t>(count - 1));
    y += count;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> LzCompress(const std::vector<std::uint8_t>& data, unsigned bits) {
  // The ring holds 2^bits bytes, and positions wrap through mask.
  const std::size_t size = std::size_t{1} << bits;
  const std::size_t mask = size - 1;
  // A match takes two bytes: its start in the low bits and its length minus three in the other 16
  // - bits. With 12 bits that allows 15 + 3 = 18 bytes; the length is also kept below the ring
  // size.
  const std::size_t maxLength = std::min<std::size_t>((std::size_t{1} << (16 - bits)) + 2, size - 1);
  std::vector<std::uint8_t> ring(size, 0);
  std::size_t write = fmt::BitmapLzStartPosition(bits);
  std::vector<std::uint8_t> out;
  std::size_t flagAt = 0;
  // Starting at 8 makes the first item open a flag byte; every eight items share one flag byte
  // placed before them.
  int item = 8;
  auto emit = [&](std::uint8_t byte) {
    ring[write] = byte;
    write = (write + 1) & mask;
  };
  for (std::size_t i = 0; i < data.size();) {
    if (item == 8) {
      flagAt = out.size();
      out.push_back(0);
      item = 0;
    }
    // Longest match in the ring, following the expander's byte-by-byte
    // copy: a source position written during the match reads the new byte.
    std::size_t bestLength = 0, bestStart = 0;
    const std::size_t limit = std::min(maxLength, data.size() - i);
    // Every ring start is tried, and the search stops once a match reaches the limit.
    for (std::size_t start = 0; start < size && bestLength < limit; ++start) {
      std::size_t n = 0;
      while (n < limit) {
        const std::size_t at = (start + n) & mask;
        // since is how far at lies past the write position; a position fewer than n past it has
        // been written earlier in this same match, so its byte is the input's byte at that
        // distance.
        const std::size_t since = (at - write) & mask;
        const std::uint8_t source = since < n ? data[i + since] : ring[at];
        if (source != data[i + n]) break;
        ++n;
      }
      if (n > bestLength) bestLength = n, bestStart = start;
    }
    if (bestLength >= 3) {
      // With 12 bits, a length of 5 at start 0x123 gives 0x2123, written high byte first as 0x21,
      // 0x23; the item's flag bit stays clear.
      const std::size_t v = (bestLength - 3) << bits | bestStart;
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>(v));
      // The ring takes the matched bytes as the expander writes them, so the next search sees the
      // same ring.
      for (std::size_t k = 0; k < bestLength; ++k) emit(data[i + k]);
      i += bestLength;
    } else {
      // A set bit marks this item as a literal byte.
      out[flagAt] = static_cast<std::uint8_t>(out[flagAt] | 1u << item);
      out.push_back(data[i]);
      emit(data[i]);
      ++i;
    }
    ++item;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> EncodeBitmap(const Image& image, const WriteOptions& options) {
  const unsigned bits = image.bitsPerPixel;
  // Any input or option the format cannot carry gives nullopt, never partial output.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) return std::nullopt;
  if (image.width == 0 || image.height == 0) return std::nullopt;
  const std::size_t packed = fmt::BitmapPackedRowBytes(image.width, bits);
  if (image.pixels.size() != packed * image.height) return std::nullopt;
  if (image.colors.size() > 256 || (options.tableEntryBits != 16 && options.tableEntryBits != 24)) return std::nullopt;
  if (options.rows == RowCoding::kRunLength && bits != 8 && bits != 16) return std::nullopt;
  // A drawn mask is taken only for 16-bit run-length rows, with one byte per pixel.
  if (!image.drawn.empty() &&
      (options.rows != RowCoding::kRunLength || bits != 16 || image.drawn.size() != std::size_t{image.width} * image.height))
    return std::nullopt;
  // lzBits 0 means no LZ stage.
  if (options.lzBits != 0 && (options.lzBits < fmt::kBitmapLzMinBits || options.lzBits > fmt::kBitmapLzMaxBits))
    return std::nullopt;
  // A codec excludes LZ and needs a tag of one to kBitmapCodecTagSize characters and an encode
  // function.
  if (options.codec && (options.lzBits != 0 || options.codec->tag.empty() ||
                        options.codec->tag.size() > fmt::kBitmapCodecTagSize || !options.codec->encode))
    return std::nullopt;
  // Rows round up to four bytes: 10 packed bytes give 12.
  const std::size_t rowBytes = (packed + 3) & ~std::size_t{3};
  // rowBytes is written as a signed 16-bit field, so it must stay positive.
  if (rowBytes > 0x7FFF) return std::nullopt;

  std::uint16_t flags = FormatOf(bits);
  BigEndianWriter body;
  if (!image.colors.empty()) {
    flags |= fmt::kBitmapHasColorTable;
    WriteColorTable(image.colors, options.tableEntryBits, body);
  }
  if (options.rows == RowCoding::kPlain) {
    // Plain 16-bit rows keep processor byte order only when a codec takes the body.
    WritePlainRows(image, packed, rowBytes, options.codec.has_value(), body);
  } else if (bits == 8) {
    flags |= fmt::kBitmapRowsRle8;
    WriteRle8Rows(image, body);
  } else {
    flags |= fmt::kBitmapRowsRle16;
    if (!WriteRle16Rows(image, body)) return std::nullopt;
  }

  BigEndianWriter out;
  out.U16(image.width);
  out.U16(image.height);
  out.I16(static_cast<std::int16_t>(rowBytes));
  // After width, height and rowBytes come the flags with the external-codec bit, the tag
  // zero-padded to its field, the body's size, the coded size and the coded bytes.
  if (options.codec) {
    const std::vector<std::uint8_t> coded = options.codec->encode(
        {image.width, image.height, bits, static_cast<std::int16_t>(rowBytes), body.Data()});
    out.U16(static_cast<std::uint16_t>(flags | fmt::kBitmapExternalCodec));
    out.Bytes(reinterpret_cast<const std::uint8_t*>(options.codec->tag.data()), options.codec->tag.size());
    out.Zeros(fmt::kBitmapCodecTagSize - options.codec->tag.size());
    out.U32(static_cast<std::uint32_t>(body.Size()));
    out.U32(static_cast<std::uint32_t>(coded.size()));
    out.Bytes(coded.data(), coded.size());
    return out.Take();
  }
  if (options.lzBits == 0) {
    out.U16(flags);
    out.Bytes(body.Data().data(), body.Size());
    return out.Take();
  }
  // The flags carry the short or long LZ marker, followed by the body's size, a zero word, the
  // ring size, an extra zero word in the long header, and then the stream.
  out.U16(static_cast<std::uint16_t>(flags | (options.lzLongHeader ? fmt::kBitmapLzLong : fmt::kBitmapLz)));
  out.U32(static_cast<std::uint32_t>(body.Size()));
  out.U32(0);
  out.U16(static_cast<std::uint16_t>(1u << options.lzBits));
  if (options.lzLongHeader) out.U32(0);
  const std::vector<std::uint8_t> stream = LzCompress(body.Data(), options.lzBits);
  out.Bytes(stream.data(), stream.size());
  return out.Take();
}

}  // namespace bmpw
