#include "imaging/inverse_table.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

constexpr unsigned kBlackCell = 0;
constexpr unsigned kWhiteCell = 0x3FFF;
constexpr std::uint16_t kClaimed = 1;
constexpr std::size_t kMaxColours = 256;

// The ring of cell numbers sits in the block's second half, clear of the
// cell words in its first: 18 bytes in, ending 256 bytes before the end.
// Each cell is queued once and the queue never holds more than a shell of
// the cube at a time, far below its room; wrapping keeps it in its area.
class CellQueue {
 public:
  explicit CellQueue(std::uint8_t* block) : area_(block + 32768 + 18) {}

  void Push(unsigned cell) {
    Store(tail_, cell);
    tail_ = (tail_ + 1) % kCapacity;
  }
  void PushFront(unsigned cell) {
    head_ = (head_ + kCapacity - 1) % kCapacity;
    Store(head_, cell);
  }
  bool Empty() const { return head_ == tail_; }
  unsigned Pop() {
    const unsigned cell = platform::LoadLittleEndianU16(area_ + 2 * head_);
    head_ = (head_ + 1) % kCapacity;
    return cell;
  }

 private:
  static constexpr std::size_t kCapacity = (32768 - 18 - 256) / 2;
  void Store(std::size_t slot, unsigned cell) {
    platform::StoreLittleEndianU16(area_ + 2 * slot, static_cast<std::uint16_t>(cell));
  }

  std::uint8_t* area_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

// The cell words, one per cell in the block's first 32 KB: palette index in
// the high byte, a claim mark in the low byte.
class CellWords {
 public:
  explicit CellWords(std::uint8_t* block) : block_(block) {}
  std::uint16_t Get(unsigned cell) const {
    return platform::LoadLittleEndianU16(block_ + 2 * cell);
  }
  void Set(unsigned cell, std::uint16_t word) {
    platform::StoreLittleEndianU16(block_ + 2 * cell, word);
  }

 private:
  std::uint8_t* block_;
};

std::uint16_t ClaimWord(std::size_t index) { return static_cast<std::uint16_t>((index << 8) | kClaimed); }

}  // namespace

void BuildInverseColorTable(std::span<std::uint8_t, kColourLookupBytes> block, std::span<const std::uint32_t> colours) {
  std::uint8_t* const base = block.data();
  std::memset(base, 0, 32768);
  CellWords words(base);
  CellQueue queue(base);
  const std::size_t count = std::min(colours.size(), kMaxColours);

  bool blackSeen = false;
  bool whiteSeen = false;
  for (std::size_t i = 0; i < count; ++i) {
    if ((colours[i] >> 24) != 0) continue;
    const unsigned cell = ColourCell(colours[i]);
    if (cell == kBlackCell || cell == kWhiteCell) {
      words.Set(cell, ClaimWord(i));
      (cell == kBlackCell ? blackSeen : whiteSeen) = true;
    } else if (words.Get(cell) == 0) {
      words.Set(cell, ClaimWord(i));
      queue.Push(cell);
    }
  }
  if (whiteSeen) queue.PushFront(kWhiteCell);
  if (blackSeen) queue.PushFront(kBlackCell);

  while (!queue.Empty()) {
    const unsigned cell = queue.Pop();
    const std::uint16_t word = words.Get(cell);
    const unsigned blue = cell & 0xF;
    const unsigned green = (cell >> 4) & 0x1F;
    const unsigned red = cell >> 9;
    auto visit = [&](bool inside, unsigned neighbour) {
      if (inside && words.Get(neighbour) == 0) {
        words.Set(neighbour, word);
        queue.Push(neighbour);
      }
    };
    visit(blue < 15, cell + 1);
    visit(blue > 0, cell - 1);
    visit(green < 31, cell + (1u << 4));
    visit(green > 0, cell - (1u << 4));
    visit(red < 31, cell + (1u << 9));
    visit(red > 0, cell - (1u << 9));
  }
  // The high bytes become plane 0, in place: cell c's byte moves down from
  // 2c + 1, which lies at or after c, so walking upwards reads each word
  // before anything overwrites it.
  for (unsigned cell = 0; cell < kCellCount; ++cell) base[cell] = base[2 * cell + 1];
}

void BuildDitherPlanes(std::span<std::uint8_t, kColourLookupBytes> block, std::span<const std::uint32_t> colours) {
  std::uint8_t* const plane0 = block.data();
  const std::size_t count = std::min(colours.size(), kMaxColours);
  struct Rgb {
    int r, g, b;
  };
  // A palette colour with the low bits its cell ignores cleared.
  auto cellColour = [&](unsigned index) -> Rgb {
    const std::uint32_t c = index < count ? colours[index] : 0;
    return {static_cast<int>((c >> 16) & 0xF8), static_cast<int>((c >> 8) & 0xF8), static_cast<int>(c & 0xF0)};
  };
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  auto lookup = [&](const Rgb& c) {
    return plane0[ColourCell(static_cast<unsigned>(c.r), static_cast<unsigned>(c.g), static_cast<unsigned>(c.b))];
  };
  for (unsigned cell = 0; cell < kCellCount; ++cell) {
    const Rgb corner{static_cast<int>((cell >> 9) << 3), static_cast<int>(((cell >> 4) & 0x1F) << 3),
                     static_cast<int>((cell & 0xF) << 4)};
    const Rgb p0 = cellColour(plane0[cell]);
    const Rgb t1{clamp(2 * corner.r - p0.r), clamp(2 * corner.g - p0.g), clamp(2 * corner.b - p0.b)};
    const std::uint8_t i1 = lookup(t1);
    const Rgb p1 = cellColour(i1);
    const Rgb t2{clamp(t1.r - p1.r + corner.r), clamp(t1.g - p1.g + corner.g), clamp(t1.b - p1.b + corner.b)};
    const std::uint8_t i2 = lookup(t2);
    const Rgb p2 = cellColour(i2);
    const Rgb t3{clamp(t2.r - p2.r + corner.r), clamp(t2.g - p2.g + corner.g), clamp(t2.b - p2.b + corner.b)};
    plane0[kCellCount + cell] = i1;
    plane0[2 * kCellCount + cell] = i2;
    plane0[3 * kCellCount + cell] = lookup(t3);
  }
}

}  // namespace movielib::imaging
