/*
 * Each read checks the whole words left, decodes a big-endian value at the current byte position
 * and advances that position by the bytes used; a failing read changes neither the output nor the
 * position.
 */
#include "words/word_reader.h"

#include "words/big_endian.h"

namespace game {

bool WordReader::Read(std::int16_t* word) {
  if (Left() < 1) return false;
  *word = LoadI16(bytes_.data() + position_);
  position_ += 2;
  return true;
}

bool WordReader::ReadUnsigned(std::uint16_t* word) {
  if (Left() < 1) return false;
  *word = LoadU16(bytes_.data() + position_);
  position_ += 2;
  return true;
}

bool WordReader::Read32(std::int32_t* value) {
  if (Left() < 2) return false;
  *value = static_cast<std::int32_t>(LoadU32(bytes_.data() + position_));
  position_ += 4;
  return true;
}

bool WordReader::Skip(std::size_t words) {
  if (Left() < words) return false;
  position_ += words * 2;
  return true;
}

}  // namespace game
