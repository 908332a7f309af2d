// bmpw: writes tBMP bitmap records from binary PPM (P6) pictures.
//   bmpw encode IN.ppm OUT.tbmp --depth 1|4|8|16|24 --coding plain|rle|lz
// Depths up to 8 build a colour table of the picture's colours, which must
// fit in 2^depth entries.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_writer.h"

namespace {

struct Rgb {
  std::vector<std::uint8_t> bytes;  // red, green, blue per pixel
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

std::optional<Rgb> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  long width = 0, height = 0, maxValue = 0;
  if (!(in >> magic >> width >> height >> maxValue) || magic != "P6" || maxValue != 255) return std::nullopt;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return std::nullopt;
  in.get();  // the single white space before the pixels
  Rgb rgb;
  rgb.width = static_cast<std::uint16_t>(width);
  rgb.height = static_cast<std::uint16_t>(height);
  rgb.bytes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.bytes.data()), static_cast<std::streamsize>(rgb.bytes.size())))
    return std::nullopt;
  return rgb;
}

std::optional<bmpw::Image> ToImage(const Rgb& rgb, unsigned depth) {
  bmpw::Image image;
  image.width = rgb.width;
  image.height = rgb.height;
  image.bitsPerPixel = depth;
  const std::size_t count = std::size_t{rgb.width} * rgb.height;
  if (depth == 24 || depth == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t r = rgb.bytes[3 * i], g = rgb.bytes[3 * i + 1], b = rgb.bytes[3 * i + 2];
      if (depth == 24) {
        image.pixels.insert(image.pixels.end(), {b, g, r});
      } else {
        const unsigned word = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
      }
    }
    return image;
  }
  std::map<std::uint32_t, unsigned> index;
  const std::size_t rowBytes = (std::size_t{rgb.width} * depth + 7) / 8;
  image.pixels.assign(rowBytes * rgb.height, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t key = rgb.bytes[3 * i] << 16 | rgb.bytes[3 * i + 1] << 8 | rgb.bytes[3 * i + 2];
    auto [it, added] = index.emplace(key, static_cast<unsigned>(image.colors.size()));
    if (added) {
      if (image.colors.size() == (std::size_t{1} << depth)) return std::nullopt;
      image.colors.push_back({rgb.bytes[3 * i], rgb.bytes[3 * i + 1], rgb.bytes[3 * i + 2]});
    }
    const std::size_t x = i % rgb.width, y = i / rgb.width;
    const std::size_t bit = x * depth;
    const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
    image.pixels[y * rowBytes + bit / 8] |= static_cast<std::uint8_t>(it->second << shift);
  }
  return image;
}

int Usage() {
  std::fprintf(stderr, "usage: bmpw encode IN.ppm OUT.tbmp --depth 1|4|8|16|24 --coding plain|rle|lz\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 || std::strcmp(argv[1], "encode") != 0) return Usage();
  unsigned depth = 0;
  std::string coding;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--depth") == 0) depth = static_cast<unsigned>(std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--coding") == 0) coding = argv[i + 1];
    else return Usage();
  }
  bmpw::WriteOptions options;
  if (coding == "rle") options.rows = bmpw::RowCoding::kRunLength;
  else if (coding == "lz") options.lzBits = 12;
  else if (coding != "plain") return Usage();

  const std::optional<Rgb> rgb = ReadPpm(argv[2]);
  if (!rgb) {
    std::fprintf(stderr, "bmpw: %s is not a binary PPM with 8-bit samples\n", argv[2]);
    return 1;
  }
  const std::optional<bmpw::Image> image = ToImage(*rgb, depth);
  if (!image) {
    std::fprintf(stderr, "bmpw: depth %u cannot hold this picture\n", depth);
    return 1;
  }
  const auto record = bmpw::EncodeBitmap(*image, options);
  if (!record) {
    std::fprintf(stderr, "bmpw: coding %s does not take depth %u\n", coding.c_str(), depth);
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(record->data()), static_cast<std::streamsize>(record->size()));
  if (!out) {
    std::fprintf(stderr, "bmpw: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
