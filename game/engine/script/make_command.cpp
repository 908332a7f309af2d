#include "script/make_command.h"

#include <string>
#include <vector>

#include "carddata/sound_set.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "words/big_endian.h"

namespace game {
namespace {

enum Opcode : std::int16_t {
  kGoto = 2,
  kBackSound = 3,
  kForeSound = 4,
  kStopSound = 12,
  kGoStack = 27,
};

std::vector<std::int16_t> ArgumentWords(const EncodedCommand& command) {
  std::vector<std::int16_t> words(command.argumentCount);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = LoadI16(command.body.data() + 2 * i);
  return words;
}

// Commands with a fixed layout take their fields from the start of the
// arguments; fewer arguments than the layout holds make no command.
std::unique_ptr<ACommand> MakeFixed(std::int16_t opcode, const std::vector<std::int16_t>& a) {
  switch (opcode) {
    case kGoto:
      if (a.size() < 1) return nullptr;
      return std::make_unique<GotoCommand>(a[0]);
    case kBackSound: {
      SoundSet set;
      if (!ReadSoundSet(a, &set)) return nullptr;
      return std::make_unique<BackSoundCommand>(std::move(set));
    }
    case kForeSound:
      if (a.size() < 3) return nullptr;
      return std::make_unique<ForeSoundCommand>(a[0], a[1], a[2]);
    case kStopSound:
      if (a.size() < 1) return nullptr;
      return std::make_unique<StopSoundCommand>(a[0]);
    case kGoStack: {
      if (a.size() < 3) return nullptr;
      const auto id = static_cast<std::uint32_t>(static_cast<std::uint16_t>(a[1])) << 16 | static_cast<std::uint16_t>(a[2]);
      return GoStackCommand::ByName(a[0], static_cast<std::int32_t>(id));
    }
    default:
      return std::make_unique<SimpleCommand>(opcode, a);
  }
}

std::unique_ptr<ACommand> MakeCase(const EncodedCommand& command) {
  EncodedCaseCommand encoded;
  if (!ReadEncodedCases(command, &encoded)) return nullptr;
  std::vector<IfCaseCommand::Case> cases;
  cases.reserve(encoded.cases.size());
  for (const EncodedCase& one : encoded.cases) {
    MadeList nested = MakeCommandList(one.list);
    if (!nested.result) return nullptr;
    cases.push_back(IfCaseCommand::Case{one.value, std::move(nested.list)});
  }
  return std::make_unique<IfCaseCommand>(encoded.variable, std::move(cases));
}

}  // namespace

std::unique_ptr<ACommand> MakeCommand(const EncodedCommand& command) {
  std::unique_ptr<ACommand> made =
      command.opcode == kOpcodeCase ? MakeCase(command) : MakeFixed(command.opcode, ArgumentWords(command));
  if (made == nullptr) {
    const std::string message = "could not create command (opcode " + std::to_string(command.opcode) + ", " +
                                std::to_string(command.argumentCount) + " arguments)";
    ReportError("MakeCommand", command.opcode, message.c_str());
  }
  return made;
}

MadeList MakeCommandList(std::span<const std::uint8_t> bytes) {
  MadeList made;
  WordReader reader(bytes);
  std::vector<EncodedCommand> commands;
  made.result = ReadEncodedList(reader, 0, &commands);
  if (!made.result) return made;
  made.wordsUsed = reader.Used();
  made.list = ACommandList(commands.size());
  for (const EncodedCommand& command : commands) made.list.Append(MakeCommand(command));
  return made;
}

ACommandList MakeCommandListFromWords(std::span<const std::int16_t> words) {
  std::vector<std::uint8_t> bytes(words.size() * 2);
  for (std::size_t i = 0; i < words.size(); ++i) StoreU16(bytes.data() + 2 * i, static_cast<std::uint16_t>(words[i]));
  MadeList made = MakeCommandList(bytes);
  if (!made.result) ReportError("MakeCommandList", 0, made.result.error().c_str());
  return std::move(made.list);
}

ACommandList MakeCommandListFromWords(std::initializer_list<std::int16_t> words) {
  return MakeCommandListFromWords(std::span<const std::int16_t>(words.begin(), words.size()));
}

}  // namespace game
