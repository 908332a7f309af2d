// An item's own palette from a tPAL resource.
#include <span>

#include "items/item_palette_resource.h"
#include "items/window_item.h"
#include "mem/mem.h"
#include "res/res.h"
#include "support/report_error.h"

namespace {

constexpr ResType kPaletteType = ResTypeFromText("tPAL");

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
  constexpr const char* kPlace = "TWindowItem::LoadPalette";
  if (id <= 0) return 0;
  const ResRef ref = resFindById(kPaletteType, static_cast<std::uint16_t>(id), 0);
  if (ref == 0) {
    ReportError(kPlace, resGetError(), 0, "Failed resFindById");
    return 0;
  }
  const MemHandle handle = resLoad(ref, 0);
  // A resource that does not load sets nothing, and the caller learns of it
  // by getting no id back.
  if (handle == 0) {
    ReportError(kPlace, resGetError(), 0, "Failed resLoad");
    return 0;
  }
  const auto* data = static_cast<const std::uint8_t*>(memLock(handle));
  if (data == nullptr) return 0;
  LockedResource locked{handle};
  const auto size = static_cast<std::size_t>(memGetHandleSize(handle));
  ItemPaletteResource resource;
  if (!ReadItemPalette(std::span<const std::uint8_t>(data, size), &resource)) {
    ReportError(kPlace, 0, 0, "Damaged palette resource");
    return 0;
  }
  paletteFirst_ = static_cast<std::int16_t>(resource.first);
  paletteCount_ = static_cast<std::int16_t>(resource.entries.size());
  if (palette_ != nullptr && !resource.entries.empty()) {
    if (const GfxErr error = gfxSetPaletteEntries(palette_, resource.first,
                                                  static_cast<std::uint16_t>(resource.entries.size()),
                                                  resource.entries.data())) {
      ReportError(kPlace, error, 0, "Failed gfxSetPaletteEntries");
    }
  }
  return id;
}
