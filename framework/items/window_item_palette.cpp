// An item's own palette from a tPAL resource: a big-endian first entry and
// count, then count entries of red, green, blue and a flags byte.
#include <span>
#include <vector>

#include "common/big_endian.h"

#include "items/window_item.h"
#include "mem/mem.h"
#include "res/res.h"
#include "support/report_error.h"

namespace {

constexpr ResType kPaletteType = ResTypeFromText("tPAL");
constexpr std::size_t kPaletteHeader = 4;
constexpr std::size_t kEntryBytes = 4;
constexpr std::uint8_t kItemEntryFlags = kPaletteEntryTakeAnimated | kPaletteEntryAnimated;

// Unlocks the resource's data and lets it be purged.
struct LockedResource {
  MemHandle handle;
  ~LockedResource() {
    memUnlock(handle);
    memSetPurgeable(handle, 1);
  }
};

}  // namespace

std::int16_t TWindowItem::LoadPalette(std::int16_t id) {
  if (id <= 0) return 0;
  const ResRef ref = resFindById(kPaletteType, static_cast<std::uint16_t>(id), 0);
  if (ref == 0) {
    ReportError("TWindowItem::LoadPalette", resGetError(), 0, "Failed resFindById");
    return 0;
  }
  const MemHandle handle = resLoad(ref, 0);
  // A resource that does not load sets nothing: the caller learns of it by
  // getting no id back.
  if (handle == 0) {
    ReportError("TWindowItem::LoadPalette", resGetError(), 0, "Failed resLoad");
    return 0;
  }
  const auto* data = static_cast<const std::uint8_t*>(memLock(handle));
  if (data == nullptr) return 0;
  LockedResource locked{handle};
  const auto size = static_cast<std::size_t>(memGetHandleSize(handle));
  if (size < kPaletteHeader) {
    ReportError("TWindowItem::LoadPalette", 0, 0, "Palette resource too short");
    return 0;
  }
  vorlak::BigEndianReader reader(std::span<const std::uint8_t>(data, size));
  const std::uint16_t first = reader.U16();
  const std::uint16_t count = reader.U16();
  if (first > 255 || count > 256 - first || reader.Remaining() < std::size_t{count} * kEntryBytes) {
    ReportError("TWindowItem::LoadPalette", 0, 0, "Palette resource out of range");
    return 0;
  }
  std::vector<PaletteEntry> entries(count);
  for (PaletteEntry& entry : entries) {
    entry.red = reader.U8();
    entry.green = reader.U8();
    entry.blue = reader.U8();
    reader.U8();
    entry.flags = kItemEntryFlags;
  }
  paletteFirst_ = static_cast<std::int16_t>(first);
  paletteCount_ = static_cast<std::int16_t>(count);
  if (palette_ != nullptr && count > 0) {
    if (const GfxErr error = gfxSetPaletteEntries(palette_, first, count, entries.data())) {
      ReportError("TWindowItem::LoadPalette", error, 0, "Failed gfxSetPaletteEntries");
    }
  }
  return id;
}
