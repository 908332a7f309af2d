// What a running script asks of the current stack and card: loading cards
// and stacks, the stack's name lists and remap, its external commands, the
// card's lists and hotspots, and the pointer the stack last saw.
#pragma once

#include <cstdint>

#include "carddata/card_lists.h"
#include "carddata/card_record.h"

namespace game {

class ANameList;

// The five NAME lists of a stack, by resource id.
enum class NameListKind : std::uint16_t {
  kCards = 1,
  kHotspots = 2,
  kExternalCommands = 3,
  kVariables = 4,
  kStacks = 5,
};

class NavigationServices {
 public:
  virtual ~NavigationServices() = default;

  // The current stack's list, null when there is no stack.
  virtual const ANameList* StackNames(NameListKind kind) = 0;
  // The current stack's LoadCard: 0 deletes the card and loads none.
  virtual std::int16_t LoadCard(std::int16_t cardIndex) = 0;
  // 0 when the stack was loaded (the parser is not aborted).
  virtual std::int16_t LoadStack(const char* name) = 0;
  virtual std::int16_t LoadStackByNumber(std::int16_t number) = 0;
  // The current stack's card index for a global card ID, -1 when unknown.
  virtual std::int32_t RemapIDToIndex(std::int32_t globalId) = 0;
  virtual void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) = 0;
  // Opens the current card again (load scripts, default lists, zip
  // hotspots, open scripts).
  virtual void RefreshCard() = 0;
  // The current card's lists, null when there is no card.
  virtual const CardLists* CurrentCardLists() = 0;
  // The card's first hotspot with that blst id, when there is one.
  virtual void EnableHotspot(std::uint16_t blstId, bool enable) = 0;
  // The NAME 2 index of the hotspot under the pointer, -1 when none.
  virtual std::int16_t HoveredHotspotNameIndex() = 0;
  // The engine-wide flags a card's open tests after its load scripts.
  virtual void MarkPictureActivated() = 0;
  virtual void MarkSoundActivated() = 0;
  // The last point the pointer was seen at in the view, (-1, -1) before any.
  virtual Point CurrentMousePoint() { return Point{-1, -1}; }
};

}  // namespace game
