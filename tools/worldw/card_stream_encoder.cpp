#include "card_stream_encoder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace worldw {
namespace {

constexpr std::size_t kMaxUnits = 63;      // literal and repeat counts, sub-commands in a block
constexpr std::size_t kMaxGroups = 31;
constexpr std::size_t kMaxGroupBack = 510;  // 2k, k a byte
constexpr std::size_t kMaxDistance = 1023;
// Back-copies move 4-byte pieces, each read whole: from 4 bytes back on,
// every piece reads bytes already produced.
constexpr std::size_t kMinDistance = 4;
constexpr std::size_t kMinCopy = 3;
constexpr std::size_t kMaxShortCopy = 13;
constexpr std::size_t kMaxCopy = 66;
constexpr std::size_t kChainDepth = 128;
constexpr unsigned kHashBits = 15;

constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kRepeatUnit = 0x40;
constexpr std::uint8_t kRepeatGroup = 0x80;
constexpr std::uint8_t kRepeatGroupAt = 0xA0;
constexpr std::uint8_t kSubCommands = 0xC0;

// The stream bytes of one command: at most four (a long back-copy of odd
// length). Held in place: the encoder weighs several candidates at every
// unit, and allocating each one's bytes was most of its time.
class CommandBytes {
 public:
  CommandBytes() = default;
  CommandBytes(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) push_back(byte);
  }
  void push_back(std::uint8_t byte) {
    if (size_ == bytes_.size()) throw std::logic_error("a card stream command has at most four bytes");
    bytes_[size_++] = byte;
  }
  std::size_t size() const { return size_; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  const std::uint8_t* begin() const { return bytes_.data(); }
  const std::uint8_t* end() const { return bytes_.data() + size_; }

 private:
  std::array<std::uint8_t, 4> bytes_{};
  std::size_t size_ = 0;
};

// A command for the units at one position: a whole top-level command, a
// sub-command, or one unit for a literal run.
struct Choice {
  enum Kind { kLiteralUnit, kCommand, kSubCommand } kind = kLiteralUnit;
  std::size_t covers = 2;  // output bytes
  int savings = 0;         // output bytes less stream bytes
  CommandBytes bytes;
};

std::uint8_t Byte(std::size_t v) { return static_cast<std::uint8_t>(v); }

class StreamEncoder {
 public:
  StreamEncoder(std::span<const std::uint8_t> before, std::span<const std::uint8_t> output, CardCoding coding,
                CardCodingCounts* counts)
      : start_(before.size()), coding_(coding), counts_(counts) {
    if (output.size() % 2 != 0) throw std::invalid_argument("card pictures hold whole units: an even byte count");
    if (before.size() < 2) throw std::invalid_argument("the first unit needs the two bytes before it");
    data_.assign(before.begin(), before.end());
    data_.insert(data_.end(), output.begin(), output.end());
    head_.assign(std::size_t{1} << kHashBits, kNone);
    previous_.assign(data_.size(), kNone);
  }

  Bytes Encode() {
    for (std::size_t at = start_; at < data_.size();) {
      Index(at);
      Choice choice = Choose(at);
      at += choice.covers;
      Take(std::move(choice));
    }
    FlushLiterals();
    FlushSubCommands();
    out_.push_back(kEnd);
    return std::move(out_);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // ---- Finding earlier copies of the bytes at a position ----
  std::size_t Hash(std::size_t at) const {
    const std::uint32_t key = std::uint32_t{data_[at]} << 16 | std::uint32_t{data_[at + 1]} << 8 | data_[at + 2];
    return (key * 2654435761u) >> (32 - kHashBits);
  }
  // Every position before `at` joins the chains.
  void Index(std::size_t at) {
    for (; indexed_ < at && indexed_ + 3 <= data_.size(); ++indexed_) {
      const std::size_t hash = Hash(indexed_);
      previous_[indexed_] = head_[hash];
      head_[hash] = indexed_;
    }
  }
  std::size_t Matching(std::size_t at, std::size_t from, std::size_t limit) const {
    std::size_t length = 0;
    while (length < limit && data_[at + length] == data_[from + length]) ++length;
    return length;
  }

  // ---- Candidates ----
  Choice Choose(std::size_t at) {
    const std::size_t left = data_.size() - at;
    Choice best;
    best.bytes = {data_[at], data_[at + 1]};
    const auto consider = [&best](std::optional<Choice> candidate) {
      if (candidate && candidate->savings > best.savings) best = std::move(*candidate);
    };
    consider(RepeatUnit(at, left));
    if (coding_ == CardCoding::kRunsOnly) return best;
    consider(RepeatGroup(at, left));
    FromEarlierBytes(at, left, consider);
    consider(SingleUnit(at));
    if (best.kind != Choice::kLiteralUnit || subCommands_.empty()) return best;
    // Inside a block of sub-commands a unit no command saves on stays in the
    // block: as a sub-command as long as a literal, or as two literal bytes
    // when the block goes on after it (cheaper than a literal run between
    // two blocks).
    if (std::optional<Choice> sub = SingleUnit(at)) return std::move(*sub);
    if (std::optional<Choice> next = left > 2 ? SingleUnit(at + 2) : std::nullopt; next && next->savings > 0)
      return Sub({0x50, data_[at], data_[at + 1]});
    return best;
  }

  static Choice Command(CommandBytes bytes, std::size_t covers) {
    Choice choice;
    choice.kind = Choice::kCommand;
    choice.covers = covers;
    choice.savings = static_cast<int>(covers) - static_cast<int>(bytes.size());
    choice.bytes = bytes;
    return choice;
  }
  static Choice Sub(CommandBytes bytes, std::size_t covers = 2) {
    Choice choice = Command(bytes, covers);
    choice.kind = Choice::kSubCommand;
    return choice;
  }

  std::optional<Choice> RepeatUnit(std::size_t at, std::size_t left) const {
    std::size_t units = 0;
    while (units < kMaxUnits && 2 * units < left && data_[at + 2 * units] == data_[at - 2] &&
           data_[at + 2 * units + 1] == data_[at - 1]) {
      ++units;
    }
    if (units == 0) return std::nullopt;
    return Command({Byte(kRepeatUnit + units)}, 2 * units);
  }

  // Groups equal to the 4 bytes starting `back` before the position.
  std::size_t Groups(std::size_t at, std::size_t left, std::size_t back) const {
    std::size_t groups = 0;
    while (groups < kMaxGroups && 4 * (groups + 1) <= left && Matching(at + 4 * groups, at - back, 4) == 4) ++groups;
    return groups;
  }

  std::optional<Choice> RepeatGroup(std::size_t at, std::size_t left) const {
    if (at < 4) return std::nullopt;
    const std::size_t groups = Groups(at, left, 4);
    if (groups == 0) return std::nullopt;
    return Command({Byte(kRepeatGroup + groups)}, 4 * groups);
  }

  // Group repeats from further back and back-copies, from the positions
  // whose first three bytes match.
  template <class Consider>
  void FromEarlierBytes(std::size_t at, std::size_t left, Consider&& consider) const {
    if (left < kMinCopy + 1) return;
    std::size_t depth = 0;
    for (std::size_t from = head_[Hash(at)]; from != kNone && depth < kChainDepth; from = previous_[from], ++depth) {
      const std::size_t distance = at - from;
      if (distance < kMinDistance) continue;
      if (distance > kMaxDistance) break;
      if (distance % 2 == 0 && distance > 4 && distance <= kMaxGroupBack) {
        if (const std::size_t groups = Groups(at, left, distance); groups > 0)
          consider(Command({Byte(kRepeatGroupAt + groups), Byte(distance / 2)}, 4 * groups));
      }
      const std::size_t length = Matching(at, from, std::min(kMaxCopy, left));
      if (length >= kMinCopy) consider(BackCopy(at, distance, length));
    }
  }

  // A copy of odd length ends its unit with one literal byte.
  Choice BackCopy(std::size_t at, std::size_t distance, std::size_t length) const {
    CommandBytes bytes;
    if (length <= kMaxShortCopy) {
      // Kinds 0xA, 0xB, 0xE, 0xF hold lengths 3-5, 6-8, 9-11, 12-13 in bits 2-3.
      static constexpr std::uint8_t kKinds[] = {0xA, 0xB, 0xE, 0xF};
      const std::size_t step = length - kMinCopy;
      bytes = {Byte(kKinds[step / 3] << 4 | (step % 3 + 1) << 2 | distance >> 8), Byte(distance)};
    } else {
      bytes = {0xFC, Byte((length - kMinCopy) << 2 | distance >> 8), Byte(distance)};
    }
    if (length % 2 != 0) bytes.push_back(data_[at + length]);
    return Sub(bytes, length + length % 2);
  }

  // The cheapest sub-command for the one unit at the position.
  std::optional<Choice> SingleUnit(std::size_t at) const {
    const std::uint8_t x = data_[at];
    const std::uint8_t y = data_[at + 1];
    const std::uint8_t p = data_[at - 2];
    const std::uint8_t q = data_[at - 1];
    const unsigned up1 = Byte(x - p);
    const unsigned down1 = Byte(p - x);
    const unsigned up2 = Byte(y - q);
    const unsigned down2 = Byte(q - y);
    // The byte `back` positions before the unit's first byte.
    const auto before = [&](unsigned back) -> std::optional<std::uint8_t> {
      if (back > at) return std::nullopt;
      return data_[at - back];
    };

    // One byte.
    for (unsigned m = 1; m <= 15 && 2 * m <= at; ++m)
      if (data_[at - 2 * m] == x && data_[at - 2 * m + 1] == y) return Sub({Byte(m)});
    if (x == p && up2 <= 15) return Sub({Byte(0x20 | up2)});
    if (x == p && down2 <= 15) return Sub({Byte(0x30 | down2)});
    if (y == q && up1 <= 15) return Sub({Byte(0x80 | up1)});
    if (y == q && down1 <= 15) return Sub({Byte(0xC0 | down1)});
    if (x == p && y == p) return Sub({0x11});
    for (unsigned m = 2; m <= 15; ++m)
      if (x == p && before(m - 1) == y) return Sub({Byte(0x10 | m)});
    for (unsigned m = 1; m <= 15; ++m)
      if (y == q && before(m) == x) return Sub({Byte(0x40 | m)});

    // Two bytes.
    if (up1 <= 15 && up2 <= 15) return Sub({0xA0, Byte(up1 << 4 | up2)});
    if (up1 <= 15 && down2 <= 15) return Sub({0xB0, Byte(up1 << 4 | down2)});
    if (down1 <= 15 && up2 <= 15) return Sub({0xE0, Byte(down1 << 4 | up2)});
    if (down1 <= 15 && down2 <= 15) return Sub({0xF0, Byte(down1 << 4 | down2)});
    if (x == p) return Sub({0x10, y});
    if (y == q) return Sub({0x40, x});
    for (unsigned m = 1; m <= 7; ++m)
      if (before(m) == x) return Sub({Byte(0x50 | m), y});
    if (x == y) return Sub({0x59, x});
    for (unsigned m = 10; m <= 15; ++m)
      if (before(m - 9) == y) return Sub({Byte(0x50 | m), x});
    if (up2 <= 15) return Sub({Byte(0x60 | up2), x});
    if (down2 <= 15) return Sub({Byte(0x70 | down2), x});
    if (up1 <= 15) return Sub({Byte(0x90 | up1), y});
    if (down1 <= 15) return Sub({Byte(0xD0 | down1), y});
    return std::nullopt;
  }

  // ---- Writing the stream ----
  void Take(Choice choice) {
    switch (choice.kind) {
      case Choice::kLiteralUnit:
        FlushSubCommands();
        literalUnits_.insert(literalUnits_.end(), choice.bytes.begin(), choice.bytes.end());
        if (literalUnits_.size() == 2 * kMaxUnits) FlushLiterals();
        break;
      case Choice::kSubCommand:
        FlushLiterals();
        subCommands_.push_back(choice.bytes);
        if (subCommands_.size() == kMaxUnits) FlushSubCommands();
        break;
      case Choice::kCommand:
        FlushLiterals();
        FlushSubCommands();
        Count(choice.bytes[0]);
        out_.insert(out_.end(), choice.bytes.begin(), choice.bytes.end());
        break;
    }
  }

  void FlushLiterals() {
    if (literalUnits_.empty()) return;
    out_.push_back(Byte(literalUnits_.size() / 2));
    out_.insert(out_.end(), literalUnits_.begin(), literalUnits_.end());
    literalUnits_.clear();
    if (counts_ != nullptr) ++counts_->literals;
  }

  void FlushSubCommands() {
    if (subCommands_.empty()) return;
    out_.push_back(Byte(kSubCommands + subCommands_.size()));
    for (const CommandBytes& sub : subCommands_) {
      CountSub(sub[0]);
      out_.insert(out_.end(), sub.begin(), sub.end());
    }
    subCommands_.clear();
    if (counts_ != nullptr) ++counts_->subCommandBlocks;
  }

  void Count(std::uint8_t command) {
    if (counts_ == nullptr) return;
    if (command >= kRepeatGroupAt) {
      ++counts_->groupRepeatsAt;
    } else if (command >= kRepeatGroup) {
      ++counts_->groupRepeats;
    } else {
      ++counts_->unitRepeats;
    }
  }

  void CountSub(std::uint8_t s) {
    if (counts_ == nullptr) return;
    const unsigned kind = s >> 4;
    const bool copyKind = kind == 0xA || kind == 0xB || kind == 0xE || kind == 0xF;
    const unsigned lengthBits = (s >> 2) & 3;
    if (copyKind && lengthBits != 0) {
      ++(kind == 0xF && lengthBits == 3 ? counts_->longBackCopies : counts_->backCopies);
    } else {
      ++counts_->subCommands[kind];
    }
  }

  std::vector<std::uint8_t> data_;  // the bytes before the output, then the output
  std::size_t start_;
  CardCoding coding_;
  CardCodingCounts* counts_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> previous_;
  std::size_t indexed_ = 0;
  std::vector<std::uint8_t> literalUnits_;
  std::vector<CommandBytes> subCommands_;
  Bytes out_;
};

}  // namespace

Bytes EncodeCardStream(std::span<const std::uint8_t> before, std::span<const std::uint8_t> output, CardCoding coding,
                       CardCodingCounts* counts) {
  return StreamEncoder(before, output, coding, counts).Encode();
}

}  // namespace worldw
