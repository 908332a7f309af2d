// The per-mode routine tables, and the standard band geometry.
#include <bit>

#include "imaging/blitters.h"
#include "imaging/dither_blitters.h"
#include "imaging/pixel_rows.h"

namespace movielib::imaging {

// Pixels are read and written as the screen stores them: little-endian
// words, as on every processor this library is built for.
static_assert(std::endian::native == std::endian::little);

// Returns the length in bytes of one destination row of `width` pixels. A nonzero IndexRowBytes
// result is returned as is. Zero falls through to the direct-colour lengths, and a mode that no
// case accepts gets 0.
std::size_t DestRowBytes(DisplayMode mode, std::size_t width) {
  if (const std::size_t index = IndexRowBytes(mode, width); index != 0) return index;
  switch (BytesPerPixel(mode)) {
    case 2:
      return mode == DisplayMode::k555 || mode == DisplayMode::k555TwoPlanes || mode == DisplayMode::k565 ||
                     mode == DisplayMode::k565Swapped
                 ? width * 2
                 : 0;
    case 3:
      // Rows stay an even number of bytes: width 5 gives 15, rounded up to 16.
      return RoundUp(width * 3, 2);
    case 4:
      return width * 4;
    default:
      // k555TwoPlanes gets two bytes per pixel here too, when BytesPerPixel reports it as other
      // than 2, 3 or 4.
      return mode == DisplayMode::k555TwoPlanes ? width * 2 : 0;
  }
}

// Both strides are positive and equal the standard row lengths, so row n starts n strides past
// each pointer. Callers that need bottom-up or padded rows overwrite the strides afterwards.
BlitBand StandardBand(const std::uint8_t* source, int sourceDepth, std::uint8_t* dest, DisplayMode mode,
                      std::uint16_t width, std::uint16_t rows) {
  BlitBand band;
  band.source = source;
  band.sourceStride = static_cast<std::ptrdiff_t>(SourceRowBytes(sourceDepth, width));
  band.dest = dest;
  band.destStride = static_cast<std::ptrdiff_t>(DestRowBytes(mode, width));
  band.width = width;
  band.rows = rows;
  return band;
}

// The tables are function-local statics returned by address. k555, kMono, kIndex4 and kIndex8 fill
// all four direct slots and leave `sixteen` null. The others leave direct[3] null, and FindBlitter
// relies on that null to tell the two layouts apart.
const BlitterTable* BlitterTableFor(DisplayMode mode) {
  static const BlitterTable k555{
      {Blit555From1, Blit555From16, Blit555From24, Blit555From32}, {Blit16From2, Blit16From4, Blit16From8}, nullptr};
  static const BlitterTable k565{
      {Blit16From1, Blit565From24, Blit565From32}, {Blit16From2, Blit16From4, Blit16From8}, Blit16From16};
  static const BlitterTable k565Swapped{
      {Blit16From1, Blit565SwappedFrom24, Blit565SwappedFrom32}, {Blit16From2, Blit16From4, Blit16From8}, Blit16From16};
  static const BlitterTable kRgb24{
      {Blit24From1, BlitRGB24From24, BlitRGB24From32}, {Blit24From2, Blit24From4, Blit24From8}, BlitRGB24From16};
  static const BlitterTable kBgr24{
      {Blit24From1, BlitBGR24From24, BlitBGR24From32}, {Blit24From2, Blit24From4, Blit24From8}, BlitBGR24From16};
  static const BlitterTable k32{
      {Blit32From1, Blit32From24, Blit32From32}, {Blit32From2, Blit32From4, Blit32From8}, Blit32From16};
  static const BlitterTable kMono{{BlitMonoFrom1, BlitMonoFrom16, BlitMonoFrom24, BlitMonoFrom32},
                                  {BlitMonoFrom2, BlitMonoFrom4, BlitMonoFrom8},
                                  nullptr};
  static const BlitterTable kIndex4{{BlitIndex4From1, BlitIndex4From16, BlitIndex4From24, BlitIndex4From32},
                                    {BlitIndex4From2, BlitIndex4From4, BlitIndex4From8},
                                    nullptr};
  static const BlitterTable kIndex8{{BlitIndex8From1, BlitIndex8From16, BlitIndex8From24, BlitIndex8From32},
                                    {BlitIndex8From2, BlitIndex8From4, BlitIndex8From8},
                                    nullptr};
  // Some modes share a table: the two 5-5-5 modes, the packed and planar 16-colour modes, and the
  // four 32-bit orders, whose routines take their byte order from tables.mode.
  switch (mode) {
    case DisplayMode::kMonochrome:
      return &kMono;
    case DisplayMode::kPacked16Colour:
    case DisplayMode::kPlanar16Colour:
      return &kIndex4;
    case DisplayMode::kPalette8:
      return &kIndex8;
    case DisplayMode::k555:
    case DisplayMode::k555TwoPlanes:
      return &k555;
    case DisplayMode::k565:
      return &k565;
    case DisplayMode::k565Swapped:
      return &k565Swapped;
    case DisplayMode::kRgb24:
      return &kRgb24;
    case DisplayMode::kBgr24:
      return &kBgr24;
    case DisplayMode::kXrgb32:
    case DisplayMode::kRgbx32:
    case DisplayMode::kXbgr32:
    case DisplayMode::kBgrx32:
      return &k32;
    default:
      return nullptr;
  }
}

// Depth 1 and the indexed depths sit in the same slots in both layouts, so they are answered
// before the layout matters.
Blitter FindBlitter(DisplayMode mode, int sourceDepth) {
  const BlitterTable* table = BlitterTableFor(mode);
  if (table == nullptr) return nullptr;
  switch (sourceDepth) {
    case 2:
      return table->indexed[0];
    case 4:
      return table->indexed[1];
    case 8:
      return table->indexed[2];
    case 1:
      return table->direct[0];
    default:
      break;
  }
  // Modes 2 to 6 and 8 keep their 16-bit routine in the direct table's
  // slot 1, the others in the table of their own.
  const bool fourSlots = table->direct[3] != nullptr;
  // For kRgb24 at depth 24, direct[3] is null, so slot 1 gives BlitRGB24From24. For k555 at depth
  // 24, slot 2 gives Blit555From24.
  switch (sourceDepth) {
    case 16:
      return fourSlots ? table->direct[1] : table->sixteen;
    case 24:
      return table->direct[fourSlots ? 2 : 1];
    case 32:
      return table->direct[fourSlots ? 3 : 2];
    default:
      return nullptr;
  }
}

}  // namespace movielib::imaging
