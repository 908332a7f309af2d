#include "card_picture.h"

#include <algorithm>

namespace worldw {
namespace {

constexpr std::size_t kMaxLiteralUnits = 0x3F;
constexpr std::size_t kMaxRepeat = 0x3F;
constexpr std::uint8_t kRepeat = 0x40;
constexpr std::uint8_t kEnd = 0x00;

}  // namespace

Bytes EncodeCardPicture(const Picture16& picture) {
  const std::uint16_t flags = kCardCompressed | kFormat16;
  const std::uint32_t rowBytes = std::uint32_t{picture.width} * 2;
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(picture.width));
  out.U16(static_cast<std::uint16_t>(picture.height));
  out.U16(static_cast<std::uint16_t>(rowBytes));
  out.U16(static_cast<std::uint16_t>(flags));
  out.U32(static_cast<std::uint32_t>(static_cast<std::int64_t>(rowBytes) * picture.height));  // working size: the expanded pixels

  // At the start of the output the previous unit is the flags word before
  // it, as the decoder sees it once the compression bit is cleared.
  std::uint16_t previous = flags & ~kCardCompressed;
  const std::vector<std::uint16_t>& units = picture.pixels;
  std::size_t i = 0;
  while (i < units.size()) {
    if (units[i] == previous) {
      std::size_t run = 0;
      while (i + run < units.size() && units[i + run] == previous && run < kMaxRepeat) ++run;
      out.U8(static_cast<std::uint8_t>(kRepeat + run));
      i += run;
      continue;
    }
    std::size_t count = 0;
    std::uint16_t last = previous;
    while (i + count < units.size() && count < kMaxLiteralUnits && units[i + count] != last) last = units[i + count++];
    out.U8(static_cast<std::uint8_t>(count));
    for (std::size_t k = 0; k < count; ++k) out.U16(static_cast<std::uint16_t>(units[i + k]));
    i += count;
    previous = last;
  }
  out.U8(kEnd);
  return out.Take();
}

}  // namespace worldw
