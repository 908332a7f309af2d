// Commands from the word encoding, for scripts in card data and for lists
// that code builds in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "carddata/command_encoding.h"
#include "carddata/read_result.h"
#include "script/command_list.h"

namespace game {

struct MadeList {
  ACommandList list;
  std::size_t wordsUsed = 0;
  ReadResult result = ReadResult::Ok();
};

// Reads a list at the start of the bytes. A list that does not fit its
// bytes gives an empty list and says why (the caller reports). A command
// whose arguments are too few for its layout becomes a null command, with a
// report: running stops there, and the commands after it are read in their
// places.
MadeList MakeCommandList(std::span<const std::uint8_t> bytes);
// Host-order words in the same encoding, as code builds them.
ACommandList MakeCommandListFromWords(std::span<const std::int16_t> words);
ACommandList MakeCommandListFromWords(std::initializer_list<std::int16_t> words);

// Null, reported ("could not create command", place "MakeCommand"), when
// no command can be made of it.
std::unique_ptr<ACommand> MakeCommand(const EncodedCommand& command);
// One command from host-order words (opcode, argument count, arguments) as
// code builds them; null, reported as above, when the words do not hold
// exactly one whole command.
std::unique_ptr<ACommand> MakeCommandFromWords(std::span<const std::int16_t> words);

}  // namespace game
