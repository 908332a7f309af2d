// The navigation service the cluster hands out: the current stack and card.
#pragma once

#include "script/navigation_services.h"

namespace game {

class ACard;
class ACluster;

class ClusterNavigation final : public NavigationServices {
 public:
  explicit ClusterNavigation(ACluster& cluster) : cluster_(cluster) {}

  const ANameList* StackNames(NameListKind kind) override;
  std::int16_t LoadCard(std::int16_t cardIndex) override;
  // A script's go-to-stack runs on the parser thread inside the list it
  // belongs to: the parser is not aborted.
  std::int16_t LoadStack(const char* name) override;
  std::int16_t LoadStackByNumber(std::int16_t number) override;
  std::int32_t RemapIDToIndex(std::int32_t globalId) override;
  void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) override;
  void RefreshCard() override;
  const CardLists* CurrentCardLists() override;
  void EnableHotspot(std::uint16_t blstId, bool enable) override;
  std::int16_t HoveredHotspotNameIndex() override;
  void MarkPictureActivated() override;
  void MarkSoundActivated() override;
  Point CurrentMousePoint() override;

 private:
  ACard* Card() const;

  ACluster& cluster_;
};

}  // namespace game
