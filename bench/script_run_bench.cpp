// Running a list of 10,000 simple commands through the command parser
// (inline, as case commands and card scripts run) against a plain switch
// loop that does the same work for the same opcodes.
#include <cstdint>
#include <optional>
#include <vector>

#include "names/name_list.h"
#include "parser/command_parser.h"
#include "ratio_reporter.h"
#include "script/make_command.h"
#include "script/script_services.h"
#include "session/engine_session.h"
#include "state/state_mgr.h"

namespace {

// The 10-command pattern repeats 1,000 times.
constexpr int kCommands = 10000;

// Services that only count what reaches them.
class CountingServices : public game::ScriptServices,
                         public game::NavigationServices,
                         public game::PictureServices,
                         public game::CursorServices,
                         public game::StateServices {
 public:
  // parser_ is the last member, so the sounds, movies, state and name list it may reach through
  // *this are constructed before it.
  CountingServices() : parser_(*this) {
    // The four variable names go in at indices 0 to 3, the range of the switch loop's variable
    // array.
    for (const char* name : {"doorOpen", "count", "leverDown", "waterLevel"}) variables_.Add(name);
  }

  // Every service but sounds and movies is this object itself; those two go to do-nothing members.
  game::ACommandParser& Parser() override { return parser_; }
  game::NavigationServices& Navigation() override { return *this; }
  game::PictureServices& Pictures() override { return *this; }
  game::SoundServices& Sounds() override { return sounds_; }
  game::MovieServices& Movies() override { return movies_; }
  game::CursorServices& Cursors() override { return *this; }
  game::StateServices& State() override { return *this; }

  game::AStateMgr& Variables() override { return state_; }
  std::optional<std::int16_t> FindZipCard(const char*) override { return std::nullopt; }
  void AddZipDestination(const char*, std::int16_t) override {}

  // Only the variable names list exists; every other kind answers null.
  const game::ANameList* StackNames(game::NameListKind kind) override {
    return kind == game::NameListKind::kVariables ? &variables_ : nullptr;
  }
  std::int16_t LoadCard(std::int16_t) override { return 0; }
  std::int16_t LoadStack(const char*) override { return 0; }
  std::int16_t LoadStackByNumber(std::int16_t) override { return 0; }
  std::int32_t RemapIDToIndex(std::int32_t) override { return -1; }
  void ExternalCommand(std::int16_t, std::int16_t, const std::int16_t*) override {}
  void RefreshCard() override {}
  const game::CardLists* CurrentCardLists() override { return nullptr; }
  // Enabling adds the id and disabling subtracts it. The pattern enables and then disables hotspot
  // 4, so each pass leaves enabled unchanged.
  void EnableHotspot(std::uint16_t blstId, bool enable) override { enabled += enable ? blstId : -blstId; }
  std::int16_t HoveredHotspotNameIndex() override { return -1; }
  void MarkPictureActivated() override {}
  void MarkSoundActivated() override {}

  void DrawBitmap(std::int16_t) override {}
  void DrawBitmapRect(std::int16_t, const Rect&) override {}
  void ScrollBitmap(const game::ScrollRequest&) override {}
  void QueueEffect(std::int16_t, const Rect&) override {}
  // Paired with UnlockUpdate(false) once per pattern, so locks returns to its starting value after
  // every 10 commands.
  void LockUpdate() override { ++locks; }
  // No display: nothing is ever flushed.
  bool UnlockUpdate(bool force) override {
    locks = force ? 0 : locks - 1;
    return false;
  }
  void MakeWater(std::int16_t, std::int16_t) override {}
  void ClearWater() override {}
  void ClearEverglades() override {}
  void StepAmbientEffects() override {}

  void CursorClear() override {}
  void CursorSet(std::int16_t id) override { cursor = id; }

  // Public, so both benchmarks can read what the commands changed.
  std::int64_t enabled = 0;
  std::int32_t locks = 0;
  std::int16_t cursor = 0;

 private:
  game::NoSounds sounds_;
  game::NoMovies movies_;
  game::AStateMgr state_;
  game::ANameList variables_;
  game::ACommandParser parser_;
};

// The opcodes, one after another: set, add and subtract a variable, enable
// and disable a hotspot, set the cursor, lock and unlock updates, nothing.
struct Simple {
  std::int16_t opcode;
  std::int16_t a;
  std::int16_t b;
};
// Only variable 1 is ever set, by opcode 7. So {24, 3, 2} never adds anything in the switch loop,
// and opcode 36 falls through to the loop's default.
const Simple kPattern[] = {{7, 1, 5}, {24, 1, 3}, {9, 4, 0}, {13, 2002, 0}, {20, 0, 0},
                           {25, 1, 1}, {10, 4, 0}, {21, 0, 0}, {36, 0, 0}, {24, 3, 2}};

std::vector<Simple> Program() {
  std::vector<Simple> program;
  for (int i = 0; i < kCommands; ++i) program.push_back(kPattern[i % std::size(kPattern)]);
  return program;
}

std::vector<std::int16_t> Encoded(const std::vector<Simple>& program) {
  // The first word is the command count; 10,000 fits in 16 bits.
  std::vector<std::int16_t> words{static_cast<std::int16_t>(program.size())};
  for (const Simple& s : program) {
    // Opcodes 20, 21 and 36 take no argument, 7, 24 and 25 take two, and the rest take one. {7, 1,
    // 5} becomes 7, 2, 1, 5 and {13, 2002, 0} becomes 13, 1, 2002. One pattern is 31 words, so the
    // list is 1 + 31,000 = 31,001 words.
    const int arguments = s.opcode == 20 || s.opcode == 21 || s.opcode == 36 ? 0 : s.opcode == 7 || s.opcode == 24 || s.opcode == 25 ? 2 : 1;
    words.push_back(s.opcode);
    words.push_back(static_cast<std::int16_t>(arguments));
    if (arguments >= 1) words.push_back(s.a);
    if (arguments == 2) words.push_back(s.b);
  }
  return words;
}

void BM_ParserRun(benchmark::State& state) {
  CountingServices services;
  const game::ACommandList list = game::MakeCommandListFromWords(Encoded(Program()));
  // A short read would make the items-per-second figure wrong, so the run is marked as failed.
  if (list.Count() != kCommands) state.SkipWithError("the list was not read whole");
  for (auto _ : state) {
    // A parser without its thread answers at once and runs nothing.
    if (services.Parser().Run(list, false) != game::ACommandParser::kOk) {
      state.SkipWithError("the parser did not run the list");
      break;
    }
  }
  benchmark::DoNotOptimize(services.enabled);
  // The rate is counted per command, so it compares directly with the switch loop's.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(BM_ParserRun);

// The same opcodes in plain C++: the variables in an array by index, the
// effects on the same counters.
void BM_SwitchLoop(benchmark::State& state) {
  CountingServices services;
  // The services reached through their hub, as the parser reaches them.
  game::ScriptServices& hub = services;
  const std::vector<Simple> program = Program();
  // These live outside the timed loop, so values set in one pass carry into the next, as the
  // parser's state manager keeps its values.
  std::int32_t variables[4] = {};
  bool set[4] = {};
  for (auto _ : state) {
    for (const Simple& s : program) {
      switch (s.opcode) {
        case 7: variables[s.a] = s.b; set[s.a] = true; break;
        // Adding and subtracting only apply to a variable that has been set.
        case 24: if (set[s.a]) variables[s.a] += s.b; break;
        case 25: if (set[s.a]) variables[s.a] -= s.b; break;
        case 9: hub.Navigation().EnableHotspot(static_cast<std::uint16_t>(s.a), true); break;
        case 10: hub.Navigation().EnableHotspot(static_cast<std::uint16_t>(s.a), false); break;
        case 13: hub.Cursors().CursorSet(s.a); break;
        case 20: hub.Pictures().LockUpdate(); break;
        case 21: hub.Pictures().UnlockUpdate(false); break;
        default: break;
      }
      // Forces every command's stores to be made, so the compiler cannot merge or drop commands
      // across the 10,000-step loop.
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(variables);
  benchmark::DoNotOptimize(services.enabled);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCommands);
}
BENCHMARK(BM_SwitchLoop);

}  // namespace

int main(int argc, char** argv) {
  // The engine session is opened before any benchmark runs and lasts through all of them.
  vorlak::EngineSession session;
  // Goal: at most 3.
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_ParserRun", "BM_SwitchLoop"}});
}
