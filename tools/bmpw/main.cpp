// bmpw: writes tBMP bitmap records from binary PPM (P6) pictures.
//   bmpw encode IN.ppm OUT.tbmp --depth 1|4|8|16|24 --coding plain|rle|lz
//        [--transparent RRGGBB]
// Depths up to 8 build a colour table of the picture's colours, which must
// fit in 2^depth entries. With --transparent (16-bit run-length rows only)
// the pixels of that colour are left out, so that drawing the record
// leaves the destination there: an overlay.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_writer.h"
#include "platform/byte_fields.h"

namespace {

// Samples come straight from the PPM, three bytes per pixel, top row first; ReadPpm fills bytes
// with exactly width*height*3 of them.
struct Rgb {
  std::vector<std::uint8_t> bytes;  // red, green, blue per pixel
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// The next header field of a PPM: white space and comments (from '#' to
// the end of the line) may come before it.
bool ReadField(std::istream& in, std::string& field) {
  // Skips white space and whole comments: a '#' met here drops the rest of its line, newline
  // included, and the loop looks again.
  for (int c = in.peek(); c != EOF; c = in.peek()) {
    if (c == '#') {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    } else if (std::isspace(c)) {
      in.get();
    } else {
      break;
    }
  }
  field.clear();
  // Reads up to white space, '#' or the end of input, so a comment right after a number ends the
  // field; the result is false only when nothing was read.
  for (int c = in.peek(); c != EOF && !std::isspace(c) && c != '#'; c = in.peek()) field += static_cast<char>(in.get());
  return !field.empty();
}

// Only plain digits are taken, at most nine of them, so std::stol never sees a sign and cannot
// overflow; "1000000000" is refused.
bool ReadNumber(std::istream& in, long& value) {
  std::string field;
  if (!ReadField(in, field) || field.size() > 9 ||
      field.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = std::stol(field);
  return true;
}

std::optional<Rgb> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  long width = 0, height = 0, maxValue = 0;
  if (!ReadField(in, magic) || magic != "P6" || !ReadNumber(in, width) || !ReadNumber(in, height) ||
      !ReadNumber(in, maxValue) || maxValue != 255) {
    return std::nullopt;
  }
  // Both sizes must fit the 16-bit fields of Image, so 65536 is refused.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return std::nullopt;
  // Exactly one byte is consumed, since the first sample may itself look like white space.
  in.get();  // the single white space before the pixels
  Rgb rgb;
  rgb.width = static_cast<std::uint16_t>(width);
  rgb.height = static_cast<std::uint16_t>(height);
  rgb.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // A short file fails the read and yields nothing, not a partly filled picture.
  if (!in.read(reinterpret_cast<char*>(rgb.bytes.data()), static_cast<std::streamsize>(rgb.bytes.size())))
    return std::nullopt;
  return rgb;
}

// Pixels of the transparent colour are marked not drawn (their own value
// is kept; it is never written).
void MarkTransparent(const Rgb& rgb, std::uint32_t key, bmpw::Image& image) {
  // Every pixel starts drawn, and only exact matches are cleared. Key and pixel are both packed as
  // red<<16 | green<<8 | blue, so --transparent FF00FF clears pixels with red 255, green 0 and
  // blue 255.
  const std::size_t count = std::size_t{rgb.width} * rgb.height;
  image.drawn.assign(count, 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t colour =
        std::uint32_t{rgb.bytes[3 * i]} << 16 | std::uint32_t{rgb.bytes[3 * i + 1]} << 8 | rgb.bytes[3 * i + 2];
    if (colour == key) image.drawn[i] = 0;
  }
}

std::optional<bmpw::Image> ToImage(const Rgb& rgb, unsigned depth) {
  bmpw::Image image;
  image.width = rgb.width;
  image.height = rgb.height;
  image.bitsPerPixel = depth;
  const std::size_t count = std::size_t{rgb.width} * rgb.height;
  // 16- and 24-bit pixels are stored directly, and no colour table is built for them.
  if (depth == 24 || depth == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t r = rgb.bytes[3 * i], g = rgb.bytes[3 * i + 1], b = rgb.bytes[3 * i + 2];
      if (depth == 24) {
        image.pixels.insert(image.pixels.end(), {b, g, r});
      } else {
        // Keeps the top five bits of each sample: red 255, green 128, blue 0 give 31<<10 | 16<<5 |
        // 0 = 0x7E00, stored as 0x00, 0x7E.
        const unsigned word = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
      }
    }
    return image;
  }
  std::map<std::uint32_t, unsigned> index;
  // Rows are rounded up to whole bytes: width 5 at depth 4 needs 20 bits, so each row takes 3
  // bytes.
  const std::size_t rowBytes = (std::size_t{rgb.width} * depth + 7) / 8;
  image.pixels.assign(rowBytes * rgb.height, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t key = platform::LoadField(&rgb.bytes[3 * i], 3);
    // Colours get indexes in the order they are first met; a repeated colour keeps the index it
    // already has.
    auto [it, added] = index.emplace(key, static_cast<unsigned>(image.colors.size()));
    if (added) {
      // A new colour arriving when the table already holds 2^depth entries means the picture has
      // more colours than the depth allows.
      if (image.colors.size() == (std::size_t{1} << depth)) return std::nullopt;
      image.colors.push_back({rgb.bytes[3 * i], rgb.bytes[3 * i + 1], rgb.bytes[3 * i + 2]});
    }
    const std::size_t x = i % rgb.width, y = i / rgb.width;
    const std::size_t bit = x * depth;
    // The leftmost pixel goes in the highest bits of its byte. At depth 4, x=0 shifts by 4 and x=1
    // by 0; at depth 1, x=3 sits at bit 3 and shifts by 4.
    const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
    image.pixels[y * rowBytes + bit / 8] |= static_cast<std::uint8_t>(it->second << shift);
  }
  return image;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bmpw encode IN.ppm OUT.tbmp --depth 1|4|8|16|24 --coding plain|rle|lz [--transparent RRGGBB]\n");
  return 2;
}

std::optional<std::uint32_t> ParseColour(const char* text) {
  if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6) return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
  // Options start at argv[4] and come in name/value pairs: two pairs make 8 arguments and three
  // pairs make 10.
  if ((argc != 8 && argc != 10) || std::strcmp(argv[1], "encode") != 0) return Usage();
  unsigned depth = 0;
  std::string coding;
  std::optional<std::uint32_t> transparent;
  // If an option is repeated, the later value overrides the earlier one.
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--depth") == 0) {
      depth = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--coding") == 0) {
      coding = argv[i + 1];
    } else if (std::strcmp(argv[i], "--transparent") == 0) {
      transparent = ParseColour(argv[i + 1]);
      if (!transparent) return Usage();
    } else {
      return Usage();
    }
  }
  bmpw::WriteOptions options;
  // The lz coding keeps plain rows and compresses them with a 12-bit ring of 4096 bytes.
  if (coding == "rle") options.rows = bmpw::RowCoding::kRunLength;
  else if (coding == "lz") options.lzBits = 12;
  else if (coding != "plain") return Usage();

  const std::optional<Rgb> rgb = ReadPpm(argv[2]);
  if (!rgb) {
    std::fprintf(stderr, "bmpw: %s is not a binary PPM with 8-bit samples\n", argv[2]);
    return 1;
  }
  std::optional<bmpw::Image> image = ToImage(*rgb, depth);
  if (!image) {
    std::fprintf(stderr, "bmpw: depth %u cannot hold this picture\n", depth);
    return 1;
  }
  // Marking must follow ToImage, because it fills the drawn list of the Image that ToImage built,
  // one entry per pixel. EncodeBitmap then refuses the result unless the rows are 16-bit
  // run-length.
  if (transparent) MarkTransparent(*rgb, *transparent, *image);
  const auto record = bmpw::EncodeBitmap(*image, options);
  if (!record) {
    std::fprintf(stderr, "bmpw: coding %s does not take depth %u%s\n", coding.c_str(), depth,
                 transparent ? " with transparent pixels (16-bit rle only)" : "");
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
  // A failed open and a failed write both leave the stream failed, so this one check covers both.
  if (!out) {
    std::fprintf(stderr, "bmpw: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
