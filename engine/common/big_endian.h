// The one reader/writer pair for big-endian on-disk records. Records are
// read and written field by field, never by casting a struct, and every read
// is bounded: reading past the end sets the reader's failed flag and yields
// zeros, so a caller checks once after reading a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vorlak {

class BigEndianReader {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  // Copies n bytes; fails (and copies nothing) when fewer remain.
  bool Bytes(void* out, std::size_t n) {
    if (!Has(n)) return Fail();
    std::memcpy(out, bytes_.data() + position_, n);
    position_ += n;
    return true;
  }
  void Skip(std::size_t n) {
    if (!Has(n)) Fail();
    else position_ += n;
  }
  bool Seek(std::size_t position) {
    if (position > bytes_.size()) return Fail();
    position_ = position;
    return true;
  }

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }
  bool Has(std::size_t n) const { return !failed_ && n <= Remaining(); }
  bool Failed() const { return failed_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  std::uint32_t Take(std::size_t n) {
    if (!Has(n)) {
      Fail();
      return 0;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value << 8 | bytes_[position_ + i];
    position_ += n;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

class BigEndianWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Bytes(const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n);
    std::memcpy(bytes_.data() + at, data, n);
  }
  void Zeros(std::size_t n) {
    if (n == 0) return;
    bytes_.resize(bytes_.size() + n, 0);
  }

  // Overwrites a field written earlier (sizes and offsets known only later).
  void PatchU16(std::size_t at, std::uint16_t v) { PatchAt(at, v, 2); }
  void PatchU32(std::size_t at, std::uint32_t v) { PatchAt(at, v, 4); }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void Put(std::uint32_t v, std::size_t n) {
    for (std::size_t i = n; i-- > 0;) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void PatchAt(std::size_t at, std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace vorlak
