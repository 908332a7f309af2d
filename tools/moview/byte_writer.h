// Appending fixed-size fields to a byte buffer in either byte order: movie
// atoms and MPEG streams are big-endian, AVI files little-endian. Sizes that
// are only known once a part is complete are patched in place afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace moview {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
 public:
  enum class Order { kBig, kLittle };
  explicit ByteWriter(Order order) : order_(order) {}

  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // Four characters as they stand, whatever the byte order.
  void Code(std::string_view fourcc) {
    for (std::size_t i = 0; i < 4; ++i) bytes_.push_back(i < fourcc.size() ? static_cast<std::uint8_t>(fourcc[i]) : ' ');
  }
  void Append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
      const unsigned shift = order_ == Order::kBig ? 8 * (3 - i) : 8 * i;
      bytes_[at + i] = static_cast<std::uint8_t>(v >> shift);
    }
  }

  std::size_t Size() const { return bytes_.size(); }
  const Bytes& View() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  void Put(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      const int shift = order_ == Order::kBig ? 8 * (n - 1 - i) : 8 * i;
      bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }

  Order order_;
  Bytes bytes_;
};

inline ByteWriter BigEndian() { return ByteWriter(ByteWriter::Order::kBig); }
inline ByteWriter LittleEndian() { return ByteWriter(ByteWriter::Order::kLittle); }

}  // namespace moview
