// The header of a JPEG picture: its size from the baseline frame header,
// its density from an APP0 segment.
#include <algorithm>
#include <cstring>

#include "imaging/picture_items.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

namespace desc = description;

constexpr std::uint16_t kApp0 = 0xFFE0;
constexpr std::uint16_t kStartOfFrame = 0xFFC0;
constexpr std::uint16_t kStartOfImage = 0xFFD8;
constexpr std::uint16_t kEndOfImage = 0xFFD9;

}  // namespace

std::int32_t ParseJpegHeader(PictureReader& reader, PicturePart& part) {
  PictureHeader& h = part.header;
  const std::uint32_t start = reader.position();
  bool frameFound = false;
  while (!frameFound && !reader.AtEnd() && PendingPictureError() == 0) {
    const std::uint16_t marker = reader.Word();
    // The end of the image ends the search; the markers that stand alone
    // (restarts, start of image) have no length to pass over.
    if (marker == kEndOfImage || reader.AtEnd()) break;
    if (marker == kStartOfImage || marker == 0xFF01 || (marker >= 0xFFD0 && marker <= 0xFFD7)) continue;
    const std::uint16_t length = reader.Word();
    // A segment length counts its own two bytes: less is no segment, and
    // walking on would read the same bytes again as markers.
    if (length < 2) {
      FailPicture(kPictureBadData);
      break;
    }
    if (marker == kApp0) {
      reader.Skip(7);
      const std::uint8_t units = reader.Byte();
      if (units == 1) {
        h.hRes = std::uint32_t{reader.Word()} << 16;
        h.vRes = std::uint32_t{reader.Word()} << 16;
        reader.Skip(length >= 14 ? length - 14u : 0u);
      } else {
        h.hRes = h.vRes = 0xFFFFFFFF;
        reader.Skip(length >= 10 ? length - 10u : 0u);
      }
      h.headerVersion = kJpegWithDensity;
    } else if (marker == kStartOfFrame) {
      reader.Skip(1);
      const std::uint16_t height = reader.Word();
      const std::uint16_t width = reader.Word();
      h.frame = h.destRect = h.bounds = PictureRect{0, 0, width, height};
      reader.Skip(1);
      frameFound = true;
    } else {
      reader.Skip(length - 2u);
    }
  }
  reader.SetPosition(start);
  part.description.assign(desc::kRawBytes, 0);
  std::uint8_t* d = part.description.data();
  platform::StoreBigEndianU32(d + desc::kSize, desc::kRawBytes);
  std::memcpy(d + desc::kCodecType, "jpeg", 4);
  platform::StoreBigEndianU16(d + desc::kVersion, kPictureJpeg);
  platform::StoreBigEndianU16(d + desc::kWidth, static_cast<std::uint16_t>(h.bounds.Width()));
  platform::StoreBigEndianU16(d + desc::kHeight, static_cast<std::uint16_t>(h.bounds.Height()));
  platform::StoreBigEndianU32(d + desc::kHRes, h.hRes);
  platform::StoreBigEndianU32(d + desc::kVRes, h.vRes);
  // The data handed on is the whole file, from its start-of-image marker:
  // a decoder takes nothing else.
  platform::StoreBigEndianU32(d + desc::kDataSize, static_cast<std::uint32_t>(std::max(h.dataEnd, 0)));
  platform::StoreBigEndianU16(d + desc::kDepth, 24);
  h.dataStart = 0;
  if (PendingPictureError() != 0) return PendingPictureError();
  if (!frameFound) return FailPicture(kPictureNoImage);
  return 0;
}

std::int32_t ReadJpegPicture(PictureReader& reader, PicturePart& part) {
  if (const std::int32_t error = ParseJpegHeader(reader, part); error != 0) return error;
  const std::uint32_t size = platform::LoadBigEndianU32(part.description.data() + desc::kDataSize);
  part.data.resize(size);
  reader.SetPosition(0);
  if (!reader.Bytes(part.data.data(), size)) return FailPicture(kPictureBadData);
  part.header.dataEnd = static_cast<std::int32_t>(size);
  return 0;
}

}  // namespace movielib::imaging
