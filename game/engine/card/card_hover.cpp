// The card's hover and press state, fed points in view coordinates.
#include "card/card.h"
#include "names/name_list.h"
#include "script/script_services.h"

namespace game {

AHotspot* ACard::HotspotAtPoint(Point point) const {
  for (const std::unique_ptr<AHotspot>& hotspot : hotspots_)
    if (hotspot->Contains(point)) return hotspot.get();
  return nullptr;
}

AHotspot* ACard::FindHotspotById(std::uint16_t blstId) const {
  for (const std::unique_ptr<AHotspot>& hotspot : hotspots_)
    if (hotspot->GetId() == blstId) return hotspot.get();
  return nullptr;
}

AHotspot* ACard::FindHotspotByName(const char* name) const {
  const ANameList* names = services_.Navigation().StackNames(NameListKind::kHotspots);
  const std::int16_t index = names != nullptr && name != nullptr ? names->Find(name) : -1;
  if (index < 0) return nullptr;
  for (const std::unique_ptr<AHotspot>& hotspot : hotspots_)
    if (hotspot->GetNameIndex() == index) return hotspot.get();
  return nullptr;
}

void ACard::BuildHotspotRegion(const AHotspot* hotspot) { regionHotspot_ = hotspot; }

// The region is worked out when asked, from the hotspots as they are now:
// a hotspot enabled or disabled, moved or resized since the pointer came
// is taken into account at once. Only a hotspot that can take the pointer
// (an enabled one) covers the hotspots after it; a disabled one in front
// would otherwise make the pointer leave and enter the hovered hotspot
// again at every move over the part it covers.
bool ACard::PointInHotspotRegion(Point point) const {
  if (regionHotspot_ == nullptr || rectContainsPoint(&regionHotspot_->GetRect(), point) == 0) return false;
  for (const std::unique_ptr<AHotspot>& before : hotspots_) {
    if (before.get() == regionHotspot_) return true;
    if (before->Contains(point)) return false;
  }
  return false;
}

void ACard::EnableHotspot(std::uint16_t blstId, bool enable) {
  AHotspot* hotspot = FindHotspotById(blstId);
  if (hotspot == nullptr) return;
  if (enable) {
    hotspot->Enable();
  } else {
    hotspot->Disable();
  }
}

ACommandList ACard::GetEnterLeaveScripts(Point point) {
  if (PointInHotspotRegion(point)) return ACommandList();
  ACommandList list;
  if (hovered_ != nullptr) list += hovered_->GetScripts(kHotspotLeave);
  hovered_ = HotspotAtPoint(point);
  if (hovered_ != nullptr) list += hovered_->GetScripts(kHotspotEnter);
  BuildHotspotRegion(hovered_);
  return list;
}

ACommandList ACard::GetMouseDownScripts(Point point) {
  ACommandList list = GetEnterLeaveScripts(point);
  pressed_ = hovered_;
  if (pressed_ != nullptr) list += pressed_->GetScripts(kHotspotMouseDown);
  return list;
}

ACommandList ACard::GetMouseUpScripts(Point point) {
  ACommandList list = GetEnterLeaveScripts(point);
  if (pressed_ != nullptr && pressed_ == hovered_) list = pressed_->GetScripts(kHotspotMouseUp) + list;
  pressed_ = nullptr;
  return list;
}

ACommandList ACard::GetPressedScripts() const {
  return pressed_ != nullptr ? pressed_->GetScripts(kHotspotWhilePressed) : ACommandList();
}

ACommandList ACard::GetWithinScripts(Point point) {
  ACommandList list = hovered_ != nullptr ? hovered_->GetScripts(kHotspotWithin) : ACommandList();
  if (list.Count() == 0) UpdateCursor(point);
  return list;
}

void ACard::UpdateCursor(Point point) {
  if (rectContainsPoint(&kViewRect, point) == 0) return;
  services_.Cursors().CursorSet(hovered_ != nullptr ? hovered_->GetCursor() : kNoHotspotCursor);
}

}  // namespace game
