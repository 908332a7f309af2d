// The opcode table of simple commands: the vocabulary of the script
// language. Arguments are signed words; an opcode given fewer arguments
// than it reads is reported and does nothing, so no command reads past its
// own arguments.
#include <array>
#include <string>

#include "carddata/card_lists.h"
#include "names/name_list.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "script/quick_opcodes.h"
#include "script/script_services.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// The place name passed with every error this table reports.
constexpr char kPlace[] = "SimpleCommand::Run";
// The transition code that a zip jump queues before its goto.
constexpr std::int16_t kZipTransition = 16;

// Everything a handler sees: the services, its own arguments, its opcode, the variable when the
// row changes one, and the cost it may override.
struct Call {
  ScriptServices& services;
  const std::vector<std::int16_t>& a;
  std::int16_t opcode;
  StateValue* variable;  // for the opcodes that change a variable
  RunCost& cost;         // set by a handler that knows better than its row
};

using Handler = void (*)(const Call& call);

}  // namespace

// One row of the opcode table, indexed by opcode.
struct SimpleCommand::Entry {
  Handler run = nullptr;  // null: not a simple command
  // Run checks this before the handler, so a handler may index its arguments from 0 up to
  // minArguments - 1 without checking.
  std::uint8_t minArguments = 0;
  bool changesVariable = false;  // the first argument names a variable
  bool quick = false;            // RunCost::kQuick unless the handler says otherwise
  // Decode gives this step with the first two arguments; kCommand means the parser must call Run
  // instead.
  StepKind step = StepKind::kCommand;  // the parser's own step for it, given its arguments
};

namespace {

using OpcodeEntry = SimpleCommand::Entry;

// Four words starting at first, in the order Rect takes them; the caller makes sure first + 3 is
// in range.
Rect RectAt(const std::vector<std::int16_t>& a, std::size_t first) {
  return Rect{a[first], a[first + 1], a[first + 2], a[first + 3]};
}

const CardLists* Lists(const Call& call) { return call.services.Navigation().CurrentCardLists(); }

// Runs the sound set of SLST entry n, with its volume scale replaced when
// asked; the stored record stays as it is.
void PlaySoundEntry(const Call& call, const std::int16_t* volumeScale) {
  call.services.Navigation().MarkSoundActivated();
  const CardLists* lists = Lists(call);
  // A missing card or an SLST index with no entry plays nothing, and no error is reported.
  const SoundEntry* entry = lists != nullptr ? ListEntry(lists->sounds, call.a[0]) : nullptr;
  if (entry == nullptr) return;
  SoundSet set = entry->set;
  if (volumeScale != nullptr) set.volumeScale = *volumeScale;
  std::vector<std::int16_t> set_words = SoundSetToWords(set);
  // Builds a list of one command: count 1, opcode 3 (the back-sound opcode) and the set's word
  // count, followed by the set's words, so the edited set runs through the same path as a script's
  // own.
  std::vector<std::int16_t> words{1, 3, static_cast<std::int16_t>(set_words.size())};
  words.insert(words.end(), set_words.begin(), set_words.end());
  call.services.Parser().Run(MakeCommandListFromWords(words), false);
}

void RunZipJump(const Call& call) {
  const std::int16_t hovered = call.services.Navigation().HoveredHotspotNameIndex();
  // No hotspot under the pointer, no name, or no zip entry for that name: each of these just
  // returns without a report.
  if (hovered < 0) return;
  const ANameList* hotspots = call.services.Navigation().StackNames(NameListKind::kHotspots);
  const char* name = hotspots != nullptr ? hotspots->Index2Name(hovered) : nullptr;
  if (name == nullptr) return;
  const std::optional<std::int16_t> card = call.services.State().FindZipCard(name);
  if (!card) return;
  // Two commands: opcode 18 with the single argument 16 queues the zip transition over kViewRect,
  // since it has fewer than five arguments; then opcode 2 with one argument goes to the card
  // found.
  call.services.Parser().Run(MakeCommandListFromWords({2, 18, 1, kZipTransition, 2, 1, *card}), false);
}

// Opening the card again runs its load scripts; one of them may ask for
// the same again, which must not recurse without end.
void RefreshCard(const Call& call) {
  // Counts the refreshes in progress across every SimpleCommand; it is only ever 0 or 1, because a
  // nested request returns before it increments.
  static int refreshing = 0;
  if (refreshing > 0) {
    ReportError(kPlace, call.opcode, "refresh asked while the card is being refreshed");
    return;
  }
  ++refreshing;
  // Its destructor decrements on every way out of the function, including an exception from
  // RefreshCard, so a failed refresh does not block later ones.
  struct Done {
    ~Done() { --refreshing; }
  } done;
  call.services.Navigation().RefreshCard();
}

constexpr std::size_t kOpcodeCount = 48;

// Rows left unset keep a null handler, so those opcodes are reported as unimplemented when run.
constexpr std::array<OpcodeEntry, kOpcodeCount> MakeTable() {
  std::array<OpcodeEntry, kOpcodeCount> t{};
  t[0] = {[](const Call& c) { c.services.Pictures().DrawBitmap(c.a[0]); }, 1};
  t[1] = {[](const Call& c) { c.services.Pictures().DrawBitmapRect(c.a[0], RectAt(c.a, 1)); }, 5};
  t[5] = {[](const Call& c) {
            // The span takes the first ten arguments, which minArguments of 10 guarantees are
            // there.
            c.services.Movies().SetUpMovie(MovieSetup::FromWords(std::span<const std::int16_t, 10>(c.a.data(), 10)));
          },
          10};
  t[6] = {[](const Call& c) {
            const std::int16_t start = c.a[10], end = c.a[11];
            // The step follows the direction of the range: start 0 and end 100 give +1, while
            // equal ends give -1. The tenth argument is the vertical flag, and the delay is always
            // 0.
            c.services.Pictures().ScrollBitmap(ScrollRequest{c.a[0], RectAt(c.a, 1), RectAt(c.a, 5),
                                                  static_cast<std::int16_t>(end > start ? 1 : -1), start, end, c.a[9],
                                                  0});
          },
          12};
  t[7] = {[](const Call& c) { c.variable->Set(c.a[1]); }, 2, true, true, StepKind::kSetVariable};
  t[9] = {[](const Call& c) { quick_opcodes::EnableHotspot(c.services, c.a[0], true); }, 1, false, true,
          StepKind::kEnableHotspot};
  t[10] = {[](const Call& c) { quick_opcodes::EnableHotspot(c.services, c.a[0], false); }, 1, false, true,
           StepKind::kDisableHotspot};
  t[13] = {[](const Call& c) { quick_opcodes::SetCursor(c.services, c.a[0]); }, 1, false, true, StepKind::kSetCursor};
  t[14] = {[](const Call& c) {
             // A zero or negative sleep does nothing, which is why the constructor counts it as
             // quick.
             if (c.a[0] > 0) c.services.Parser().Sleep(static_cast<std::uint32_t>(c.a[0]));
           },
           1};
  t[17] = {[](const Call& c) {
             // Passes every argument after the first, so any count of extra arguments is allowed.
             c.services.Navigation().ExternalCommand(c.a[0], static_cast<std::int16_t>(c.a.size() - 1), c.a.data() + 1);
           },
           1};
  t[18] = {[](const Call& c) { c.services.Pictures().QueueEffect(c.a[0], c.a.size() >= 5 ? RectAt(c.a, 1) : kViewRect); }, 1};
  t[19] = {RefreshCard, 0};
  t[20] = {[](const Call& c) { c.services.Pictures().LockUpdate(); }, 0, false, true, StepKind::kLockUpdate};
  // Not marked quick, because its handler sets the cost from whether this unlock flushed the
  // display.
  t[21] = {[](const Call& c) { c.cost = quick_opcodes::UnlockUpdate(c.services); }, 0, false, false,
           StepKind::kUnlockUpdate};
  t[24] = {[](const Call& c) { c.variable->Add(c.a[1]); }, 2, true, true, StepKind::kAddVariable};
  t[25] = {[](const Call& c) { c.variable->Subtract(c.a[1]); }, 2, true, true, StepKind::kSubtractVariable};
  t[26] = {[](const Call& c) { c.services.Movies().CloseAllMovies(); }, 0};
  t[28] = {[](const Call& c) { c.services.Movies().HideMovie(c.a[0]); }, 1};
  t[29] = {[](const Call& c) { c.services.Movies().HideAllMovies(); }, 0};
  t[30] = {[](const Call& c) { c.services.Movies().SetMovieRate(c.a[0], c.a[1]); }, 2};
  t[31] = {[](const Call& c) { c.services.Movies().ShowMovie(c.a[0]); }, 1};
  t[32] = {[](const Call& c) { c.services.Movies().PlayMovieToEnd(c.a[0]); }, 1};
  t[33] = {[](const Call& c) { c.services.Movies().PlayMovie(c.a[0]); }, 1};
  t[34] = {[](const Call& c) { c.services.Movies().StopMovie(c.a[0]); }, 1};
  t[35] = {[](const Call& c) { c.services.Pictures().MakeWater(c.a[0], 0); }, 1};
  t[36] = {[](const Call&) {}, 0, false, true, StepKind::kNothing};
  t[37] = {[](const Call& c) { c.services.Sounds().StopBackground(1); }, 0};
  t[38] = {[](const Call& c) {
             // Arguments 1 and 2 are the high and low words of the time, each taken unsigned: 0
             // and 600 give 600, one second.
             const auto time = static_cast<std::int32_t>(
                 static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.a[1])) << 16 | static_cast<std::uint16_t>(c.a[2]));
             // The cue's command is the one-argument command (opcode, 1, argument).
             const std::int16_t command[] = {c.a[3], 1, c.a[4]};
             // A command that cannot be made gives a null cue command, which is reported inside
             // MakeCommandFromWords.
             c.services.Movies().SetMovieCue(c.a[0], time, MakeCommandFromWords(command));
           },
           5};
  t[39] = {[](const Call& c) {
             // Marked even when the card has no picture at that index.
             c.services.Navigation().MarkPictureActivated();
             const CardLists* lists = Lists(c);
             // Draws the entry's bitmap only in the entry's rectangle, not over the whole view.
             if (const PictureEntry* entry = lists != nullptr ? ListEntry(lists->pictures, c.a[0]) : nullptr)
               c.services.Pictures().DrawBitmapRect(entry->bitmapId, entry->rect);
           },
           1};
  t[40] = {[](const Call& c) { PlaySoundEntry(c, nullptr); }, 1};
  t[41] = {[](const Call& c) {
             const CardLists* lists = Lists(c);
             if (const MovieEntry* entry = lists != nullptr ? ListEntry(lists->movies, c.a[0]) : nullptr) {
               c.services.Movies().SetUpMovie(entry->setup);
               // SetUpMovie comes first, because OpenAndPlayMovie opens the slot that the setup
               // prepared.
               c.services.Movies().OpenAndPlayMovie(entry->setup.movieCode);
             }
           },
           1};
  t[42] = {[](const Call&) {}, 0, false, true, StepKind::kNothing};
  t[43] = {[](const Call& c) {
             const CardLists* lists = Lists(c);
             // The entry's enable word counts as true whenever it is non-zero.
             if (const SwitchEntry* entry = lists != nullptr ? ListEntry(lists->switches, c.a[0]) : nullptr)
               c.services.Navigation().EnableHotspot(entry->blstId, entry->enable != 0);
           },
           1};
  t[44] = {[](const Call& c) {
             const CardLists* lists = Lists(c);
             if (const WaterEntry* entry = lists != nullptr ? ListEntry(lists->waters, c.a[0]) : nullptr)
               c.services.Pictures().MakeWater(entry->sfxeId, 0);
           },
           1};
  t[45] = {RunZipJump, 0};
  t[46] = {[](const Call& c) {
             const CardLists* lists = Lists(c);
             if (const MovieEntry* entry = lists != nullptr ? ListEntry(lists->movies, c.a[0]) : nullptr)
               c.services.Movies().SetUpMovie(entry->setup);
           },
           1};
  // The second argument replaces the set's volume scale for this one play only.
  t[47] = {[](const Call& c) { PlaySoundEntry(c, &c.a[1]); }, 2};
  return t;
}

constexpr std::array<OpcodeEntry, kOpcodeCount> kTable = MakeTable();

}  // namespace

// The entry is set only for opcodes inside the table whose row has a handler, so a non-null entry_
// always has a run function.
SimpleCommand::SimpleCommand(std::int16_t opcode, std::vector<std::int16_t> arguments)
    : opcode_(opcode),
      arguments_(std::move(arguments)),
      entry_(opcode >= 0 && static_cast<std::size_t>(opcode) < kOpcodeCount && kTable[static_cast<std::size_t>(opcode)].run
                 ? &kTable[static_cast<std::size_t>(opcode)]
                 : nullptr),
      // A sleep of nothing is quick; any other sleep is not.
      quick_(opcode_ == 14 ? arguments_.empty() || arguments_[0] <= 0 : entry_ != nullptr && entry_->quick) {}

// Falls back to the generic step for unknown opcodes, for kCommand rows, and when too few
// arguments are given, so Run then reports them.
DecodedStep SimpleCommand::Decode() const {
  if (entry_ == nullptr || entry_->step == StepKind::kCommand || arguments_.size() < entry_->minArguments)
    return ACommand::Decode();
  // Reads a missing argument as 0, for steps that use fewer than two.
  const auto argument = [this](std::size_t i) -> std::int16_t { return i < arguments_.size() ? arguments_[i] : 0; };
  return DecodedStep{entry_->step, argument(0), argument(1)};
}

namespace {

// Kept out of Run, which every command of a script passes through.
[[gnu::noinline, gnu::cold]] void ReportTooFewArguments(std::int16_t opcode, std::size_t needed, std::size_t has) {
  const std::string message = "opcode " + std::to_string(opcode) + " needs " + std::to_string(needed) +
                              " arguments, has " + std::to_string(has);
  ReportError(kPlace, opcode, message.c_str());
}

}  // namespace

RunCost SimpleCommand::Run(ScriptServices& services) {
  if (entry_ == nullptr) {
    ReportError(kPlace, opcode_, "Unimplemented command!");
    return RunCost::kMayTakeTime;
  }
  if (arguments_.size() < entry_->minArguments) {
    ReportTooFewArguments(opcode_, entry_->minArguments, arguments_.size());
    return RunCost::kMayTakeTime;
  }
  StateValue* variable = nullptr;
  if (entry_->changesVariable) {
    // The first argument is an index into the variable names; variable_ may find it faster on
    // later runs.
    variable = variable_.Find(VariableNames::Of(services), arguments_[0]);
    if (variable == nullptr) {
      ReportError(kPlace, opcode_, "no variable name at that index");
      return RunCost::kMayTakeTime;
    }
  }
  // Set before the handler runs, because a handler may overwrite it through call.cost.
  RunCost cost = quick_ ? RunCost::kQuick : RunCost::kMayTakeTime;
  entry_->run(Call{services, arguments_, opcode_, variable, cost});
  return cost;
}

}  // namespace game
