// Colour conversions against a palette: RGB to the nearest entry, and
// palette indices to RGB.
#include <limits>

#include "gfx/palette/gfx_palette_record.h"

namespace vorlak::gfx {
namespace {

// The two kind bits that choose the search set; a colour with neither or both of them set searches
// every candidate.
constexpr std::uint8_t kSearchBits = GfxColor::kKindStaticOnly | GfxColor::kKindOwnOnly;

// True for a static index or one inside the palette's own colours; with 20 reserved and 40 own
// colours, 49 is valid and 50 through 245 are not.
bool IsValidIndex(const PaletteRecord& palette, int index) {
  return index < kPaletteSize && (IsStaticIndex(index) || (index >= FirstOwnIndex() && index < EndOwnIndex(palette)));
}

// Squared RGB distance; at most 3 × 255² = 195075, well inside an int.
int SquaredDistance(const PaletteEntry& entry, GfxColor color) {
  const int red = entry.red - color.Red();
  const int green = entry.green - color.Green();
  const int blue = entry.blue - color.Blue();
  return red * red + green * green + blue * blue;
}

// The first entry with the smallest distance among the candidates the
// colour's kind allows: lower static colours, own colours, upper static
// colours, in index order.
std::uint16_t Nearest(const PaletteRecord& palette, GfxColor color) {
  // Own-only turns off both static ranges and static-only turns off the own range. The ranges run
  // in index order, so the strict comparison below keeps the lowest index among equal distances.
  // An own-only search of a palette with no own colours scans nothing and returns 0.
  const std::uint8_t search = color.Kind() & kSearchBits;
  const bool statics = search != GfxColor::kKindOwnOnly;
  const bool own = search != GfxColor::kKindStaticOnly;
  const int half = State().reservedCount / 2;
  const struct {
    bool use;
    int begin;
    int end;
  } ranges[] = {
      {statics, 0, half},
      {own, half, EndOwnIndex(palette)},
      {statics, kPaletteSize - half, kPaletteSize},
  };
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (const auto& range : ranges) {
    if (!range.use) continue;
    for (int i = range.begin; i < range.end; ++i) {
      const int distance = SquaredDistance(palette.entries[i], color);
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
        // Nothing can beat an exact match, so the scan stops early.
        if (distance == 0) return static_cast<std::uint16_t>(best);
      }
    }
  }
  return static_cast<std::uint16_t>(best);
}

}  // namespace
}  // namespace vorlak::gfx

using namespace vorlak::gfx;

std::uint16_t gfxNearestIndex(GfxPalette* handle, GfxColor color) {
  PaletteRecord* palette = CheckPalette(handle, true);
  if (palette == nullptr) return kGfxFailed;
  // Index and no-colour inputs are settled by gfxColorToIndex, which checks the index and sets the
  // error.
  if (color.IsNone() || color.IsIndex()) return gfxColorToIndex(handle, color);
  SetError(0);
  return Nearest(*palette, color);
}

std::uint16_t gfxColorToIndex(GfxPalette* handle, GfxColor color) {
  PaletteRecord* palette = CheckPalette(handle, true);
  if (palette == nullptr) return kGfxFailed;
  if (color.IsNone() || (color.IsIndex() && !IsValidIndex(*palette, color.Index()))) {
    SetError(kGfxErrNoColor);
    return kGfxFailed;
  }
  SetError(0);
  return color.IsIndex() ? color.Index() : Nearest(*palette, color);
}

PaletteEntry gfxColorToRGB(GfxPalette* handle, GfxColor color) {
  // Flags 255 mark a failed conversion; each successful path below returns flags 0.
  PaletteEntry result{0, 0, 0, 255};
  PaletteRecord* palette = CheckPalette(handle, true);
  if (palette == nullptr) return result;
  if (color.IsNone() || (color.IsIndex() && !IsValidIndex(*palette, color.Index()))) {
    SetError(kGfxErrNoColor);
    return result;
  }
  if (color.IsIndex()) {
    const PaletteEntry& entry = palette->entries[color.Index()];
    result.Set(entry.red, entry.green, entry.blue, 0);
  } else {
    // A direct RGB colour comes back as its own channels, without reading the palette entries.
    result.Set(color.Red(), color.Green(), color.Blue(), 0);
  }
  SetError(0);
  return result;
}
