// The word encoding of command lists, as scripts in CARD and HSPT records
// and lists built in memory carry them:
//   list:    count c, then c commands
//   command: opcode, argument count a, then a argument words; except
//   case (8): opcode, an unused word, variable name index, case count k,
//            then k times a case value and a nested list.
// This layer only delimits commands and checks that every count fits the
// record, reading each word once, nested lists included; what the
// arguments mean is up to the command readers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "carddata/read_result.h"
#include "words/word_reader.h"

namespace game {

inline constexpr std::int16_t kOpcodeCase = 8;
// Case lists nest; each level costs the parser's thread a few frames of
// stack when it runs, and the thread's stack is small.
inline constexpr int kMaxCaseNesting = 16;

struct EncodedCase;

struct EncodedCommand {
  std::int16_t opcode = 0;
  std::uint16_t argumentCount = 0;
  // The argument words; for a case command everything after the argument
  // count word up to the end of its last case.
  std::span<const std::uint8_t> body;
  // A case command's variable name index and cases, read with it.
  std::int16_t caseVariable = 0;
  std::vector<EncodedCase> cases;
};

struct EncodedCase {
  std::int16_t value = 0;
  std::span<const std::uint8_t> list;  // the nested list's words
  std::vector<EncodedCommand> commands;
};

// Reads the list at the reader's position (nesting 0 for a script's own
// list); on success the reader stands right after it. With commands null
// the list is only checked.
ReadResult ReadEncodedList(WordReader& reader, int nesting, std::vector<EncodedCommand>* commands);
// The whole list must fill the bytes (trailing bytes are refused).
ReadResult ReadEncodedListExactly(std::span<const std::uint8_t> bytes, std::vector<EncodedCommand>* commands);

}  // namespace game
