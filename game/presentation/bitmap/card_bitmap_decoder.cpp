#include "bitmap/card_bitmap_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace game {
namespace {

constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kRepeatUnit = 0x40;
constexpr std::uint8_t kRepeatGroup = 0x80;
constexpr std::uint8_t kRepeatGroupAt = 0xA0;
constexpr std::uint8_t kSubCommands = 0xC0;

// The whole state of one expansion. Every method that fails leaves the
// decoder failed; the caller stops at the first failure.
class Decoder {
 public:
  Decoder(std::span<std::uint8_t> block, std::size_t stream, std::size_t output, std::size_t outputEnd)
      : block_(block), read_(stream), write_(output), end_(outputEnd) {}

  int Run() {
    for (;;) {
      std::uint8_t c = 0;
      if (!Next(c)) return 0;
      if (c == kEnd) return write_ + 4 >= end_ ? 1 : 0;
      // The last command crossed the output's end: the expansion stops.
      if (write_ > end_) return 0;
      bool done = false;
      if (c < kRepeatUnit) {
        done = Literal(c);
      } else if (c < kRepeatGroup) {
        done = RepeatUnit(c - kRepeatUnit);
      } else if (c < kRepeatGroupAt) {
        done = RepeatGroup(c - kRepeatGroup, 4);
      } else if (c < kSubCommands) {
        std::uint8_t k = 0;
        done = Next(k) && RepeatGroup(c - kRepeatGroupAt, 2 * std::size_t{k});
      } else {
        done = true;
        for (int n = c - kSubCommands; n > 0 && done; --n) done = SubCommand();
      }
      if (!done) return 0;
    }
  }

 private:
  // ---- The stream ----
  bool Next(std::uint8_t& byte) {
    if (read_ >= block_.size()) return false;
    byte = block_[read_++];
    return true;
  }

  // ---- The output ----
  // The write position may pass the output's end: a command that crosses
  // it writes what fits, and the bytes past the end are dropped (they are
  // never written, and read back as 0 by the rest of that command).

  // The byte `back` positions before the write position: it must lie in
  // the block and have been produced already (back >= 1).
  bool Before(std::size_t back, std::uint8_t& byte) const {
    if (back == 0 || back > write_) return false;
    const std::size_t at = write_ - back;
    byte = at < end_ ? block_[at] : 0;
    return true;
  }
  // `length` bytes starting `back` positions before the write position,
  // all of them produced already.
  bool TakeBefore(std::size_t back, std::size_t length, std::uint8_t* bytes) const {
    if (back < length || back > write_) return false;
    const std::size_t at = write_ - back;
    const std::size_t kept = at < end_ ? std::min(length, end_ - at) : 0;
    if (kept > 0) std::memcpy(bytes, &block_[at], kept);
    std::memset(bytes + kept, 0, length - kept);
    return true;
  }
  // How many of `length` bytes at the write position land in the output.
  std::size_t Landing(std::size_t length) const { return write_ < end_ ? std::min(length, end_ - write_) : 0; }
  // The bytes that land in the output never reach the unread stream, which
  // lies after the output in the same block.
  bool Write(const std::uint8_t* bytes, std::size_t length) {
    const std::size_t landing = Landing(length);
    if (landing > 0 && write_ + landing > read_) return false;
    if (landing > 0) std::memmove(&block_[write_], bytes, landing);
    write_ += length;
    return true;
  }
  // The pattern (2 or 4 bytes) `count` times, as that many writes of it
  // would leave the block. Runs are most of a flat picture, so they are
  // stored eight bytes at a time from a register, never read back.
  bool WriteRepeated(const std::uint8_t* pattern, std::size_t length, std::size_t count) {
    const std::size_t total = count * length;
    std::size_t landing = Landing(total);
    // Copies that would reach the unread stream are not written.
    const bool overtakes = landing > 0 && write_ + landing > read_;
    if (overtakes) landing = read_ > write_ ? (read_ - write_) / length * length : 0;
    if (landing > 0) {
      std::uint8_t wide[8];
      for (std::size_t i = 0; i < sizeof wide; ++i) wide[i] = pattern[i % length];
      std::uint8_t* out = block_.data() + write_;
      std::size_t done = 0;
      for (; done + sizeof wide <= landing; done += sizeof wide) std::memcpy(out + done, wide, sizeof wide);
      std::memcpy(out + done, wide, landing - done);
    }
    write_ += overtakes ? landing : total;
    return !overtakes;
  }
  bool WriteUnit(std::uint8_t first, std::uint8_t second) {
    const std::uint8_t unit[2] = {first, second};
    return Write(unit, 2);
  }

  // ---- Top-level commands ----
  bool Literal(std::size_t units) {
    const std::size_t length = 2 * units;
    if (block_.size() - read_ < length) return false;
    const std::size_t from = read_;
    read_ += length;
    return Write(&block_[from], length);
  }

  bool RepeatUnit(int count) {
    if (count == 0) return true;
    std::uint8_t unit[2];
    if (!TakeBefore(2, 2, unit)) return false;
    return WriteRepeated(unit, 2, static_cast<std::size_t>(count));
  }

  // The four bytes starting `back` positions before the write position,
  // taken once and written `count` times.
  bool RepeatGroup(int count, std::size_t back) {
    if (count == 0) return true;
    std::uint8_t group[4];
    if (!TakeBefore(back, 4, group)) return false;
    return WriteRepeated(group, 4, static_cast<std::size_t>(count));
  }

  // ---- Sub-commands ----
  bool SubCommand() {
    std::uint8_t s = 0;
    if (!Next(s)) return false;
    const unsigned kind = s >> 4;
    const unsigned m = s & 0x0F;
    std::uint8_t p = 0;
    std::uint8_t q = 0;
    if (!Before(2, p) || !Before(1, q)) return false;
    const auto plus = [](std::uint8_t a, unsigned b) { return static_cast<std::uint8_t>(a + b); };
    const auto minus = [](std::uint8_t a, unsigned b) { return static_cast<std::uint8_t>(a - b); };
    std::uint8_t lit = 0;
    std::uint8_t byte = 0;
    switch (kind) {
      case 0x0: {
        std::uint8_t unit[2];
        return TakeBefore(2 * std::size_t{m}, 2, unit) && Write(unit, 2);
      }
      case 0x1:
        if (m == 0) return Next(lit) && WriteUnit(p, lit);
        // The second byte counts back from its own position, one past the
        // write position: m = 1 is the first byte of this very unit.
        if (m == 1) return WriteUnit(p, p);
        return Before(m - 1, byte) && WriteUnit(p, byte);
      case 0x2:
        return WriteUnit(p, plus(q, m));
      case 0x3:
        return WriteUnit(p, minus(q, m));
      case 0x4:
        if (m == 0) return Next(lit) && WriteUnit(lit, q);
        return Before(m, byte) && WriteUnit(byte, q);
      case 0x5:
        if (m == 0) {
          std::uint8_t second = 0;
          return Next(lit) && Next(second) && WriteUnit(lit, second);
        }
        if (m < 8) return Before(m, byte) && Next(lit) && WriteUnit(byte, lit);
        if (m == 8) return false;  // the second byte itself: not produced
        if (!Next(lit)) return false;
        if (m == 9) return WriteUnit(lit, lit);
        return Before(m - 9, byte) && WriteUnit(lit, byte);
      case 0x6:
        return Next(lit) && WriteUnit(lit, plus(q, m));
      case 0x7:
        return Next(lit) && WriteUnit(lit, minus(q, m));
      case 0x8:
        return WriteUnit(plus(p, m), q);
      case 0x9:
        return Next(lit) && WriteUnit(plus(p, m), lit);
      case 0xC:
        return WriteUnit(minus(p, m), q);
      case 0xD:
        return Next(lit) && WriteUnit(minus(p, m), lit);
      default:
        return DeltaOrBackCopy(s, p, q);
    }
  }

  // Kinds 0xA, 0xB, 0xE and 0xF: a two-way delta when bits 2-3 are clear,
  // else a back-copy whose length the kind and those bits give.
  bool DeltaOrBackCopy(std::uint8_t s, std::uint8_t p, std::uint8_t q) {
    const unsigned kind = s >> 4;
    const unsigned lengthBits = (s >> 2) & 3;
    if (lengthBits == 0) {
      std::uint8_t d = 0;
      if (!Next(d)) return false;
      const unsigned high = d >> 4;
      const unsigned low = d & 0x0F;
      const bool firstUp = kind == 0xA || kind == 0xB;
      const bool secondUp = kind == 0xA || kind == 0xE;
      return WriteUnit(static_cast<std::uint8_t>(firstUp ? p + high : p - high),
                       static_cast<std::uint8_t>(secondUp ? q + low : q - low));
    }
    // Lengths by kind for bits 1, 2, 3; kind 0xF with 3 is the long form.
    static constexpr std::array<std::array<unsigned, 3>, 4> kLengths{{{3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 13, 0}}};
    const unsigned row = kind == 0xA ? 0 : kind == 0xB ? 1 : kind == 0xE ? 2 : 3;
    unsigned length = kLengths[row][lengthBits - 1];
    std::uint8_t distanceHigh = s;
    if (length == 0) {
      if (!Next(distanceHigh)) return false;
      length = (distanceHigh >> 2) + 3u;
    }
    std::uint8_t distanceLow = 0;
    if (!Next(distanceLow)) return false;
    const std::size_t distance = std::size_t{static_cast<unsigned>(distanceHigh & 3) << 8 | distanceLow};
    std::uint8_t lit = 0;
    if (length % 2 != 0 && !Next(lit)) return false;
    return BackCopy(distance, length, lit);
  }

  // Moves 4-byte pieces, then a 2-byte piece, then a single byte, each read
  // whole before it is written; an odd copy ends its unit with `lit`.
  bool BackCopy(std::size_t distance, unsigned length, std::uint8_t lit) {
    std::uint8_t piece[4];
    unsigned left = length;
    for (; left >= 4; left -= 4)
      if (!TakeBefore(distance, 4, piece) || !Write(piece, 4)) return false;
    if (left >= 2) {
      if (!TakeBefore(distance, 2, piece) || !Write(piece, 2)) return false;
      left -= 2;
    }
    if (left == 0) return true;
    return TakeBefore(distance, 1, piece) && WriteUnit(piece[0], lit);
  }

  std::span<std::uint8_t> block_;
  std::size_t read_;
  std::size_t write_;
  std::size_t end_;
};

}  // namespace

int DecodeCardBitmap(std::span<std::uint8_t> block, std::size_t stream, std::size_t output, std::size_t outputEnd) {
  if (output > outputEnd || outputEnd > block.size() || stream > block.size()) return 0;
  return Decoder(block, stream, output, outputEnd).Run();
}

}  // namespace game
