// The picture interpreter: reads pictures in the picture opcode format
// (versions 1 and 2) and JPEG files and turns every image they hold into a
// part: a bit image unpacked into rows, a compressed image with its own
// description, or a rectangle filled with a colour. Every other drawing
// command is passed over by the lengths the format gives; nothing else is
// drawn.
//
// Each part carries its image description (big-endian, as stored: codec
// "raw " with its colour table after the table id, 102 + 8 x lastIndex
// bytes; or the compressed image's own; or "jpeg") and its image data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/picture_reader.h"

namespace movielib::imaging {

inline constexpr std::uint16_t kPictureVersion1 = 0x11;
inline constexpr std::uint16_t kPictureVersion2 = 0x02FF;
inline constexpr std::uint16_t kPictureJpeg = 0xFFD8;
// The version 2 header whose resolution scales the picture.
inline constexpr std::int16_t kExtendedHeader = -2;
inline constexpr std::int16_t kJpegWithDensity = 0x200;

// Opcodes that end a walk with an image item.
inline constexpr std::uint16_t kOpPaintRect = 0x31;
inline constexpr std::uint16_t kOpFillRect = 0x34;
inline constexpr std::uint16_t kOpBitsRect = 0x90;
inline constexpr std::uint16_t kOpBitsRgn = 0x91;
inline constexpr std::uint16_t kOpPackBitsRect = 0x98;
inline constexpr std::uint16_t kOpPackBitsRgn = 0x99;
inline constexpr std::uint16_t kOpDirectBitsRect = 0x9A;
inline constexpr std::uint16_t kOpDirectBitsRgn = 0x9B;
inline constexpr std::uint16_t kOpCompressedImage = 0x8200;
inline constexpr std::uint16_t kOpUncompressedImage = 0x8201;
inline constexpr std::uint16_t kOpEndPicture = 0xFF;

// Offsets in a stored image description.
namespace description {
inline constexpr std::size_t kSize = 0;
inline constexpr std::size_t kCodecType = 4;
inline constexpr std::size_t kVersion = 16;
inline constexpr std::size_t kWidth = 32;
inline constexpr std::size_t kHeight = 34;
inline constexpr std::size_t kHRes = 36;
inline constexpr std::size_t kVRes = 40;
inline constexpr std::size_t kDataSize = 44;
inline constexpr std::size_t kName = 50;
inline constexpr std::size_t kDepth = 82;
inline constexpr std::size_t kColorTableId = 84;
inline constexpr std::size_t kTableSeed = 86;
inline constexpr std::size_t kTableFlags = 90;
inline constexpr std::size_t kTableLastIndex = 92;
inline constexpr std::size_t kTableEntries = 94;
inline constexpr std::size_t kBasicBytes = 86;
inline constexpr std::size_t kRawBytes = 102;  // with a one-entry table
}  // namespace description

// The header record's fields: the reading state of a walk, and what a part
// holds of the picture.
struct PictureHeader {
  std::uint32_t position = 0;
  std::uint32_t dataStart = 0;
  std::int32_t dataEnd = 0;  // 0 or less: the part has no image data
  PictureRect frame;
  PictureRect destRect;
  PictureRect fillRect;
  std::uint32_t fillColor = 0;  // 0x00BBGGRR
  std::int16_t headerSrcRect[4] = {};  // top, left, bottom, right
  std::uint32_t hRes = 0;
  std::uint32_t vRes = 0;
  std::int16_t headerVersion = 0;
  std::uint16_t headerReserved16 = 0;
  std::uint32_t headerReserved32 = 0;
  std::uint16_t rowBytes = 0;
  PictureRect bounds;
  std::uint16_t pictureVersion = 0;
  std::uint16_t packType = 0;
  std::uint32_t packSize = 0;
  std::uint32_t pixHRes = 0;
  std::uint32_t pixVRes = 0;
  std::uint16_t pixelType = 0;
  std::uint16_t pixelSize = 0;
  std::uint16_t cmpCount = 0;
  std::uint16_t cmpSize = 0;
  std::uint32_t planeBytes = 0;
  std::uint32_t pixReserved = 0;
  std::int16_t originH = 0;
  std::int16_t originV = 0;
};

struct PicturePart {
  PictureHeader header;
  std::vector<std::uint8_t> description;
  std::vector<std::uint8_t> data;
};

// Version detection: of a picture file (a JPEG file when its first word is
// 0xFFD8, else a 512-byte prefix, the size word, the frame and the
// version), or of a picture held in memory from its size word on. Sets the
// header's position, dataEnd, frame and versions; 0 or the error.
std::int32_t DetectFileVersion(PictureReader& reader, PictureHeader& header);
std::int32_t DetectMemoryVersion(PictureReader& reader, PictureHeader& header);

// The next image opcode, skipping every other one; 0 at the end, after the
// end-of-picture opcode, or when a picture error is pending. Reads into the
// header what the skipped opcodes set: origin, background colour, the
// version 2 header.
std::uint16_t NextImageOpcode(PictureReader& reader, PictureHeader& header);

// The first image part of a picture after version detection, without its
// pixels: what describes the picture. The part keeps the picture's version
// and dataEnd. None when the picture has no image item (or on an error,
// which is pending).
std::optional<PicturePart> FirstImagePart(PictureReader& reader, const PictureHeader& picture);

// Every part of a picture after version detection, pixels unpacked: a bit
// image after a fill or compressed part is that image's fallback copy and
// ends the walk. Empty with the pending error on failure (-2155 when the
// picture holds no image at all).
std::vector<PicturePart> PictureParts(PictureReader& reader, const PictureHeader& picture);

// A JPEG file's header: its size from the frame header and its density
// from an APP0 segment. The part's data is the whole file, from its
// start-of-image marker on. 0, -2155 without a frame header, or the error.
std::int32_t ParseJpegHeader(PictureReader& reader, PicturePart& part);
// The same, with the file's bytes read into the part.
std::int32_t ReadJpegPicture(PictureReader& reader, PicturePart& part);

}  // namespace movielib::imaging
