// Reading a picture: where its bytes come from (a picture held in memory,
// or a file through its data handler) and the big-endian primitives the
// interpreter reads them with. Pictures come from files, so no read trusts
// them: a read past the end gives zero bytes, and the position never moves
// beyond the end, so every walk ends.
#pragma once

#include <cstdint>
#include <span>

namespace movielib::imaging {

// The library's one pending picture error: cleared at the start of each
// picture routine, set by the interpreter on a failure (and recorded as the
// client's error), and checked by every walk, which it stops.
std::int32_t PendingPictureError();
void ClearPictureError();
// Sets the pending error (a non-zero code) and records it as the client's.
std::int32_t FailPicture(std::int32_t code);

// Error codes of the interpreter.
inline constexpr std::int32_t kPictureNoMemory = -108;
inline constexpr std::int32_t kPictureBadVersion = -2012;
inline constexpr std::int32_t kPictureNoImage = -2155;
// The version bytes are wrong, or a count, length or size inside the
// picture does not fit the bytes that hold it.
inline constexpr std::int32_t kPictureBadData = -2156;

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // Reads up to `count` bytes at `position`: the count read, or -1 (after
  // recording the reason) when the source fails.
  virtual std::int32_t Read(std::uint8_t* buffer, std::uint32_t position, std::uint32_t count) = 0;
  // The readable size in bytes.
  virtual std::int32_t Size() = 0;
};

// A picture held whole in memory (from its size word on, or a whole file).
class MemoryPictureSource final : public PictureSource {
 public:
  explicit MemoryPictureSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int32_t Read(std::uint8_t* buffer, std::uint32_t position, std::uint32_t count) override;
  std::int32_t Size() override;

 private:
  std::span<const std::uint8_t> bytes_;
};

struct PictureRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  std::int64_t Width() const { return std::int64_t{right} - left; }
  std::int64_t Height() const { return std::int64_t{bottom} - top; }
  bool operator==(const PictureRect&) const = default;
};

// A read position in a source; dataEnd bounds it.
class PictureReader {
 public:
  PictureReader(PictureSource& source, std::uint32_t position, std::int32_t dataEnd)
      : source_(&source), position_(position), dataEnd_(dataEnd) {}

  PictureSource& source() const { return *source_; }
  std::uint32_t position() const { return position_; }
  std::int32_t dataEnd() const { return dataEnd_; }
  // The bytes left before the end (0 at or past it).
  std::uint32_t Remaining() const;
  bool AtEnd() const { return Remaining() < 1; }

  void SetPosition(std::uint32_t position) { position_ = position; }
  std::uint8_t Byte();
  std::uint16_t Word();
  std::uint32_t Long();
  // Four words top, left, bottom, right.
  PictureRect Rect();
  // Reads n bytes (zeros past the end); false when not all were there.
  bool Bytes(std::uint8_t* out, std::uint32_t n);
  // Moves on n bytes, to the end at most.
  void Skip(std::uint64_t n);

 private:
  PictureSource* source_;
  std::uint32_t position_;
  std::int32_t dataEnd_;
};

}  // namespace movielib::imaging
