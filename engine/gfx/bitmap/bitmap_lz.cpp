#include "gfx/bitmap/bitmap_lz.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "gfx/bitmap/bitmap_format.h"

namespace vorlak::gfx {
namespace {

// Output position p lands in ring slot (start + p) & mask, so a reference
// to slot s repeats the byte (start + p - s) & mask places back, a whole
// ring when that is 0. A slot not yet written holds 0, so bytes reached
// before the output's start read as 0. Every other byte a reference can
// reach is already in the output: the ring itself need never exist, and
// matches copy within the output.

// Copies in the fast path may write up to this many bytes past an item's
// end; the items after it overwrite them.
constexpr std::size_t kSpill = 16;
// Input a whole group may need after its flag byte: eight references, plus
// a literal copy that reads a chunk of 8 at its last item.
constexpr std::size_t kGroupInput = 8 * 2 + 8;

template <std::size_t N>
void CopyChunk(std::uint8_t* to, const std::uint8_t* from) {
  std::memcpy(to, from, N);
}

// A match written exactly. Nearer than its length, each byte may repeat
// one this match has just written, so it goes byte by byte.
void CopyMatchExact(std::uint8_t* to, std::size_t distance, std::size_t length) {
  const std::uint8_t* from = to - distance;
  if (distance >= length) {
    std::memcpy(to, from, length);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
}

// A match written in whole chunks no longer than its distance, so every
// chunk's source is written before the chunk reads it; may spill past the
// end.
void CopyMatchSpilling(std::uint8_t* to, std::size_t distance, std::size_t length) {
  const std::uint8_t* from = to - distance;
  if (distance >= 16) {
    for (std::size_t i = 0; i < length; i += 16) CopyChunk<16>(to + i, from + i);
  } else if (distance >= 8) {
    for (std::size_t i = 0; i < length; i += 8) CopyChunk<8>(to + i, from + i);
  } else {
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

class Expander {
 public:
  Expander(std::span<const std::uint8_t> stream, unsigned bits, std::span<std::uint8_t> out)
      : in_(stream.data()),
        inEnd_(stream.data() + stream.size()),
        out_(out.data()),
        size_(out.size()),
        bits_(bits),
        ring_(std::size_t{1} << bits),
        start_(BitmapLzStartPosition(bits)),
        groupOutput_(8 * ((std::size_t{1} << (16 - bits)) + 2) + kSpill) {}

  bool Run() {
    while (pos_ < size_) {
      while (FastGroupFits()) FastGroup();
      if (pos_ < size_ && !CheckedGroup()) return false;
    }
    return true;
  }

 private:
  // Past the first ring of output every reference lands inside it; with
  // room for a whole group's input and output (spill included), a group
  // needs no checks of its own.
  bool FastGroupFits() const {
    return pos_ >= ring_ && size_ - pos_ >= groupOutput_ &&
           static_cast<std::size_t>(inEnd_ - in_) > kGroupInput;
  }

  void FastGroup() {
    unsigned flags = *in_++;
    for (unsigned item = 0; item < 8;) {
      if (flags & 1) {
        // Literals side by side go in one chunk; flags holds only the
        // items left, so the run ends inside the group.
        const auto run = static_cast<unsigned>(std::countr_one(flags));
        CopyChunk<8>(out_ + pos_, in_);
        in_ += run;
        pos_ += run;
        flags >>= run;
        item += run;
        continue;
      }
      const unsigned reference = ReadReference();
      const std::size_t length = (reference >> bits_) + 3;
      CopyMatchSpilling(out_ + pos_, DistanceTo(reference), length);
      pos_ += length;
      flags >>= 1;
      ++item;
    }
  }

  // A group near either end of the output or of the stream: every item
  // checked, a match cut short where the output ends.
  bool CheckedGroup() {
    if (in_ == inEnd_) return false;
    unsigned flags = *in_++;
    for (unsigned item = 0; item < 8 && pos_ < size_; ++item, flags >>= 1) {
      if (flags & 1) {
        if (in_ == inEnd_) return false;
        out_[pos_++] = *in_++;
        continue;
      }
      if (inEnd_ - in_ < 2) return false;
      const unsigned reference = ReadReference();
      const std::size_t distance = DistanceTo(reference);
      std::size_t length = std::min<std::size_t>((reference >> bits_) + 3, size_ - pos_);
      if (distance > pos_) {
        const std::size_t zeros = std::min(distance - pos_, length);
        std::memset(out_ + pos_, 0, zeros);
        pos_ += zeros;
        length -= zeros;
      }
      if (length == 0) continue;
      CopyMatchExact(out_ + pos_, distance, length);
      pos_ += length;
    }
    return true;
  }

  unsigned ReadReference() {
    const unsigned reference = unsigned{in_[0]} << 8 | in_[1];
    in_ += 2;
    return reference;
  }

  // How far back from the current position a reference reaches: 1 to a
  // whole ring.
  std::size_t DistanceTo(unsigned reference) const {
    const std::size_t mask = ring_ - 1;
    return ((start_ + pos_ - (reference & mask) - 1) & mask) + 1;
  }

  const std::uint8_t* in_;
  const std::uint8_t* const inEnd_;
  std::uint8_t* const out_;
  const std::size_t size_;
  const unsigned bits_;
  const std::size_t ring_;
  const std::size_t start_;
  const std::size_t groupOutput_;
  std::size_t pos_ = 0;
};

}  // namespace

bool BitmapLzExpand(std::span<const std::uint8_t> stream, unsigned bits, std::span<std::uint8_t> out) {
  if (bits < kBitmapLzMinBits || bits > kBitmapLzMaxBits) return false;
  return Expander(stream, bits, out).Run();
}

}  // namespace vorlak::gfx
