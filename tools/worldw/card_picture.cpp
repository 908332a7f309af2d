/*
 * Builds a card-compressed bitmap record: the 8-byte header and any colour-table block, with the
 * compression flag set, then a 32-bit working size and the stream from EncodeCardStream.
 * EncodeCardPicture adapts a Picture16 by packing each pixel as two big-endian bytes and passing
 * the result to EncodeCardRecord.
 */
#include "card_picture.h"

#include <stdexcept>

namespace worldw {

Bytes EncodeCardRecord(const CardPictureParts& parts, CardCoding coding, CardCodingCounts* counts) {
  // A colour table and flag 0x8 must be both present or both absent.
  if (((parts.flags & kCardColorTable) != 0) != !parts.colorTable.empty())
    throw std::invalid_argument("a colour-table block goes with flag 0x8, and only with it");
  vorlak::BigEndianWriter header;
  header.U16(parts.width);
  header.U16(parts.height);
  header.U16(parts.rowBytes);
  // The compression bit is cleared in case the caller set it, since the stream is encoded against
  // this header.
  header.U16(static_cast<std::uint16_t>(parts.flags & ~kCardCompressed));
  header.Bytes(parts.colorTable.data(), parts.colorTable.size());
  // The decoder sees the header as written here, the compression bit
  // already cleared: its last unit is the first commands' previous unit.
  const Bytes before = header.Take();

  Bytes record = before;
  // Byte 6 is the high byte of the flags word, so 0x0400 >> 8 sets 0x04 there: flags 0x0003 become
  // 0x0403.
  record[6] = static_cast<std::uint8_t>(record[6] | kCardCompressed >> 8);
  vorlak::BigEndianWriter size;
  size.U32(static_cast<std::uint32_t>(parts.pixels.size()));
  const Bytes working = size.Take();
  record.insert(record.end(), working.begin(), working.end());
  const Bytes stream = EncodeCardStream(before, parts.pixels, coding, counts);
  record.insert(record.end(), stream.begin(), stream.end());
  return record;
}

Bytes EncodeCardPicture(const Picture16& picture, CardCoding coding, CardCodingCounts* counts) {
  CardPictureParts parts;
  parts.width = picture.width;
  parts.height = picture.height;
  // Two bytes per pixel, so a 608-pixel row takes 1216 bytes.
  parts.rowBytes = static_cast<std::uint16_t>(picture.width * 2);
  parts.flags = kFormat16;
  vorlak::BigEndianWriter pixels;
  for (std::uint16_t pixel : picture.pixels) pixels.U16(pixel);
  parts.pixels = pixels.Take();
  return EncodeCardRecord(parts, coding, counts);
}

}  // namespace worldw
