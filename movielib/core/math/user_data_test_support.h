// A movie file in memory behind a data-handler record, and writers for the
// atoms of its user data, for the user-data tests and fuzz target.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/math/user_data_services.h"
#include "platform/byte_fields.h"

namespace movielib::core::test_support {

using Bytes = std::vector<std::uint8_t>;

// An atom: its size (header included, or the size given), its four
// characters, its payload.
inline Bytes Atom(const std::string& type, const Bytes& payload, std::uint32_t size = 0) {
  Bytes out;
  platform::AppendBigEndianU32(out, size != 0 ? size : static_cast<std::uint32_t>(8 + payload.size()));
  out.insert(out.end(), type.begin(), type.begin() + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// One text entry of a text item.
inline Bytes TextEntry(std::uint16_t regionCode, const std::string& text) {
  Bytes out;
  platform::AppendBigEndianU16(out, static_cast<std::uint16_t>(text.size()));
  platform::AppendBigEndianU16(out, regionCode);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// Serves reads of its bytes for one data-handler record and keeps every
// error recorded.
class MovieFileServices final : public UserDataServices {
 public:
  static constexpr std::uint32_t kRecord = 0x105;

  explicit MovieFileServices(Bytes file) : file_(std::move(file)) {}

  bool ReadMovieData(std::uint32_t record, void* destination, std::uint32_t offset, std::uint32_t count) override {
    ++reads;
    if (record != kRecord || offset >= failFrom || std::uint64_t{offset} + count > file_.size()) return false;
    std::memcpy(destination, file_.data() + offset, count);
    return true;
  }
  std::int16_t RecordError(std::int16_t code) override {
    if (code != 0) errors.push_back(code);
    return code;
  }

  std::vector<std::int16_t> errors;
  int reads = 0;
  // Reads at or past this offset fail.
  std::uint64_t failFrom = UINT64_MAX;

 private:
  Bytes file_;
};

}  // namespace movielib::core::test_support
