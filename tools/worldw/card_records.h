// Encodes the game's card data: scripts in the command-list word encoding,
// CARD and HSPT records, the six card lists, RMAP and NAME.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "carddata/card_lists.h"
#include "carddata/card_record.h"
#include "carddata/sound_set.h"
#include "word_writer.h"

namespace worldw {

struct ScriptCase;

// One command; a case command (opcode 8) has a variable and cases instead
// of arguments.
struct ScriptCommand {
  std::int16_t opcode = 0;
  std::vector<std::int16_t> arguments;
  // Written in place of the argument count when set, to make damaged data.
  std::optional<std::uint16_t> argumentCount;
  std::int16_t caseVariable = 0;
  std::vector<ScriptCase> cases;
};
using Script = std::vector<ScriptCommand>;
struct ScriptCase {
  std::int16_t value = 0;
  Script list;
};

inline constexpr std::int16_t kDefaultCase = -1;

ScriptCommand SimpleCommand(std::int16_t opcode, std::vector<std::int16_t> arguments);
ScriptCommand GotoCommand(std::int16_t cardIndex);
ScriptCommand BackgroundSoundCommand(const game::SoundSet& set);
ScriptCommand ForegroundSoundCommand(std::int16_t soundId, std::int16_t volume, bool deferred);
ScriptCommand CaseCommand(std::int16_t variable, std::vector<ScriptCase> cases);
ScriptCommand StopSoundsCommand(std::int16_t what);
ScriptCommand GoStackCommand(std::int16_t stackNameIndex, std::int32_t globalCardId);

Bytes EncodeScript(const Script& script);

struct EventScript {
  std::int16_t event = 0;
  Script script;
};

struct CardSpec {
  std::int16_t nameIndex = 0;
  std::int16_t zipFlag = 0;
  std::vector<EventScript> scripts;  // written in this order
};

struct HotspotSpec {
  std::uint16_t blstId = 0;
  std::int16_t nameIndex = 0;
  Rect rect{};
  std::int16_t reserved = 0;
  std::int16_t cursorId = 0;
  std::int16_t hotspotIndex = 0;
  std::int16_t transitionOffset = 0;
  std::uint16_t flags = 0;
  std::vector<EventScript> scripts;
};

Bytes EncodeCard(const CardSpec& card);
Bytes EncodeHotspots(const std::vector<HotspotSpec>& hotspots);

// Each list in the order given (each record carries its own index).
Bytes EncodePictureList(const std::vector<game::PictureEntry>& list);
Bytes EncodeMovieList(const std::vector<game::MovieEntry>& list);
Bytes EncodeSoundList(const std::vector<game::SoundEntry>& list);  // from each entry's set
Bytes EncodeSwitchList(const std::vector<game::SwitchEntry>& list);
Bytes EncodeWaterList(const std::vector<game::WaterEntry>& list);
Bytes EncodeAnimList(const std::vector<game::AnimEntry>& list);

Bytes EncodeRemap(const std::vector<std::int32_t>& globalIds);

// Names in index order; the sort index is made in the game's name order.
// Throws std::length_error when a name would start past 64 KB of pool.
Bytes EncodeNames(const std::vector<std::string>& names);

}  // namespace worldw
