// Appends big-endian words to a record, field by field.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace worldw {

using Bytes = std::vector<std::uint8_t>;

class WordWriter {
 public:
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void Word(std::int32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(value));
  }
  void Long(std::int64_t value) {
    Word(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 16));
    Word(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFF));
  }
  void Words(std::span<const std::int16_t> words) {
    for (std::int16_t word : words) Word(word);
  }
  void Append(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void PatchLong(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }

  std::size_t Size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

}  // namespace worldw
