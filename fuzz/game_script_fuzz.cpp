// Command lists from outside data, read and then run against services that
// answer like a card with every kind of list entry: nothing a command does
// may reach past its own arguments or the entries that exist.
#include <cstddef>
#include <cstdint>
#include <span>

#include "script/commands.h"
#include "script/make_command.h"
#include "testing/recording_services.h"

namespace {

game::testing::RecordingServices& Services() {
  static game::testing::RecordingServices* services = [] {
    auto* s = new game::testing::RecordingServices();
    s->AddNames(game::NameListKind::kVariables, {"a", "b"});
    s->AddNames(game::NameListKind::kStacks, {"astak"});
    s->AddNames(game::NameListKind::kHotspots, {"door"});
    game::SoundSet set;
    set.soundIds = {1};
    set.volumes = {2};
    set.balances = {3};
    set.reservedPerSound = {0};
    s->lists.pictures = {{1, 101, {0, 0, 608, 392}}};
    s->lists.movies = {{1, {}}};
    s->lists.sounds = {{1, set, game::SoundSetToWords(set)}};
    s->lists.switches = {{1, 1, 1}};
    s->lists.waters = {{1, 1, 0}};
    s->hoveredHotspot = 0;
    s->zipList = {{"door", 2}};
    s->remap = {{1, 1}};
    return s;
  }();
  return *services;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const game::MadeList made = game::MakeCommandList(std::span<const std::uint8_t>(data, size));
  if (!made.result) return 0;
  if (made.wordsUsed * 2 > size) __builtin_trap();
  game::testing::RecordingServices& services = Services();
  // Without the OS manager the parser has no thread; the commands run
  // directly, as the parser would run them inline.
  for (std::size_t i = 0; i < made.list.Count(); ++i) {
    game::ACommand* command = made.list.GetAt(i);
    if (command == nullptr) break;
    // Sleeping waits on the real clock without the OS manager; skip it.
    if (const auto* simple = dynamic_cast<const game::SimpleCommand*>(command); simple && simple->opcode() == 14) continue;
    command->Run(services);
  }
  services.log.clear();
  services.soundSets.clear();
  return 0;
}
