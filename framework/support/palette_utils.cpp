/*
 * Builds, copies, flags and fades 256-entry engine palettes through gfxGetPaletteEntries and
 * gfxSetPaletteEntries. Each function fills or reads a full local table of 256 entries, changes it
 * and writes it into the palette. Any graphics error is reported through ReportError before it is
 * returned. The copy and flag helpers add kPaletteEntryTakeAnimated to every entry they write, and
 * transition entries are flagged kPaletteEntryAnimated.
 */
#include "support/palette_utils.h"

#include <array>

#include "support/report_error.h"

namespace {

// Entries 10 through 245 (236 entries) take the fill colour. In a filled palette the 20 entries
// outside that range get kStaticFlags.
constexpr std::uint16_t kEntries = 256;
constexpr std::uint16_t kFirstOwn = 10;
constexpr std::uint16_t kLastOwn = 245;
constexpr std::uint8_t kStaticFlags = 0x04;
constexpr std::uint8_t kOwnFlags = kPaletteEntryTakeAnimated | kPaletteEntryAnimated;

// A linear blend with t in 256ths: t = 0 gives from and t = 256 gives to. For example, 0 to 255 at
// t = 64 gives 255 * 64 >> 8 = 63. A falling channel shifts a negative product: 200 to 0 at t = 64
// gives 200 - 50 = 150.
std::uint8_t Blend(std::uint8_t from, std::uint8_t to, std::int32_t t) {
  return static_cast<std::uint8_t>(from + (((to - from) * t) >> 8));
}

}  // namespace

GfxPalette* CreatePalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int16_t fill) {
  GfxPalette* palette = nullptr;
  if (fill == 0) {
    palette = gfxNewPalette(kEntries, nullptr);
  } else {
    std::array<PaletteEntry, kEntries> table{};
    // The fill starts from the entries read with a null palette. If that read fails, palette stays
    // null and the failure is reported below.
    if (gfxGetPaletteEntries(nullptr, 0, kEntries, table.data()) == 0) {
      for (std::uint16_t i = 0; i < kEntries; ++i) {
        // Own entries take the colour and kOwnFlags. Static entries keep their colours and only
        // have their flags replaced.
        if (i >= kFirstOwn && i <= kLastOwn) table[i].Set(red, green, blue, kOwnFlags);
        else table[i].flags = kStaticFlags;
      }
      palette = gfxNewPalette(kEntries, table.data());
    }
  }
  // Both failure paths, gfxNewPalette or the entries read, end here with a null result.
  if (palette == nullptr) ReportError("CreatePalette", gfxGetError(), 0, "Failed to create palette");
  return palette;
}

GfxErr PaletteTransition(const PaletteEntry* from, const PaletteEntry* to, GfxPalette* palette, std::uint16_t first,
                         std::uint16_t count, std::int32_t step, std::int32_t steps) {
  // A start at 256 or beyond writes nothing and returns 0. count is clipped so the range ends at
  // 256; for example, first 250 with count 20 becomes 6.
  if (first >= kEntries) return 0;
  if (count > kEntries - first) count = static_cast<std::uint16_t>(kEntries - first);
  std::array<PaletteEntry, kEntries> entries{};
  // t is step / (steps - 1) in 256ths. With 5 steps, step 2 gives 2 * 65536 / 4 = 32768, and 32768
  // / 256 = 128. The 64-bit product keeps large step values from overflowing.
  const std::int32_t t = steps < 2 ? 256 : static_cast<std::int32_t>((std::int64_t{step} * 65536 / (steps - 1)) / 256);
  // Only indexes first to first + count - 1 are read from both tables. They keep the same indexes
  // in entries, so the write starts at entries + first.
  for (std::uint16_t i = first; i < first + count; ++i) {
    entries[i].Set(Blend(from[i].red, to[i].red, t), Blend(from[i].green, to[i].green, t),
                   Blend(from[i].blue, to[i].blue, t), kPaletteEntryAnimated);
  }
  const GfxErr error = gfxSetPaletteEntries(palette, first, count, entries.data() + first);
  if (error != 0) ReportError("PaletteTransition", error, 0, "Failed gfxSetPaletteEntries");
  return error;
}

namespace {

// Reads the whole palette, lets change rewrite entries, writes it back.
template <typename Change>
GfxErr RewritePalette(GfxPalette* palette, const char* place, Change change) {
  // Nothing is written back when the read fails. A failure of either the read or the write is
  // reported under the caller's place.
  std::array<PaletteEntry, kEntries> table{};
  GfxErr error = gfxGetPaletteEntries(palette, 0, kEntries, table.data());
  if (error == 0) {
    change(table);
    error = gfxSetPaletteEntries(palette, 0, kEntries, table.data());
  }
  if (error != 0) ReportError(place, error, 0, "Failed to set palette entries");
  return error;
}

}  // namespace

GfxErr CopyPalette(GfxPalette* source, GfxPalette* destination) {
  // A null palette on either side returns 0 with nothing copied or reported.
  if (source == nullptr || destination == nullptr) return 0;
  std::array<PaletteEntry, kEntries> table{};
  GfxErr error = gfxGetPaletteEntries(source, 0, kEntries, table.data());
  if (error == 0) {
    // Colours and flags copy through, and kPaletteEntryTakeAnimated is added to each entry.
    for (PaletteEntry& entry : table) entry.flags |= kPaletteEntryTakeAnimated;
    error = gfxSetPaletteEntries(destination, 0, kEntries, table.data());
  }
  if (error != 0) ReportError("CopyPalette", error, 0, "Failed to copy palette");
  return error;
}

GfxErr SetPaletteFlags(GfxPalette* palette, std::uint8_t flags) {
  return RewritePalette(palette, "SetPaletteFlags", [flags](std::array<PaletteEntry, kEntries>& table) {
    // The given flags replace each entry's own flags, and kPaletteEntryTakeAnimated is always
    // added.
    for (PaletteEntry& entry : table) entry.flags = flags | kPaletteEntryTakeAnimated;
  });
}

GfxErr SetPaletteFlagsFrom(GfxPalette* palette, std::uint16_t first, std::uint16_t end, const PaletteEntry* table) {
  // end is clipped to 256, and end is exclusive. With first >= end the table is written back
  // unchanged. Entries outside the range keep their flags.
  if (end > kEntries) end = kEntries;
  return RewritePalette(palette, "SetPaletteFlags", [&](std::array<PaletteEntry, kEntries>& entries) {
    for (std::uint16_t i = first; i < end; ++i) entries[i].flags = table[i].flags | kPaletteEntryTakeAnimated;
  });
}
