/*
 * Builds a hotspot from its record with the enabled flag forced on, and turns each non-empty event
 * script into a command list. Lookups, hit tests and moves then work on the copied fields, and
 * CompareHotspots orders hotspots by index.
 */
#include "card/hotspot.h"

#include "report/game_report.h"
#include "script/make_command.h"

namespace game {

AHotspot::AHotspot(const HotspotRecord& record)
    : blstId_(record.blstId),
      nameIndex_(record.nameIndex),
      rect_(record.rect),
      reserved_(record.reserved),
      cursorId_(record.cursorId),
      hotspotIndex_(record.hotspotIndex),
      transitionOffset_(record.transitionOffset),
      flags_(static_cast<std::uint16_t>(record.flags | kHotspotEnabled)) {
  for (std::size_t event = 0; event < kHotspotEventCount; ++event) {
    const EncodedList& script = record.scripts[event];
    if (script.empty()) continue;
    MadeList made = MakeCommandList(script);
    // A script that fails to make is reported under the hotspot index, but whatever list
    // MakeCommandList returned is still stored for the event.
    if (!made.result) ReportError("AHotspot::AHotspot", record.hotspotIndex, made.result.error().c_str());
    scripts_[event] = std::move(made.list);
  }
}

bool AHotspot::Contains(Point point) const { return IsEnabled() && rectContainsPoint(&rect_, point) != 0; }

ACommandList AHotspot::GetScripts(HotspotEvent event) const {
  // An event outside 0 to kHotspotEventCount - 1 yields an empty list instead of reading past the
  // array.
  if (event < 0 || static_cast<std::size_t>(event) >= kHotspotEventCount) return ACommandList();
  return scripts_[static_cast<std::size_t>(event)];
}

void AHotspot::MoveTo(std::int16_t x, std::int16_t y) {
  // Shifts by the difference from the current corner: a rectangle at left 100, top 50 moved to
  // (30, 80) is offset by -70, +30.
  rectOffset(&rect_, static_cast<std::int16_t>(x - rect_.left), static_cast<std::int16_t>(y - rect_.top));
}

int CompareHotspots(const AHotspot* a, const AHotspot* b) {
  // A null hotspot counts as index -1, so CompareHotspots(nullptr, a hotspot of index 1) gives -1.
  const int left = a != nullptr ? a->GetIndex() : -1;
  const int right = b != nullptr ? b->GetIndex() : -1;
  return left < right ? -1 : left == right ? 0 : 1;
}

}  // namespace game
