// Reading the 16-bit big-endian words of one record whose end is known.
// Every read that would pass the end fails and leaves the position alone,
// so no count or length taken from the data can carry a reader outside its
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/big_endian.h"

namespace game {

class WordReader {
 public:
  WordReader() : WordReader(std::span<const std::uint8_t>()) {}
  // A trailing odd byte is not part of any word.
  explicit WordReader(std::span<const std::uint8_t> bytes)
      : bytes_(bytes.first(bytes.size() & ~std::size_t{1})), reader_(bytes_) {}

  bool Read(std::int16_t* word) {
    if (Left() < 1) return false;
    *word = reader_.I16();
    return true;
  }
  bool ReadUnsigned(std::uint16_t* word) {
    if (Left() < 1) return false;
    *word = reader_.U16();
    return true;
  }
  // Two words, the high one first.
  bool Read32(std::int32_t* value) {
    if (Left() < 2) return false;
    *value = reader_.I32();
    return true;
  }
  bool Skip(std::size_t words) {
    if (Left() < words) return false;
    reader_.Skip(words * 2);
    return true;
  }

  std::size_t Used() const { return reader_.Position() / 2; }
  std::size_t Left() const { return reader_.Remaining() / 2; }
  // The bytes from the current position on.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(reader_.Position()); }
  // The bytes from an earlier position (in words) up to the current one.
  std::span<const std::uint8_t> Since(std::size_t startWord) const {
    return bytes_.subspan(startWord * 2, reader_.Position() - startWord * 2);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  vorlak::BigEndianReader reader_;
};

}  // namespace game
