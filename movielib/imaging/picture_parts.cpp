// Walking a picture into parts: the first one alone (to describe the
// picture), or all of them (to draw or convert it).
#include "imaging/picture_parts.h"

#include "imaging/picture_items.h"

namespace movielib::imaging {
namespace {

bool IsBitImage(std::uint16_t op) { return op >= kOpBitsRect && op <= kOpDirectBitsRgn; }

// A part starts as a copy of the picture's reading state.
PicturePart PartAt(const PictureReader& reader, const PictureHeader& walk) {
  PicturePart part;
  part.header = walk;
  part.header.position = reader.position();
  part.header.dataStart = reader.position();
  return part;
}

// The uncompressed-image item makes no part; its data is passed over by
// its length.
void SkipUncompressedImage(PictureReader& reader) { reader.Skip(reader.Long()); }

}  // namespace

std::optional<PicturePart> FirstImagePart(PictureReader& reader, const PictureHeader& picture) {
  if (picture.pictureVersion == kPictureJpeg) {
    PicturePart part = PartAt(reader, picture);
    if (ParseJpegHeader(reader, part) != 0) return std::nullopt;
    return part;
  }
  PictureHeader walk = picture;
  for (;;) {
    const std::uint32_t start = reader.position();
    const std::uint16_t op = NextImageOpcode(reader, walk);
    if (op == 0) return std::nullopt;
    PicturePart part = PartAt(reader, walk);
    part.header.dataStart = start;
    if (IsBitImage(op)) {
      if (ParseBitImage(reader, part, op, false) != 0) return std::nullopt;
    } else if (op == kOpPaintRect || op == kOpFillRect) {
      ParseFillRect(reader, part);
      // On the picture's own record the fill part keeps the picture's size.
      part.header.dataEnd = picture.dataEnd;
    } else if (op == kOpCompressedImage) {
      if (ParseCompressedImage(reader, part, false) != 0) return std::nullopt;
    } else {
      SkipUncompressedImage(reader);
      continue;
    }
    part.header.position = reader.position();
    return part;
  }
}

std::vector<PicturePart> PictureParts(PictureReader& reader, const PictureHeader& picture) {
  std::vector<PicturePart> parts;
  PictureHeader walk = picture;
  bool madeFillOrCompressed = false;
  for (;;) {
    const std::uint16_t op = NextImageOpcode(reader, walk);
    if (op == 0) break;
    PicturePart part = PartAt(reader, walk);
    if (IsBitImage(op)) {
      // A bit image after a fill or compressed part is that image's
      // fallback copy.
      if (madeFillOrCompressed) break;
      if (ParseBitImage(reader, part, op, true) != 0) break;
      part.header.dataEnd = static_cast<std::int32_t>(part.data.size());
    } else if (op == kOpPaintRect || op == kOpFillRect) {
      ParseFillRect(reader, part);
      madeFillOrCompressed = true;
    } else if (op == kOpCompressedImage) {
      if (ParseCompressedImage(reader, part, true) != 0) break;
      part.header.dataEnd = static_cast<std::int32_t>(part.data.size());
      madeFillOrCompressed = true;
    } else {
      SkipUncompressedImage(reader);
      continue;
    }
    part.header.position = reader.position();
    parts.push_back(std::move(part));
  }
  if (PendingPictureError() != 0) return {};
  if (parts.empty()) FailPicture(kPictureNoImage);
  return parts;
}

}  // namespace movielib::imaging
