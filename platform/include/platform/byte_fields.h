// Fixed-size fields of on-disk records, read and written byte by byte, never
// by casting a struct. Records are big-endian; the writer also writes
// little-endian for the few outside formats that are (AVI files). Every read
// is bounded: reading past the end sets the reader's failed flag and yields
// zeros, so a caller checks once after reading a whole record.
//
// Header only and free of the layer's own symbols: the engine, the layer
// and tools that link neither share it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace platform {

enum class ByteOrder : std::uint8_t { kBig, kLittle };

// A field of n bytes (at most 4) at the given place; the caller has bounded it.
inline std::uint32_t LoadField(const std::uint8_t* at, std::size_t n, ByteOrder order = ByteOrder::kBig) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = order == ByteOrder::kBig ? i : n - 1 - i;
    value = value << 8 | at[from];
  }
  return value;
}

// Reverses the bytes of a whole word (data of the other byte order read or
// written a word at a time).
constexpr std::uint16_t ReverseBytes16(std::uint16_t value) { return __builtin_bswap16(value); }
constexpr std::uint32_t ReverseBytes32(std::uint32_t value) { return __builtin_bswap32(value); }

// Single fields of a fixed width at any alignment, for loops over pixels and
// samples: one load and at most one byte reversal each.
template <typename Word>
inline Word LoadWord(const std::uint8_t* at, ByteOrder order) {
  Word value;
  std::memcpy(&value, at, sizeof value);
  const bool reversed = (order == ByteOrder::kBig) == (std::endian::native == std::endian::little);
  if (!reversed) return value;
  if constexpr (sizeof(Word) == 2) return ReverseBytes16(value);
  else return ReverseBytes32(value);
}
template <typename Word>
inline void StoreWord(std::uint8_t* at, Word value, ByteOrder order) {
  const bool reversed = (order == ByteOrder::kBig) == (std::endian::native == std::endian::little);
  if (reversed) {
    if constexpr (sizeof(Word) == 2) value = ReverseBytes16(value);
    else value = ReverseBytes32(value);
  }
  std::memcpy(at, &value, sizeof value);
}
inline std::uint16_t LoadBigEndianU16(const std::uint8_t* at) { return LoadWord<std::uint16_t>(at, ByteOrder::kBig); }
inline std::uint32_t LoadBigEndianU32(const std::uint8_t* at) { return LoadWord<std::uint32_t>(at, ByteOrder::kBig); }
inline std::uint16_t LoadLittleEndianU16(const std::uint8_t* at) {
  return LoadWord<std::uint16_t>(at, ByteOrder::kLittle);
}
inline std::uint32_t LoadLittleEndianU32(const std::uint8_t* at) {
  return LoadWord<std::uint32_t>(at, ByteOrder::kLittle);
}
inline void StoreBigEndianU16(std::uint8_t* at, std::uint16_t v) { StoreWord(at, v, ByteOrder::kBig); }
inline void StoreBigEndianU32(std::uint8_t* at, std::uint32_t v) { StoreWord(at, v, ByteOrder::kBig); }
inline void StoreLittleEndianU16(std::uint8_t* at, std::uint16_t v) { StoreWord(at, v, ByteOrder::kLittle); }
inline void StoreLittleEndianU32(std::uint8_t* at, std::uint32_t v) { StoreWord(at, v, ByteOrder::kLittle); }

inline void StoreField(std::uint8_t* at, std::uint32_t value, std::size_t n, ByteOrder order = ByteOrder::kBig) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t shift = order == ByteOrder::kBig ? 8 * (n - 1 - i) : 8 * i;
    at[i] = static_cast<std::uint8_t>(value >> shift);
  }
}

inline void AppendField(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t n,
                        ByteOrder order = ByteOrder::kBig) {
  const std::size_t at = out.size();
  out.resize(at + n);
  StoreField(out.data() + at, value, n, order);
}
inline void AppendBigEndianU16(std::vector<std::uint8_t>& out, std::uint16_t value) { AppendField(out, value, 2); }
inline void AppendBigEndianU32(std::vector<std::uint8_t>& out, std::uint32_t value) { AppendField(out, value, 4); }

// Reads fields in one byte order from bytes whose end is known.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t U32() { return Take(4); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  // Copies n bytes; fails (and copies nothing) when fewer remain.
  bool Bytes(void* out, std::size_t n) {
    if (!Has(n)) return Fail();
    if (n != 0) std::memcpy(out, bytes_.data() + position_, n);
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
    const std::uint32_t value = LoadField(bytes_.data() + position_, n, order_);
    position_ += n;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  ByteOrder order_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

class BigEndianReader : public ByteReader {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes, ByteOrder::kBig) {}
};

class LittleEndianReader : public ByteReader {
 public:
  explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes, ByteOrder::kLittle) {}
};

// Appends fields to a growing buffer in one byte order.
class ByteWriter {
 public:
  explicit ByteWriter(ByteOrder order) : order_(order) {}

  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { AppendField(bytes_, v, 2, order_); }
  void U32(std::uint32_t v) { AppendField(bytes_, v, 4, order_); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Bytes(const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n);
    std::memcpy(bytes_.data() + at, data, n);
  }
  void Append(std::span<const std::uint8_t> more) { Bytes(more.data(), more.size()); }
  void Zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }

  // Overwrites a field written earlier (sizes and offsets known only later).
  void PatchU16(std::size_t at, std::uint16_t v) { PatchAt(at, v, 2); }
  void PatchU32(std::size_t at, std::uint32_t v) { PatchAt(at, v, 4); }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void PatchAt(std::size_t at, std::uint32_t v, std::size_t n) {
    (void)bytes_.at(at + n - 1);  // throws past the end, as a bad patch is a writer's bug
    StoreField(bytes_.data() + at, v, n, order_);
  }

  ByteOrder order_;
  std::vector<std::uint8_t> bytes_;
};

class BigEndianWriter : public ByteWriter {
 public:
  BigEndianWriter() : ByteWriter(ByteOrder::kBig) {}
};

}  // namespace platform
