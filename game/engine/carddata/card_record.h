// CARD and HSPT records: a card's name, zip flag and scripts, and its
// hotspots with their rectangles, flags and scripts. Scripts stay in the
// word encoding (checked); the script layer turns them into commands.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "carddata/read_result.h"
#include "gfx/rect.h"

namespace game {

// One command list in the word encoding, checked to be whole; empty when
// the card or hotspot has no script for the event.
using EncodedList = std::vector<std::uint8_t>;

enum CardEvent : std::int16_t {
  kCardLoad = 6,
  kCardClose = 7,
  kCardIdle = 8,
  kCardOpen = 9,
  kCardDisplayUpdate = 10,
};
inline constexpr std::int16_t kFirstCardEvent = kCardLoad;
inline constexpr std::size_t kCardEventCount = 5;

struct CardRecord {
  std::int16_t nameIndex = 0;
  std::int16_t zipFlag = 0;
  std::array<EncodedList, kCardEventCount> scripts;  // by event - kFirstCardEvent

  bool IsZipDestination() const { return zipFlag == 1; }
  const EncodedList& Script(CardEvent event) const { return scripts[event - kFirstCardEvent]; }
};

enum HotspotEvent : std::int16_t {
  kHotspotMouseDown = 0,
  kHotspotWhilePressed = 1,
  kHotspotMouseUp = 2,
  kHotspotEnter = 3,
  kHotspotWithin = 4,
  kHotspotLeave = 5,
};
inline constexpr std::size_t kHotspotEventCount = 6;

inline constexpr std::uint16_t kHotspotZip = 0x1;
inline constexpr std::uint16_t kHotspotEnabled = 0x2;

struct HotspotRecord {
  std::uint16_t blstId = 0;
  std::int16_t nameIndex = 0;
  Rect rect;
  std::int16_t reserved = 0;
  std::int16_t cursorId = 0;
  std::int16_t hotspotIndex = 0;
  std::int16_t transitionOffset = 0;
  std::uint16_t flags = kHotspotEnabled;
  std::array<EncodedList, kHotspotEventCount> scripts;  // by event code

  bool IsZip() const { return (flags & kHotspotZip) != 0; }
  bool IsEnabled() const { return (flags & kHotspotEnabled) != 0; }
  const EncodedList& Script(HotspotEvent event) const { return scripts[event]; }
};

// When a card has two scripts of one event the later replaces the earlier;
// scripts of other events are read over and dropped.
ReadResult ReadCardRecord(std::span<const std::uint8_t> bytes, CardRecord* card);
// When a hotspot has two scripts of one event the first one is kept.
ReadResult ReadHotspotRecords(std::span<const std::uint8_t> bytes, std::vector<HotspotRecord>* hotspots);

}  // namespace game
