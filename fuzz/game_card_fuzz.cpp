// Card data records: every reader gets the same bytes; whatever a reader
// accepts must hold together (scripts whole, list entries where commands
// look for them), and every script it keeps must read as a command list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "carddata/card_lists.h"
#include "carddata/card_record.h"
#include "carddata/card_remap.h"
#include "carddata/command_encoding.h"
#include "script/make_command.h"

namespace {

void CheckScript(const game::EncodedList& script) {
  if (script.empty()) return;
  std::vector<game::EncodedCommand> commands;
  if (!game::ReadEncodedListExactly(script, &commands)) __builtin_trap();
  const game::MadeList made = game::MakeCommandList(script);
  if (!made.result || made.wordsUsed * 2 != script.size() || made.list.Count() != commands.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  game::CardRecord card;
  if (game::ReadCardRecord(bytes, &card))
    for (const game::EncodedList& script : card.scripts) CheckScript(script);
  std::vector<game::HotspotRecord> hotspots;
  if (game::ReadHotspotRecords(bytes, &hotspots)) {
    for (const game::HotspotRecord& hotspot : hotspots) {
      if (!hotspot.IsEnabled()) __builtin_trap();
      for (const game::EncodedList& script : hotspot.scripts) CheckScript(script);
    }
  }
  game::CardLists lists;
  game::ReadPictureList(bytes, &lists.pictures);
  game::ReadMovieList(bytes, &lists.movies);
  game::ReadSwitchList(bytes, &lists.switches);
  game::ReadWaterList(bytes, &lists.waters);
  game::ReadAnimList(bytes, &lists.anims);
  if (game::ReadSoundList(bytes, &lists.sounds)) {
    for (const game::SoundEntry& entry : lists.sounds)
      if (game::SoundSetToWords(entry.set) != entry.words) __builtin_trap();
  }
  game::CardIdRemap remap;
  if (remap.Read(bytes) && remap.Count() > 0 && remap.IdToIndex(remap.IndexToId(1)) != 1) __builtin_trap();
  return 0;
}
