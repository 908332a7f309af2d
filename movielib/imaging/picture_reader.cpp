/*
 * Implements the library's pending picture error and the bounded reads of memory sources and
 * readers. Every PictureReader primitive goes through Bytes, which asks the source only for bytes
 * before dataEnd, zero-fills any shortfall and then moves the position with Skip, which clamps at
 * the end.
 */
#include "imaging/picture_reader.h"

#include <algorithm>
#include <cstring>

#include "imaging/imaging_services.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

// One value for the whole library, used under its lock.
std::int32_t pendingError = 0;

}  // namespace

std::int32_t PendingPictureError() { return pendingError; }
void ClearPictureError() { pendingError = 0; }
// The code is returned so callers can end with return FailPicture(code).
std::int32_t FailPicture(std::int32_t code) {
  pendingError = code;
  Services().RecordError(static_cast<std::int16_t>(code));
  return code;
}

std::int32_t MemoryPictureSource::Read(std::uint8_t* buffer, std::uint32_t position, std::uint32_t count) {
  // A position at or past the end reads nothing rather than copying.
  if (position >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position);
  std::memcpy(buffer, bytes_.data() + position, n);
  return static_cast<std::int32_t>(n);
}

std::int32_t MemoryPictureSource::Size() {
  // Buffers over 0x7FFFFFFF bytes report that limit so the size fits the signed result.
  return static_cast<std::int32_t>(std::min<std::size_t>(bytes_.size(), 0x7FFFFFFF));
}

std::uint32_t PictureReader::Remaining() const {
  // A data end of 0 or below leaves nothing readable.
  if (dataEnd_ <= 0 || position_ >= static_cast<std::uint32_t>(dataEnd_)) return 0;
  return static_cast<std::uint32_t>(dataEnd_) - position_;
}

bool PictureReader::Bytes(std::uint8_t* out, std::uint32_t n) {
  const std::uint32_t available = std::min(n, Remaining());
  std::int32_t read = 0;
  if (available > 0) read = source_->Read(out, position_, available);
  if (read < 0) read = 0;
  // A failed source read counts as 0, so the whole output buffer is zeroed.
  if (static_cast<std::uint32_t>(read) < n) std::memset(out + read, 0, n - static_cast<std::uint32_t>(read));
  // The position advances by n even after a short read; Skip stops it at the end.
  Skip(n);
  return static_cast<std::uint32_t>(read) == n;
}

void PictureReader::Skip(std::uint64_t n) {
  // The step never exceeds Remaining, so the sum stays at or below dataEnd and fits 32 bits.
  position_ = static_cast<std::uint32_t>(position_ + std::min<std::uint64_t>(n, Remaining()));
}

std::uint8_t PictureReader::Byte() {
  std::uint8_t b = 0;
  Bytes(&b, 1);
  return b;
}

std::uint16_t PictureReader::Word() {
  std::uint8_t b[2];
  Bytes(b, 2);
  return platform::LoadBigEndianU16(b);
}

std::uint32_t PictureReader::Long() {
  std::uint8_t b[4];
  Bytes(b, 4);
  return platform::LoadBigEndianU32(b);
}

PictureRect PictureReader::Rect() {
  PictureRect r;
  r.top = static_cast<std::int16_t>(Word());
  r.left = static_cast<std::int16_t>(Word());
  r.bottom = static_cast<std::int16_t>(Word());
  r.right = static_cast<std::int16_t>(Word());
  return r;
}

}  // namespace movielib::imaging
