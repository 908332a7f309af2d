/*
 * Reads colour tables stored big-endian. Each has a 10-byte header whose word at 6 holds the
 * placed-by-position flag and whose word at 8 gives the last entry's index, followed by 8-byte
 * entries of a slot word and colour bytes at 2, 4 and 6. ForEachEntry walks only the entries the
 * bytes hold, placing each by its slot word or, under the flag, by its position; DIBColours and
 * LogicalPalette turn those entries into Windows colour arrays.
 */
#include "imaging/picture_colours.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/imaging_services.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

namespace desc = description;

constexpr std::size_t kTableHeader = 10;
constexpr std::size_t kEntryBytes = 8;
constexpr std::uint16_t kPlacedByPosition = 0x8000;

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Reads past the end give 0, so a table too short for its flags word reads as not placed by
  // position.
  return at + 2 <= bytes.size() ? platform::LoadBigEndianU16(bytes.data() + at) : 0;
}

// Entries the table both names and holds: a table cut short loses the
// missing ones instead of being read past its end.
std::size_t EntriesHeld(std::span<const std::uint8_t> table) {
  if (table.size() < kTableHeader) return 0;
  const auto last = static_cast<std::int16_t>(Word(table, 8));
  if (last < 0) return 0;
  // For example, a 30-byte table naming last index 5 holds only (30 - 10) / 8 = 2 entries, so 2
  // are read; a last index read as negative gives none.
  return std::min<std::size_t>(std::size_t(last) + 1, (table.size() - kTableHeader) / kEntryBytes);
}

struct Entry {
  std::size_t slot;
  std::uint8_t red, green, blue;
};

template <typename Fn>
void ForEachEntry(std::span<const std::uint8_t> table, bool byPosition, Fn fn) {
  const std::size_t count = EntriesHeld(table);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kTableHeader + i * kEntryBytes;
    const Entry entry{byPosition ? i : Word(table, at), table[at + 2], table[at + 4], table[at + 6]};
    if (!fn(entry)) return;
  }
}

bool ByPosition(std::span<const std::uint8_t> table) { return (Word(table, 6) & kPlacedByPosition) != 0; }

}  // namespace

std::span<const std::uint8_t> OwnPartTable(const PicturePart& part) {
  if (part.description.size() <= desc::kColorTableId) return {};
  return std::span<const std::uint8_t>(part.description).subspan(desc::kColorTableId);
}

std::vector<std::uint8_t> DefaultPartTable(const PicturePart& part, bool* depthHasOne) {
  if (depthHasOne != nullptr) *depthHasOne = false;
  if (part.description.size() < desc::kBasicBytes) return {};
  const std::uint16_t depth = platform::LoadBigEndianU16(part.description.data() + desc::kDepth);
  int id = 0;
  switch (depth) {
    case 2:
    case 4:
    case 8:
      // Only a positive id picks a default table; the word is read as signed, so values from
      // 0x8000 up count as negative.
      id = static_cast<std::int16_t>(platform::LoadBigEndianU16(part.description.data() + desc::kColorTableId));
      if (id < 1) return {};
      break;
    case 34:
    case 36:
    case 40:
      // These depths use the depth itself as the table id.
      id = depth;
      break;
    default:
      return {};
  }
  // This is set once an id is chosen, even if no table comes back for it.
  if (depthHasOne != nullptr) *depthHasOne = true;
  return Services().DefaultColourTable(id);
}

std::array<RGBQUAD, 256> DIBColours(const PicturePart& part) {
  std::array<RGBQUAD, 256> colours{};
  const std::span<const std::uint8_t> own = OwnPartTable(part);
  const std::vector<std::uint8_t> byDefault = DefaultPartTable(part);
  const std::span<const std::uint8_t> table = byDefault.empty() ? own : std::span<const std::uint8_t>(byDefault);
  // Placement follows the part's own table, whichever table gives the
  // colours.
  ForEachEntry(table, ByPosition(own), [&](const Entry& e) {
    // Slots of 256 and up are dropped, and slots no entry names stay zero.
    if (e.slot < colours.size()) colours[e.slot] = RGBQUAD{e.blue, e.green, e.red, 0};
    return true;
  });
  return colours;
}

std::optional<std::vector<std::uint8_t>> LogicalPalette(std::span<const std::uint8_t> table) {
  constexpr std::size_t kEntries = 256;
  std::vector<std::uint8_t> bytes(offsetof(LOGPALETTE, palPalEntry) + kEntries * sizeof(PALETTEENTRY), 0);
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  PALETTEENTRY* entries = palette->palPalEntry;
  std::size_t count = 0;
  bool fits = true;
  ForEachEntry(table, ByPosition(table), [&](const Entry& e) {
    // One slot past the palette fails the whole palette; slots below count that no entry names
    // stay zero.
    if (e.slot >= kEntries) return fits = false;
    entries[e.slot] = PALETTEENTRY{e.red, e.green, e.blue, PC_NOCOLLAPSE};
    count = std::max(count, e.slot + 1);
    return true;
  });
  if (!fits) return std::nullopt;
  palette->palNumEntries = static_cast<WORD>(count);
  return bytes;
}

}  // namespace movielib::imaging
