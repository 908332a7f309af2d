/*
 * Builds colour translation blocks that turn the colour indexes of a 2-, 4- or 8-bit image into
 * the display's pixels, with one builder per family of display modes. BuildColorTranslation picks
 * the builder for a mode, and ColorTranslationBytes gives the size that builder allocates, so the
 * two switches must stay in step. Every block comes from the imaging services' memory through
 * NewBlock, and a failed allocation comes back as null. The one- and four-byte builders fill 256
 * entries by table index. The 16-bit builders expand the table's pixels into a lookup by source
 * byte, and the indexed builder copies the inverse table's dither planes for each colour's cell.
 */
#include "imaging/colour_maps.h"

#include <array>
#include <cstring>

#include "imaging/imaging_services.h"

namespace movielib::imaging {
namespace {

// A null from the services is passed up by every builder as its own null answer.
std::uint8_t* NewBlock(std::size_t bytes) { return static_cast<std::uint8_t*>(Services().GetMemory(bytes)); }

// A translation of 256 entries of `kBytes` bytes, entry[index] = bytesOf(entry).
template <std::size_t kBytes, typename BytesOf>
std::uint8_t* BuildByIndex(const ColourTableView& table, BytesOf bytesOf) {
  // The block is 256 × kBytes, matching the 1024- and 256-byte sizes ColorTranslationBytes
  // answers. ForEachColour is asked for 256 indexes only, so entries the table does not give keep
  // the block's initial bytes.
  std::uint8_t* block = NewBlock(256 * kBytes);
  if (block == nullptr) return nullptr;
  table.ForEachColour(256, [&](unsigned index, const ColourTableEntry& e) {
    const std::array<std::uint8_t, kBytes> bytes = bytesOf(e);
    std::memcpy(block + index * kBytes, bytes.data(), kBytes);
  });
  return block;
}

// Any depth over 32 loses 32, so grey 36 works as 4.
int BaseDepth(int depth) { return depth > 32 ? depth - 32 : depth; }

// The 16-bit layouts: the table's pixels first (2^depth of them), then
// spread into a lookup by source byte of 8 / depth pixels each, leftmost
// pixel first.
template <typename PixelOf>
std::uint8_t* BuildSixteenBit(const ColourTableView& table, int depth, PixelOf pixelOf) {
  depth = BaseDepth(depth);
  // Checking the size before allocating means an unsupported depth returns null with nothing
  // allocated.
  const std::size_t bytes = SixteenBitTranslationBytes(depth);
  if (bytes == 0) return nullptr;
  std::uint16_t pixels[256] = {};
  // Only the first 2^depth indexes are read, so a 2-bit table's entry 4 is ignored; pixels the
  // table does not give stay 0.
  table.ForEachColour(1u << depth, [&](unsigned index, const ColourTableEntry& e) { pixels[index] = pixelOf(e); });
  std::uint8_t* block = NewBlock(bytes);
  if (block == nullptr) return nullptr;
  const unsigned perByte = 8u / static_cast<unsigned>(depth);
  const unsigned mask = (1u << depth) - 1u;
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned k = 0; k < perByte; ++k) {
      // Pixel k of a byte sits at shift 8 − depth × (k + 1), leftmost first. At depth 2, byte 0x1B
      // gives shifts 6, 4, 2 and 0, so pixels 0, 1, 2 and 3, stored in native byte order as
      // entries 0x1B × 4 to 0x1B × 4 + 3.
      const unsigned pixel = (b >> (8u - static_cast<unsigned>(depth) * (k + 1))) & mask;
      std::memcpy(block + (b * perByte + k) * 2, &pixels[pixel], 2);
    }
  }
  return block;
}

// The top five bits of red go to bits 10–14, green to 5–9 and blue to 0–4. For example, (0x12,
// 0x34, 0x56) gives 0x800 | 0xC0 | 0x0A = 0x8CA.
std::uint16_t Pixel555(const ColourTableEntry& e) {
  return static_cast<std::uint16_t>(((e.red & 0xF8) << 7) | ((e.green & 0xF8) << 2) | (e.blue >> 3));
}
// Green keeps six bits here, so the same colour gives 0x1000 | 0x1A0 | 0x0A = 0x11AA.
std::uint16_t Pixel565(const ColourTableEntry& e) {
  return static_cast<std::uint16_t>(((e.red & 0xF8) << 8) | ((e.green & 0xFC) << 3) | (e.blue >> 3));
}

}  // namespace

// The size is 256 source bytes × 2 bytes a pixel × 8 / depth pixels a byte: 2048 for depth 2, 1024
// for 4 and 512 for 8.
std::size_t SixteenBitTranslationBytes(int depth) {
  switch (BaseDepth(depth)) {
    case 2:
      return 4 * 512;
    case 4:
      return 2 * 512;
    case 8:
      return 512;
    default:
      return 0;
  }
}

std::uint8_t* BuildColorMapQuad(const ColourTableView& table) {
  return BuildByIndex<4>(table, [](const ColourTableEntry& e) {
    return std::array<std::uint8_t, 4>{e.blue, e.green, e.red, 0};
  });
}

std::uint8_t* BuildColorMapGray(const ColourTableView& table) {
  return BuildByIndex<1>(table, [](const ColourTableEntry& e) {
    // The weights sum to 16, so the shift gives a weighted mean that stays within a byte; white
    // gives 255.
    return std::array<std::uint8_t, 1>{static_cast<std::uint8_t>((5 * e.red + 9 * e.green + 2 * e.blue) >> 4)};
  });
}

std::uint8_t* BuildColorMapIndexed(const ColourTableView& table,
                                   std::span<const std::uint8_t, kColourLookupBytes> colourLookup,
                                   std::uint8_t* refill) {
  // A refilled block is written in place and nothing is allocated.
  std::uint8_t* block = refill != nullptr ? refill : NewBlock(kIndexedTranslationBytes);
  if (block == nullptr) return nullptr;
  table.ForEachColour(256, [&](unsigned index, const ColourTableEntry& e) {
    const unsigned cell = ColourCell(e.red, e.green, e.blue);
    // Rows 4 to 6 repeat planes 0 to 2. For example, a colour in cell c puts plane 1's byte at
    // kCellCount + c into row 5, at the colour's own index.
    for (unsigned row = 0; row < 7; ++row) block[row * 256 + index] = colourLookup[(row % 4) * kCellCount + cell];
  });
  return block;
}

std::uint8_t* BuildColorMap555(const ColourTableView& table, int depth) {
  return BuildSixteenBit(table, depth, Pixel555);
}

std::uint8_t* BuildColorMap565(const ColourTableView& table, int depth) {
  return BuildSixteenBit(table, depth, Pixel565);
}

std::uint8_t* BuildColorMap565Swapped(const ColourTableView& table, int depth) {
  return BuildSixteenBit(table, depth, [](const ColourTableEntry& e) {
    const std::uint16_t v = Pixel565(e);
    // Swapping the bytes turns 0x11AA into 0xAA11.
    return static_cast<std::uint16_t>((v << 8) | (v >> 8));
  });
}

std::uint8_t* BuildColorMapRGB24(const ColourTableView& table) {
  return BuildByIndex<4>(table, [](const ColourTableEntry& e) {
    return std::array<std::uint8_t, 4>{e.red, e.green, e.blue, 0};
  });
}

std::uint8_t* BuildColorMapBGR24(const ColourTableView& table) {
  return BuildByIndex<4>(table, [](const ColourTableEntry& e) {
    return std::array<std::uint8_t, 4>{e.blue, e.green, e.red, 0};
  });
}

std::uint8_t* BuildColorMap32(const ColourTableView& table, DisplayMode mode) {
  using Quad = std::array<std::uint8_t, 4>;
  switch (mode) {
    case DisplayMode::kXrgb32:
      return BuildByIndex<4>(table, [](const ColourTableEntry& e) { return Quad{0, e.red, e.green, e.blue}; });
    case DisplayMode::kRgbx32:
      return BuildByIndex<4>(table, [](const ColourTableEntry& e) { return Quad{e.red, e.green, e.blue, 0}; });
    case DisplayMode::kXbgr32:
      return BuildByIndex<4>(table, [](const ColourTableEntry& e) { return Quad{0, e.blue, e.green, e.red}; });
    case DisplayMode::kBgrx32:
      return BuildByIndex<4>(table, [](const ColourTableEntry& e) { return Quad{e.blue, e.green, e.red, 0}; });
    default:
      return nullptr;
  }
}

}  // namespace movielib::imaging

namespace movielib::imaging {

std::uint8_t* BuildColorTranslation(DisplayMode mode, const ColourTableView& table, int depth,
                                    const std::uint8_t* colourLookup, std::uint8_t* refill) {
  switch (mode) {
    case DisplayMode::kDib:
      return BuildColorMapQuad(table);
    case DisplayMode::kMonochrome:
      return BuildColorMapGray(table);
    case DisplayMode::kPacked16Colour:
    case DisplayMode::kPlanar16Colour:
    case DisplayMode::kPalette8:
      // Only the indexed modes read colourLookup and refill, and only the 16-bit modes read depth.
      if (colourLookup == nullptr) return nullptr;
      return BuildColorMapIndexed(
          table, std::span<const std::uint8_t, kColourLookupBytes>(colourLookup, kColourLookupBytes), refill);
    case DisplayMode::k555:
    case DisplayMode::k555TwoPlanes:
      return BuildColorMap555(table, depth);
    case DisplayMode::k565:
      return BuildColorMap565(table, depth);
    case DisplayMode::k565Swapped:
      return BuildColorMap565Swapped(table, depth);
    case DisplayMode::kRgb24:
      return BuildColorMapRGB24(table);
    case DisplayMode::kBgr24:
      return BuildColorMapBGR24(table);
    case DisplayMode::kXrgb32:
    case DisplayMode::kRgbx32:
    case DisplayMode::kXbgr32:
    case DisplayMode::kBgrx32:
      return BuildColorMap32(table, mode);
    default:
      return nullptr;
  }
}

std::size_t ColorTranslationBytes(DisplayMode mode, int depth) {
  switch (mode) {
    case DisplayMode::kDib:
      return kQuadTranslationBytes;
    case DisplayMode::kMonochrome:
      return kGrayTranslationBytes;
    case DisplayMode::kPacked16Colour:
    case DisplayMode::kPlanar16Colour:
    case DisplayMode::kPalette8:
      return kIndexedTranslationBytes;
    case DisplayMode::k555:
    case DisplayMode::k555TwoPlanes:
    case DisplayMode::k565:
    case DisplayMode::k565Swapped:
      return SixteenBitTranslationBytes(depth);
    case DisplayMode::kRgb24:
    case DisplayMode::kBgr24:
    case DisplayMode::kXrgb32:
    case DisplayMode::kRgbx32:
    case DisplayMode::kXbgr32:
    case DisplayMode::kBgrx32:
      return kLongTranslationBytes;
    default:
      return 0;
  }
}

}  // namespace movielib::imaging
