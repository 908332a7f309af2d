/*
 * Parses SFXE records. Read checks the header and each frame's table entry, then keeps a copy of
 * the bytes. A Reader walks one frame's script from its offset and decodes one command per Next,
 * with a bounds check before every read.
 */
#include "water/sfxe_record.h"

#include "platform/byte_fields.h"

namespace game {
namespace {

std::uint16_t U16(const std::uint8_t* at) { return platform::LoadBigEndianU16(at); }
std::uint32_t U32(const std::uint8_t* at) { return platform::LoadBigEndianU32(at); }
std::int16_t S16(const std::uint8_t* at) { return static_cast<std::int16_t>(U16(at)); }

}  // namespace

SfxeDisplacement SfxeCommand::Point(std::size_t k) const {
  // Each point takes four bytes, two signed words, so point k starts 4 * k bytes in.
  return SfxeDisplacement{S16(points + 4 * k), S16(points + 4 * k + 2)};
}

std::optional<SfxeRecord> SfxeRecord::Read(const std::uint8_t* data, std::size_t size, std::string* why) {
  // Every refusal sets the reason, if asked for, and yields nullopt.
  const auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (data == nullptr || size < kSfxeHeaderSize) return refuse("shorter than its header");
  SfxeRecord record;
  record.firstWord_ = U16(data);
  record.frameCount_ = U16(data + 2);
  const std::uint32_t table = U32(data + 4);
  record.rect_ = Rect{S16(data + 8), S16(data + 10), S16(data + 12), S16(data + 14)};
  record.framesPerSecond_ = U16(data + 16);
  if (record.frameCount_ == 0) return refuse("no frames");
  if (record.framesPerSecond_ == 0) return refuse("no frames per second");
  // Dividing the bytes left by four keeps table + 4 * count from overflowing; with size 100 and
  // table 92 there is room for two entries.
  if (table > size || (size - table) / 4 < record.frameCount_) return refuse("frame table past the record");
  for (std::uint16_t frame = 0; frame < record.frameCount_; ++frame) {
    const std::uint32_t offset = U32(data + table + 4u * frame);
    // A script must leave room for at least its first command's code.
    if (offset > size || size - offset < 2) return refuse("frame script past the record");
    record.frameOffsets_.push_back(offset);
  }
  // The copy lets the record outlive the caller's buffer, and Reader and points refer into it.
  record.bytes_.assign(data, data + size);
  return record;
}

bool SfxeRecord::Reader::Next(SfxeCommand* command) {
  const std::vector<std::uint8_t>& bytes = *bytes_;
  // at_ is compared first so that size - at_ cannot wrap.
  const auto has = [&](std::size_t n) { return at_ <= bytes.size() && bytes.size() - at_ >= n; };
  if (!has(2)) return false;
  const std::uint8_t* at = bytes.data() + at_;
  command->code = U16(at);
  switch (command->code) {
    case kSfxeEndOfRow:
      at_ += 2;
      return true;
    case kSfxeCopyRun:
      // A short run returns false without moving at_, so later calls return false too.
      if (!has(10)) return false;
      command->destinationX = S16(at + 2);
      command->sourceX = S16(at + 4);
      command->sourceRow = S16(at + 6);
      command->length = S16(at + 8);
      at_ += 10;
      return true;
    case kSfxeDisplacementRun: {
      if (!has(6)) return false;
      command->x = S16(at + 2);
      command->count = U16(at + 4);
      // The code, x and count take six bytes, plus four per point; a count of 3 needs 18.
      const std::size_t length = 6 + 4 * static_cast<std::size_t>(command->count);
      if (!has(length)) return false;
      command->points = at + 6;
      at_ += length;
      return true;
    }
    default:
      // The end of the frame, or a command outside the format: nothing
      // after it is read.
      return false;
  }
}

}  // namespace game
