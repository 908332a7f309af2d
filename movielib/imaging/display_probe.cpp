/*
 * Works out the display mode by passing small bitmaps through the device's conversion and checking
 * the bytes it reads back. ProbeDisplayMode picks one test from the screen's caps. Palette screens
 * read the system palette. 1-bit, 4-bit and four-plane screens compare short fixed bitmaps. 16-,
 * 24- and 32-bit screens and two-plane screens convert the 256 x 5 probe image and try each
 * candidate layout in turn. A test that passes builds the tables its mode needs in blocks from the
 * imaging services and hands them back in the ProbeOutcome. A failed read, size, match or
 * allocation leaves the default outcome, mode kDib, and any blocks already taken are released by
 * their ServicesBlock owners.
 */
#include "imaging/display_probe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "imaging/inverse_table.h"
#include "imaging/mono_dither.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

// 256 pixels let each ramp hold every 8-bit value once: pixel i of a ramp has value i.
constexpr int kProbeWidth = 256;
constexpr int kProbeRows = 5;
// Read-back rows, top-down.
enum ProbeRow { kRedRamp, kGreenRamp, kBlueRamp, kGreyRamp, kAlternating };
// 256 x 5 x 4 bytes is the read-back size at 32 bits, the largest the probe asks for.
constexpr std::size_t kReadBackCapacity = 5120;

// 256 x 5 at 24 bits, bottom-up: from the bottom, alternating black and
// white (black first), then ramps of grey, blue, green and red.
ProbeBitmap MakeProbeImage() {
  ProbeBitmap image;
  image.width = kProbeWidth;
  image.height = kProbeRows;
  image.bitsPerPixel = 24;
  // A row is 256 x 3 = 768 bytes, already a multiple of 4, so rows need no padding.
  image.bits.resize(kProbeWidth * 3 * kProbeRows);
  for (int i = 0; i < kProbeWidth; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    // Even pixels are black and odd ones white, so pixel 0 of the alternating row is black.
    const std::uint8_t alternating = i % 2 == 0 ? 0x00 : 0xFF;
    // Each memory row from the bottom, bytes blue, green, red.
    const std::array<std::array<std::uint8_t, 3>, kProbeRows> rows = {{
        {alternating, alternating, alternating},
        {v, v, v},
        {v, 0, 0},
        {0, v, 0},
        {0, 0, v},
    }};
    // Memory row r counts from the bottom, so memory row 4 (red) reads back first, which matches
    // kRedRamp = 0.
    for (int r = 0; r < kProbeRows; ++r) std::memcpy(&image.bits[(r * kProbeWidth + i) * 3], rows[r].data(), 3);
  }
  return image;
}

// The probe image's colour of read-back row `row`, pixel i.
struct Rgb {
  unsigned r, g, b;
};
// Mirrors MakeProbeImage in read-back order, with the alternating row as the default case.
Rgb Expected(int row, int i) {
  const auto v = static_cast<unsigned>(i);
  switch (row) {
    case kRedRamp:
      return {v, 0, 0};
    case kGreenRamp:
      return {0, v, 0};
    case kBlueRamp:
      return {0, 0, v};
    case kGreyRamp:
      return {v, v, v};
    default:
      return i % 2 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  }
}

// 5-5-5 tolerance: a ramp's own channel, and every channel of the grey
// ramp, may read its 5-bit step or the next one up; the other channels of a
// ramp row must be 0. In the alternating row a black pixel may carry each
// channel's lowest bit. `keepTopBit` makes bit 15 count.
bool Matches555(unsigned pixel, int row, int i, bool keepTopBit) {
  // Clearing bit 15 lets a 16-bit screen leave its unused top bit set; the final bit-15 check then
  // always passes.
  if (!keepTopBit) pixel &= 0x7FFF;
  const Rgb e = Expected(row, i);
  // 0x0421 is bits 0, 5 and 10, the lowest bit of each channel; a white pixel must be exactly
  // 0x7FFF.
  if (row == kAlternating) return e.r == 0 ? (pixel & ~0x0421u) == 0 : pixel == 0x7FFF;
  // Channels in the order of the ramp rows: red, green, blue.
  const unsigned actual[3] = {(pixel >> 10) & 0x1F, (pixel >> 5) & 0x1F, pixel & 0x1F};
  // The 5-bit step is the 8-bit value shifted right by 3: pixel 13 wants 1, and on its own ramp it
  // may also read 2.
  const unsigned wanted[3] = {e.r >> 3, e.g >> 3, e.b >> 3};
  for (int channel = 0; channel < 3; ++channel) {
    // kRedRamp + channel names the row whose ramp is this channel, because the row order and the
    // channel order are both red, green, blue.
    const bool mayRoundUp = row == kGreyRamp || row == kRedRamp + channel;
    if (actual[channel] != wanted[channel] && !(mayRoundUp && actual[channel] == wanted[channel] + 1)) return false;
  }
  return (pixel >> 15) == 0;
}

// For grey pixel 200 this gives (25 << 11) | (50 << 5) | 25 = 0xCE59, with green keeping 6 bits.
unsigned Exact565(int row, int i) {
  const Rgb e = Expected(row, i);
  return ((e.r >> 3) << 11) | ((e.g >> 2) << 5) | (e.b >> 3);
}

// 0xCE59 becomes 0x59CE.
unsigned Swap16(unsigned v) { return ((v << 8) | (v >> 8)) & 0xFFFF; }

template <typename Check>
bool EveryPixel(Check check, int firstAlternating = 0) {
  for (int row = 0; row < kProbeRows; ++row) {
    for (int i = row == kAlternating ? firstAlternating : 0; i < kProbeWidth; ++i) {
      if (!check(row, i)) return false;
    }
  }
  return true;
}

DisplayMode SixteenBitMode(std::span<const std::uint8_t> bytes) {
  // Each row is 256 x 2 = 512 bytes, and each pixel is read little-endian.
  auto pixel = [&](int row, int i) { return unsigned{platform::LoadLittleEndianU16(&bytes[row * 512 + 2 * i])}; };
  // The tolerant 5-5-5 check runs first and skips black pixel 0 of the alternating row. 5-6-5 and
  // its swapped form must match every pixel exactly.
  if (EveryPixel([&](int row, int i) { return Matches555(pixel(row, i), row, i, false); }, 1)) return DisplayMode::k555;
  if (EveryPixel([&](int row, int i) { return pixel(row, i) == Exact565(row, i); })) return DisplayMode::k565;
  if (EveryPixel([&](int row, int i) { return pixel(row, i) == Swap16(Exact565(row, i)); })) {
    return DisplayMode::k565Swapped;
  }
  return DisplayMode::kDib;
}

DisplayMode TwentyFourBitMode(std::span<const std::uint8_t> bytes) {
  auto matches = [&](int row, int i, bool redFirst) {
    const Rgb e = Expected(row, i);
    const std::uint8_t* p = &bytes[row * 768 + 3 * i];
    return p[0] == (redFirst ? e.r : e.b) && p[1] == e.g && p[2] == (redFirst ? e.b : e.r);
  };
  // As with 5-5-5, RGB skips alternating pixel 0, while BGR checks every pixel.
  if (EveryPixel([&](int row, int i) { return matches(row, i, true); }, 1)) return DisplayMode::kRgb24;
  if (EveryPixel([&](int row, int i) { return matches(row, i, false); })) return DisplayMode::kBgr24;
  return DisplayMode::kDib;
}

DisplayMode ThirtyTwoBitMode(std::span<const std::uint8_t> bytes) {
  struct Order {
    DisplayMode mode;
    int red, green, blue;  // byte positions; the fourth byte is ignored
  };
  // The orders are tried in this sequence, and the first one that matches every pixel wins. For
  // kXrgb32, red is byte 1.
  const Order orders[] = {{DisplayMode::kXbgr32, 3, 2, 1},
                          {DisplayMode::kXrgb32, 1, 2, 3},
                          {DisplayMode::kRgbx32, 0, 1, 2},
                          {DisplayMode::kBgrx32, 2, 1, 0}};
  for (const Order& o : orders) {
    const bool all = EveryPixel([&](int row, int i) {
      const Rgb e = Expected(row, i);
      // Each row is 256 x 4 = 1024 bytes.
      const std::uint8_t* p = &bytes[row * 1024 + 4 * i];
      return p[o.red] == e.r && p[o.green] == e.g && p[o.blue] == e.b;
    });
    if (all) return o.mode;
  }
  return DisplayMode::kDib;
}

bool TwoPlanesAre555(std::span<const std::uint8_t> bytes) {
  return EveryPixel([&](int row, int i) {
    // Each 512-byte row holds plane 0 (the low bytes) in its first 256 bytes and plane 1 (the high
    // bytes) in the next 256.
    const unsigned pixel = bytes[row * 512 + i] | (bytes[row * 512 + 256 + i] << 8);
    // With keepTopBit set, bit 15 must be 0 and white must be exactly 0x7FFF, and no pixel is
    // skipped.
    return Matches555(pixel, row, i, true);
  });
}

std::optional<std::vector<std::uint8_t>> ReadProbe(DisplayDevice& device, std::size_t expectedBytes) {
  // Up to 5120 bytes are allowed at every depth. The length must then be exactly 256 x 5 x the
  // pixel size (2560, 3840 or 5120); any other length, or a refused conversion, gives nullopt.
  auto bytes = device.ConvertAndReadBack(MakeProbeImage(), kReadBackCapacity);
  if (!bytes || bytes->size() != expectedBytes) return std::nullopt;
  return bytes;
}

ServicesBlock<std::uint8_t> NewBytes(std::size_t n) {
  // The block is empty when GetMemory returns null, and callers test it with !block.
  return ServicesBlock<std::uint8_t>(static_cast<std::uint8_t*>(Services().GetMemory(n)));
}

// The inverse colour table and its dither planes of a palette.
ServicesBlock<std::uint8_t> ColourLookupFor(std::span<const std::uint32_t> colours) {
  // A failed allocation returns the empty block with nothing built.
  ServicesBlock<std::uint8_t> block = NewBytes(kColourLookupBytes);
  if (!block) return block;
  const std::span<std::uint8_t, kColourLookupBytes> planes(block.get(), kColourLookupBytes);
  // The inverse table and then its dither planes are written into the same block.
  BuildInverseColorTable(planes, colours);
  BuildDitherPlanes(planes, colours);
  return block;
}

ProbeOutcome PaletteTest(DisplayDevice& device) {
  ProbeOutcome outcome;
  std::array<std::uint32_t, 256> colours{};
  // This first read only shows the palette is readable before memory is taken; its contents are
  // overwritten below.
  if (!device.ReadSystemPalette(colours)) return outcome;
  // 2 x 256 entries x 4 bytes make two copies; only the first is filled here.
  ServicesBlock<std::uint32_t> copies(static_cast<std::uint32_t*>(Services().GetMemory(2 * 256 * 4)));
  if (!copies) return outcome;
  if (!device.ReadSystemPalette(std::span<std::uint32_t, 256>(copies.get(), 256))) return outcome;
  // The flags byte of a system-palette entry is no reason to leave the
  // colour out of matching.
  for (std::size_t i = 0; i < 256; ++i) colours[i] = copies.get()[i] & 0x00FFFFFFu;
  ServicesBlock<std::uint8_t> lookup = ColourLookupFor(colours);
  // If this fails, the copies are released when `copies` goes out of scope.
  if (!lookup) return outcome;
  outcome.mode = DisplayMode::kPalette8;
  outcome.systemPalettes = std::move(copies);
  outcome.colourLookup = std::move(lookup);
  return outcome;
}

// The 16-colour tests: a 16 x 1 bitmap of the driver's colours whose pixels
// are the indexes 0 to 15 must read back as the packed or the planar form
// of the same indexes.
ProbeOutcome SixteenColourTest(DisplayDevice& device, bool planar) {
  ProbeOutcome outcome;
  const std::optional<std::array<std::uint32_t, 16>> colours = device.DeviceColours16();
  if (!colours) return outcome;
  ProbeBitmap bitmap;
  bitmap.width = 16;
  bitmap.height = 1;
  bitmap.bitsPerPixel = 4;
  bitmap.colours.assign(colours->begin(), colours->end());
  // These are the indexes 0 to 15, two a byte with the first in the high nibble.
  bitmap.bits = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const std::vector<std::uint8_t> expected =
      planar ? std::vector<std::uint8_t>{0x55, 0x55, 0x33, 0x33, 0x0F, 0x0F, 0x00, 0xFF} : bitmap.bits;
  const auto read = device.ConvertAndReadBack(bitmap, expected.size());
  // A longer read-back is accepted, and only its first 8 bytes are compared.
  if (!read || read->size() < expected.size() || !std::equal(expected.begin(), expected.end(), read->begin())) {
    return outcome;
  }
  ServicesBlock<std::uint8_t> lookup = ColourLookupFor(*colours);
  if (!lookup) return outcome;
  if (planar) {
    // The table is 256 entries x 4 bytes.
    ServicesBlock<std::uint8_t> split = NewBytes(1024);
    if (!split) return outcome;
    BuildPlaneSplitTable(split.get());
    outcome.planeSplit = std::move(split);
  }
  outcome.mode = planar ? DisplayMode::kPlanar16Colour : DisplayMode::kPacked16Colour;
  outcome.colourLookup = std::move(lookup);
  return outcome;
}

// A 64 x 1 bitmap of 32 white pixels, then 32 black, must read back with
// white as 1 bits; the screen then dithers through the monochrome table.
ProbeOutcome MonochromeTest(DisplayDevice& device) {
  ProbeOutcome outcome;
  ProbeBitmap bitmap;
  bitmap.width = 64;
  bitmap.height = 1;
  bitmap.bitsPerPixel = 1;
  bitmap.colours = {0xFFFFFF, 0x000000};
  // Index 0 is white and 1 is black, so the first 32 pixels are white. The expected bytes are the
  // inverse because the screen stores white as 1.
  bitmap.bits = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::array<std::uint8_t, 8> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  const auto read = device.ConvertAndReadBack(bitmap, expected.size());
  if (!read || read->size() < expected.size() || !std::equal(expected.begin(), expected.end(), read->begin())) {
    return outcome;
  }
  ServicesBlock<std::uint8_t> lookup = NewBytes(kColourLookupBytes);
  if (!lookup) return outcome;
  BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes>(lookup.get(), kColourLookupBytes));
  outcome.mode = DisplayMode::kMonochrome;
  outcome.colourLookup = std::move(lookup);
  return outcome;
}

// Gives a mode with no tables, for the layouts that need none.
ProbeOutcome Only(DisplayMode mode) {
  ProbeOutcome outcome;
  outcome.mode = mode;
  return outcome;
}

}  // namespace

// The table must hold 1024 bytes. For b = 0x3C (first pixel 0011, second 1100), bytes 0 to 3 are
// 2, 2, 1, 1.
void BuildPlaneSplitTable(std::uint8_t* table) {
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned first = b >> 4;
    const unsigned second = b & 0xF;
    for (unsigned k = 0; k < 4; ++k) {
      table[4 * b + k] = static_cast<std::uint8_t>(((first >> (3 - k)) & 1u) | (((second >> (3 - k)) & 1u) << 1));
    }
  }
}

ProbeOutcome ProbeDisplayMode(DisplayDevice& device, const DisplayCaps& caps) {
  if (caps.paletteSize != 0) {
    // A palette screen other than 256 entries at 8 bits gets the default outcome, kDib, with no
    // test run.
    return caps.paletteSize == 256 && caps.bitsPerPixel == 8 ? PaletteTest(device) : ProbeOutcome{};
  }
  // Screens with 0 or 1 planes are chosen by bits per pixel alone.
  if (caps.planes < 2) {
    switch (caps.bitsPerPixel) {
      case 1:
        return MonochromeTest(device);
      case 4:
        return SixteenColourTest(device, false);
      case 16:
        if (auto bytes = ReadProbe(device, 2560)) return Only(SixteenBitMode(*bytes));
        return {};
      case 24:
        if (auto bytes = ReadProbe(device, 3840)) return Only(TwentyFourBitMode(*bytes));
        return {};
      case 32:
        if (auto bytes = ReadProbe(device, 5120)) return Only(ThirtyTwoBitMode(*bytes));
        return {};
      default:
        return {};
    }
  }
  // Four 1-bit planes are tested as planar 16-colour.
  if (caps.planes == 4 && caps.bitsPerPixel == 1) return SixteenColourTest(device, true);
  if (caps.planes == 2 && caps.bitsPerPixel == 8) {
    // Two planes of 8 bits read back 2 x 256 x 5 bytes.
    if (auto bytes = ReadProbe(device, 2560); bytes && TwoPlanesAre555(*bytes)) {
      return Only(DisplayMode::k555TwoPlanes);
    }
  }
  // Every other combination of caps falls back to kDib.
  return {};
}

}  // namespace movielib::imaging
