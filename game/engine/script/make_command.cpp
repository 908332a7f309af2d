/*
 * Turns encoded commands into runnable command objects. MakeCommand sends the case opcode to
 * MakeCase and every other opcode to MakeFixed, after ArgumentWords has read its arguments, and
 * reports any null result there. MakeCase builds each case's nested list through MakeList, which
 * calls back into MakeCommand. The word-based entry points write host-order words out as
 * big-endian bytes, so they pass through the same readers as card data.
 */
#include "script/make_command.h"

#include <string>
#include <vector>

#include "carddata/sound_set.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "common/big_endian.h"

namespace game {
namespace {

// Only these opcodes get their own command classes; every other opcode becomes a SimpleCommand.
enum Opcode : std::int16_t {
  kGoto = 2,
  kBackSound = 3,
  kForeSound = 4,
  kStopSound = 12,
  kGoStack = 27,
};

// Reads argumentCount words from the body, big-endian, one per argument and in order.
std::vector<std::int16_t> ArgumentWords(const EncodedCommand& command) {
  vorlak::BigEndianReader reader(command.body);
  std::vector<std::int16_t> words(command.argumentCount);
  for (std::int16_t& word : words) word = reader.I16();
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
      // The second and third words are the high and low halves of a 32-bit id, each taken
      // unsigned: 1 and -1 give 0x0001FFFF, which is 131071.
      const auto id = static_cast<std::uint32_t>(static_cast<std::uint16_t>(a[1])) << 16 | static_cast<std::uint16_t>(a[2]);
      return GoStackCommand::ByName(a[0], static_cast<std::int32_t>(id));
    }
    default:
      // Unknown opcodes also land here, and SimpleCommand reports them when run, so this branch
      // never gives null.
      return std::make_unique<SimpleCommand>(opcode, a);
  }
}

ACommandList MakeList(const std::vector<EncodedCommand>& commands) {
  ACommandList list(commands.size());
  // A null command is appended as well, which keeps each later command at its own place.
  for (const EncodedCommand& command : commands) list.Append(MakeCommand(command));
  return list;
}

// The nested lists were read (and checked) with the case command itself.
std::unique_ptr<ACommand> MakeCase(const EncodedCommand& command) {
  std::vector<IfCaseCommand::Case> cases;
  cases.reserve(command.cases.size());
  for (const EncodedCase& one : command.cases) cases.push_back(IfCaseCommand::Case{one.value, MakeList(one.commands)});
  return std::make_unique<IfCaseCommand>(command.caseVariable, std::move(cases));
}

void ReportNotMade(std::int16_t opcode, std::size_t argumentCount) {
  const std::string message = "could not create command (opcode " + std::to_string(opcode) + ", " +
                              std::to_string(argumentCount) + " arguments)";
  ReportError("MakeCommand", opcode, message.c_str());
}

}  // namespace

std::unique_ptr<ACommand> MakeCommand(const EncodedCommand& command) {
  std::unique_ptr<ACommand> made =
      command.opcode == kOpcodeCase ? MakeCase(command) : MakeFixed(command.opcode, ArgumentWords(command));
  if (made == nullptr) ReportNotMade(command.opcode, command.argumentCount);
  return made;
}

std::unique_ptr<ACommand> MakeCommandFromWords(std::span<const std::int16_t> words) {
  vorlak::BigEndianWriter bytes;
  // The list count in front of the words: exactly one command must follow.
  bytes.I16(1);
  for (std::int16_t word : words) bytes.I16(word);
  std::vector<EncodedCommand> commands;
  if (!ReadEncodedListExactly(bytes.Data(), &commands)) {
    // The report names the words as given: the count is read unsigned, and either value is 0 when
    // the words are too short to hold it.
    ReportNotMade(words.empty() ? 0 : words[0], words.size() < 2 ? 0 : static_cast<std::uint16_t>(words[1]));
    return nullptr;
  }
  return MakeCommand(commands.front());
}

MadeList MakeCommandList(std::span<const std::uint8_t> bytes) {
  MadeList made;
  WordReader reader(bytes);
  std::vector<EncodedCommand> commands;
  // On failure the returned list stays empty and wordsUsed stays 0, so a caller can test the
  // result alone.
  made.result = ReadEncodedList(reader, 0, &commands);
  if (!made.result) return made;
  made.wordsUsed = reader.Used();
  made.list = MakeList(commands);
  return made;
}

ACommandList MakeCommandListFromWords(std::span<const std::int16_t> words) {
  vorlak::BigEndianWriter bytes;
  for (std::int16_t word : words) bytes.I16(word);
  MadeList made = MakeCommandList(bytes.Data());
  // The error is reported here because the caller gets only the list back, which is empty on
  // failure.
  if (!made.result) ReportError("MakeCommandList", 0, made.result.error().c_str());
  return std::move(made.list);
}

ACommandList MakeCommandListFromWords(std::initializer_list<std::int16_t> words) {
  return MakeCommandListFromWords(std::span<const std::int16_t>(words.begin(), words.size()));
}

}  // namespace game
