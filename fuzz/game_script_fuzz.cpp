// Command lists from outside data, read and then run on the parser's own
// thread (the engine's managers running, on the manual clock) against
// services that answer like a card with every kind of list entry: nothing
// a command does may reach past its own arguments or the entries that
// exist, and every list ends, by itself or by an abort from the main
// thread.
#include <cstddef>
#include <cstdint>
#include <span>

#include "os/os.h"
#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "script/make_command.h"
#include "session/engine_session.h"
#include "testing/recording_services_test_support.h"

namespace {

// Clock steps the main thread gives a list before it aborts it: enough for
// a few long sleeps.
constexpr int kTurnsBeforeAbort = 4000;
constexpr std::uint32_t kStepMs = 20;

struct Session {
  Session() {
    platform::test_hooks::UseManualClock(0);
    engine = new vorlak::EngineSession();
    if (!engine->failure().empty()) __builtin_trap();
    services = new game::test_support::RecordingServices();
    if (services->Parser().GetPendingCount() != 0) __builtin_trap();  // the parser has its thread
    services->AddNames(game::NameListKind::kVariables, {"a", "b"});
    services->AddNames(game::NameListKind::kStacks, {"astak"});
    services->AddNames(game::NameListKind::kHotspots, {"door"});
    game::SoundSet set;
    set.soundIds = {1};
    set.volumes = {2};
    set.balances = {3};
    set.reservedPerSound = {0};
    services->lists.pictures = {{1, 101, {0, 0, 608, 392}}};
    services->lists.movies = {{1, {}}};
    services->lists.sounds = {{1, set, game::SoundSetToWords(set)}};
    services->lists.switches = {{1, 1, 1}};
    services->lists.waters = {{1, 1, 0}};
    services->hoveredHotspot = 0;
    services->zipList = {{"door", 2}};
    services->remap = {{1, 1}};
  }
  // Both live for the whole run: the parser's thread belongs to the engine.
  vorlak::EngineSession* engine;
  game::test_support::RecordingServices* services;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  game::test_support::RecordingServices& services = *session.services;
  const game::MadeList made = game::MakeCommandList(std::span<const std::uint8_t>(data, size));
  if (!made.result) return 0;
  if (made.wordsUsed * 2 > size) __builtin_trap();
  game::ACommandParser& parser = services.Parser();
  if (parser.Run(made.list, true) != game::ACommandParser::kOk) __builtin_trap();
  for (int turn = 0; turn < kTurnsBeforeAbort && parser.GetPendingCount() > 0; ++turn) {
    platform::test_hooks::AdvanceClock(kStepMs);
    osSleep(0);
  }
  if (parser.GetPendingCount() > 0) parser.Abort();
  if (parser.GetPendingCount() != 0) __builtin_trap();
  services.log.clear();
  services.soundSets.clear();
  return 0;
}
