// Everything a card is built from: its CARD record, its HSPT records and
// its six lists, read from the open archives by card index.
#pragma once

#include <cstdint>
#include <vector>

#include "carddata/card_lists.h"
#include "carddata/card_record.h"
#include "carddata/read_result.h"

namespace game {

struct CardData {
  std::uint16_t cardIndex = 0;
  CardRecord card;
  std::vector<HotspotRecord> hotspots;
  CardLists lists;
};

// A missing CARD gives a card without name or scripts and a missing HSPT a
// card without hotspots, each with a report; a missing list is an empty
// list. A resource that cannot be read or fails its checks fails the whole
// card (with a report naming the resource), so the caller keeps the card it
// has. Card index 0 stands for no card and is refused.
ReadResult LoadCardData(std::uint16_t cardIndex, CardData* data);

}  // namespace game
