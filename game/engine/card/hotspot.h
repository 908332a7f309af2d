// AHotspot: a clickable rectangle of a card, with its scripts by event, the
// cursor it shows and the transition offset a pan starts from. Made from
// an HSPT record; every hotspot starts enabled.
#pragma once

#include <array>
#include <cstdint>

#include "carddata/card_record.h"
#include "gfx/rect.h"
#include "script/command_list.h"

namespace game {

class AHotspot {
 public:
  explicit AHotspot(const HotspotRecord& record);
  // Copies every field; the copies share the command lists.
  AHotspot(const AHotspot& other) = default;
  AHotspot& operator=(const AHotspot&) = delete;
  virtual ~AHotspot() = default;

  // Enabled, and the point inside the rectangle.
  bool Contains(Point point) const;
  // A shared copy of the list for the event, empty when there is none.
  ACommandList GetScripts(HotspotEvent event) const;

  void Enable() { flags_ |= kHotspotEnabled; }
  void Disable() { flags_ &= static_cast<std::uint16_t>(~kHotspotEnabled); }
  bool IsEnabled() const { return (flags_ & kHotspotEnabled) != 0; }
  bool IsZipHotspot() const { return (flags_ & kHotspotZip) != 0; }
  std::uint16_t GetId() const { return blstId_; }
  std::int16_t GetNameIndex() const { return nameIndex_; }
  const Rect& GetRect() const { return rect_; }
  void SetRect(const Rect& rect) { rect_ = rect; }
  std::int16_t GetCursor() const { return cursorId_; }
  std::int16_t GetIndex() const { return hotspotIndex_; }
  std::int16_t GetTransitionOffset() const { return transitionOffset_; }
  // The top-left corner goes to (x, y); the size stays.
  void MoveTo(std::int16_t x, std::int16_t y);

 private:
  std::uint16_t blstId_;
  std::int16_t nameIndex_;
  Rect rect_;
  [[maybe_unused]] std::int16_t reserved_;  // kept from the record; nothing reads it
  std::int16_t cursorId_;
  std::int16_t hotspotIndex_;
  std::int16_t transitionOffset_;
  std::uint16_t flags_;
  std::array<ACommandList, kHotspotEventCount> scripts_;
};

// Orders hotspots by hotspot index, a missing one counting as -1: -1, 0 or
// 1 as a is below, equal to or above b.
int CompareHotspots(const AHotspot* a, const AHotspot* b);

}  // namespace game
