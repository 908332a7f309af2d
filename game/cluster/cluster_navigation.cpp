/*
 * Answers scripts' navigation calls through the cluster's current stack, and the card that stack
 * holds, fetched afresh on each call. With no stack loaded, queries answer null, 1 or -1 and
 * actions do nothing. Stack loads go to the cluster's LoadStack with abort false, and the picture
 * and sound marks go to card_open's free functions.
 */
#include "cluster/cluster_navigation.h"

#include "card/card.h"
#include "card/card_open_flags.h"
#include "cluster/cluster.h"
#include "stack/stack.h"

namespace game {

ACard* ClusterNavigation::Card() const {
  const AStack* stack = cluster_.GetStack();
  return stack != nullptr ? stack->GetCard() : nullptr;
}

const ANameList* ClusterNavigation::StackNames(NameListKind kind) {
  const AStack* stack = cluster_.GetStack();
  return stack != nullptr ? &stack->Names(kind) : nullptr;
}

std::int16_t ClusterNavigation::LoadCard(std::int16_t cardIndex) {
  AStack* stack = cluster_.GetStack();
  // 1 without a stack, the same value the cluster's LoadStack gives on failure.
  return stack != nullptr ? stack->LoadCard(cardIndex) : 1;
}

std::int16_t ClusterNavigation::LoadStack(const char* name) { return cluster_.LoadStack(name, false); }

std::int16_t ClusterNavigation::LoadStackByNumber(std::int16_t number) { return cluster_.LoadStack(number, false); }

std::int32_t ClusterNavigation::RemapIDToIndex(std::int32_t globalId) {
  const AStack* stack = cluster_.GetStack();
  // -1 when no stack is loaded to map the id.
  return stack != nullptr ? stack->RemapIDToIndex(globalId) : -1;
}

void ClusterNavigation::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount,
                                        const std::int16_t* arguments) {
  if (AStack* stack = cluster_.GetStack()) stack->ExternalCommand(nameIndex, argumentCount, arguments);
}

void ClusterNavigation::RefreshCard() {
  if (AStack* stack = cluster_.GetStack()) stack->RefreshCard();
}

const CardLists* ClusterNavigation::CurrentCardLists() {
  const ACard* card = Card();
  return card != nullptr ? &card->GetLists() : nullptr;
}

void ClusterNavigation::EnableHotspot(std::uint16_t blstId, bool enable) {
  if (ACard* card = Card()) card->EnableHotspot(blstId, enable);
}

// -1 when there is no card or the card reports no hotspot under the pointer.
std::int16_t ClusterNavigation::HoveredHotspotNameIndex() {
  const ACard* card = Card();
  const AHotspot* hovered = card != nullptr ? card->GetHoveredHotspot() : nullptr;
  return hovered != nullptr ? hovered->GetNameIndex() : -1;
}

void ClusterNavigation::MarkPictureActivated() { card_open::MarkPictureActivated(); }

void ClusterNavigation::MarkSoundActivated() { card_open::MarkSoundActivated(); }

Point ClusterNavigation::CurrentMousePoint() { return cluster_.GetMousePoint(); }

}  // namespace game
