// Reading the 16-bit big-endian words of one record whose end is known.
// Every read that would pass the end fails and leaves the position alone,
// so no count or length taken from the data can carry a reader outside its
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace game {

class WordReader {
 public:
  WordReader() = default;
  // A trailing odd byte is not part of any word.
  explicit WordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes.first(bytes.size() & ~std::size_t{1})) {}

  bool Read(std::int16_t* word);
  bool ReadUnsigned(std::uint16_t* word);
  // Two words, the high one first.
  bool Read32(std::int32_t* value);
  bool Skip(std::size_t words);

  std::size_t Used() const { return position_ / 2; }
  std::size_t Left() const { return (bytes_.size() - position_) / 2; }
  // The bytes from the current position on.
  std::span<const std::uint8_t> Rest() const { return bytes_.subspan(position_); }
  // The bytes from an earlier position (in words) up to the current one.
  std::span<const std::uint8_t> Since(std::size_t startWord) const {
    return bytes_.subspan(startWord * 2, position_ - startWord * 2);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;  // bytes, always even
};

}  // namespace game
