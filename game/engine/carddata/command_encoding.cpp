#include "carddata/command_encoding.h"

#include <string>

namespace game {
namespace {

// The smallest command is two words (opcode and argument count), the
// smallest case a value and an empty list.
constexpr std::size_t kMinCommandWords = 2;
constexpr std::size_t kMinCaseWords = 2;
constexpr std::uint16_t kMaxArguments = 0x7FFF;

// The cases of a case command, after its argument count word; with command
// null they are only checked.
ReadResult ReadCases(WordReader& reader, int nesting, EncodedCommand* command) {
  std::int16_t variable = 0;
  std::int16_t count = 0;
  if (!reader.Read(&variable) || !reader.Read(&count)) return ReadResult::Fail("case command cut short");
  if (count < 0 || static_cast<std::size_t>(count) * kMinCaseWords > reader.Left())
    return ReadResult::Fail("case count " + std::to_string(count) + " larger than the record");
  if (command != nullptr) {
    command->caseVariable = variable;
    command->cases.reserve(static_cast<std::size_t>(count));
  }
  for (std::int16_t i = 0; i < count; ++i) {
    EncodedCase one;
    if (!reader.Read(&one.value)) return ReadResult::Fail("case value cut short");
    const std::size_t start = reader.Used();
    if (ReadResult nested = ReadEncodedList(reader, nesting + 1, command != nullptr ? &one.commands : nullptr); !nested)
      return nested;
    one.list = reader.Since(start);
    if (command != nullptr) command->cases.push_back(std::move(one));
  }
  return ReadResult::Ok();
}

}  // namespace

ReadResult ReadEncodedList(WordReader& reader, int nesting, std::vector<EncodedCommand>* commands) {
  if (nesting > kMaxCaseNesting) return ReadResult::Fail("case lists nested too deeply");
  std::int16_t count = 0;
  if (!reader.Read(&count)) return ReadResult::Fail("command list cut short");
  if (count < 0 || static_cast<std::size_t>(count) * kMinCommandWords > reader.Left())
    return ReadResult::Fail("command count " + std::to_string(count) + " larger than the record");
  if (commands != nullptr) {
    commands->clear();
    commands->reserve(static_cast<std::size_t>(count));
  }
  for (std::int16_t i = 0; i < count; ++i) {
    EncodedCommand command;
    if (!reader.Read(&command.opcode) || !reader.ReadUnsigned(&command.argumentCount))
      return ReadResult::Fail("command cut short");
    const std::size_t start = reader.Used();
    if (command.opcode == kOpcodeCase) {
      // The argument count of a case is not used: its length follows from
      // its nested lists.
      if (ReadResult cases = ReadCases(reader, nesting, commands != nullptr ? &command : nullptr); !cases)
        return cases;
    } else if (command.argumentCount > kMaxArguments) {
      // Counts are signed words: this one is negative, and would turn so in
      // the hands of whoever counts the arguments again.
      return ReadResult::Fail("opcode " + std::to_string(command.opcode) + " has a negative argument count");
    } else if (!reader.Skip(command.argumentCount)) {
      return ReadResult::Fail("opcode " + std::to_string(command.opcode) + " has " +
                              std::to_string(command.argumentCount) + " arguments, more than the record holds");
    }
    command.body = reader.Since(start);
    if (commands != nullptr) commands->push_back(std::move(command));
  }
  return ReadResult::Ok();
}

ReadResult ReadEncodedListExactly(std::span<const std::uint8_t> bytes, std::vector<EncodedCommand>* commands) {
  WordReader reader(bytes);
  if (ReadResult list = ReadEncodedList(reader, 0, commands); !list) return list;
  if (!reader.Rest().empty()) return ReadResult::Fail("bytes after the command list");
  return ReadResult::Ok();
}

}  // namespace game
