#include "imaging/picture_items.h"

#include <algorithm>
#include <cstring>

#include "core/math/rect_math.h"
#include "imaging/row_unpack.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

namespace desc = description;

constexpr std::uint32_t kSeventyTwoDpi = 0x480000;
// Packed rows expand at most 128 times (a 2-byte run of 128 bytes), and no
// picture's pixels come near this.
constexpr std::uint64_t kMostExpansion = 128;
constexpr std::uint64_t kMostImageBytes = std::uint64_t{256} << 20;

PictureRect Moved(PictureRect r, const PictureHeader& h) {
  r.left -= h.originH;
  r.right -= h.originH;
  r.top -= h.originV;
  r.bottom -= h.originV;
  return r;
}

bool IsRegionOpcode(std::uint16_t op) { return op == kOpBitsRgn || op == kOpPackBitsRgn || op == kOpDirectBitsRgn; }
bool HasColourTable(std::uint16_t op) { return op <= kOpBitsRgn || op == kOpPackBitsRect || op == kOpPackBitsRgn; }

// Rows are stored at the row length rounded as pictures' even lengths are
// (to a multiple of 4), and 24-bit rows as they are.
std::uint32_t RowStride(const PictureHeader& h) {
  return h.pixelSize == 24 ? h.rowBytes : h.rowBytes + h.rowBytes % 4u;
}

std::uint16_t DepthOf(const PictureHeader& h, std::uint32_t seed) {
  if (h.packType == 2) return 24;
  if (seed == 0 && h.pixelSize >= 2 && h.pixelSize <= 8) return static_cast<std::uint16_t>(h.pixelSize + 32);
  return h.pixelSize;
}

// One row's packed length: a word for rows longer than 250 bytes.
std::uint32_t PackedLength(PictureReader& reader, const PictureHeader& h) {
  return h.rowBytes > 250 ? reader.Word() : reader.Byte();
}

// The rows of a bit image into the part's data. Packed bytes the picture
// does not hold fail the whole image: rows left unset would be shown as if
// they were read. A packed length that does not fit the work buffer ends
// the rows there: the rows before it are the picture's, the rest stay blank.
std::int32_t UnpackRows(PictureReader& reader, PicturePart& part, std::uint32_t stride, std::uint32_t height) {
  const PictureHeader& h = part.header;
  const std::uint32_t work = stride + std::max<std::uint32_t>(stride / 16, 2);
  std::vector<std::uint8_t> packed(work);
  std::vector<std::uint8_t> planes(h.packType == 4 ? work : 0);
  const std::uint32_t width = static_cast<std::uint32_t>(h.bounds.Width());
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = part.data.data() + std::size_t{y} * stride;
    const std::span<std::uint8_t> rowSpan(row, h.rowBytes);
    switch (h.packType) {
      case 1:
        if (!reader.Bytes(row, h.rowBytes)) return FailPicture(kPictureBadData);
        break;
      case 2:
        // 32-bit pixels stored as their three colour bytes.
        if (!reader.Bytes(row, 3 * width)) return FailPicture(kPictureBadData);
        break;
      case 0:
      case 3:
      case 4: {
        const std::uint32_t length = PackedLength(reader, h);
        if (length > work) return 0;
        if (!reader.Bytes(packed.data(), length)) return FailPicture(kPictureBadData);
        const std::span<const std::uint8_t> in(packed.data(), length);
        if (h.packType == 0) {
          UnpackBits(in, rowSpan);
        } else if (h.packType == 3) {
          UnpackBitsWords(in, rowSpan);
        } else {
          std::fill(planes.begin(), planes.end(), 0);
          UnpackBits(in, std::span<std::uint8_t>(planes.data(), h.rowBytes));
          MergeComponentPlanes(planes, rowSpan, h.rowBytes, h.cmpCount == 4 ? kFourComponents : kThreeComponents);
        }
        break;
      }
      default:
        return FailPicture(kPictureBadData);
    }
  }
  return 0;
}

// Whether the pixel map's numbers describe rows the picture can hold and a
// decoder can read: a known pixel size, rows long enough for the width, and
// no more pixels than the remaining bytes can expand to.
bool PixelsFit(const PictureHeader& h, const PictureReader& reader, std::uint32_t stride) {
  const std::int64_t width = h.bounds.Width();
  const std::int64_t height = h.bounds.Height();
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;
  switch (h.pixelSize) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (std::int64_t{h.rowBytes} * 8 < width * h.pixelSize) return false;
  if (h.packType == 4 && h.cmpCount != 3 && h.cmpCount != 4) return false;
  if (h.packType == 4 && (h.pixelSize != 32 || h.rowBytes % 4 != 0)) return false;
  // Three stored bytes a pixel are read into each row as they are.
  if (h.packType == 2 && std::int64_t{h.rowBytes} < 3 * width) return false;
  const std::uint64_t total = std::uint64_t(height) * stride;
  const std::uint64_t remaining = reader.Remaining();
  if (total > kMostImageBytes) return false;
  if (h.packType == 1) return std::uint64_t(height) * h.rowBytes <= remaining;
  if (h.packType == 2) return std::uint64_t(height) * 3 * std::uint64_t(width) <= remaining;
  return std::uint64_t(height) <= remaining && total <= remaining * kMostExpansion + stride;
}

}  // namespace

void FillRawDescription(PicturePart& part, std::uint16_t version, std::uint16_t depth, std::uint32_t dataSize,
                        std::uint32_t seed, std::uint16_t flags, std::uint16_t lastIndex) {
  const PictureHeader& h = part.header;
  const std::size_t size = desc::kRawBytes + 8u * lastIndex;
  part.description.resize(size, 0);
  std::uint8_t* d = part.description.data();
  platform::StoreBigEndianU32(d + desc::kSize, static_cast<std::uint32_t>(size));
  std::memcpy(d + desc::kCodecType, "raw ", 4);
  platform::StoreBigEndianU16(d + desc::kVersion, version);
  platform::StoreBigEndianU16(d + desc::kWidth, static_cast<std::uint16_t>(h.bounds.Width()));
  platform::StoreBigEndianU16(d + desc::kHeight, static_cast<std::uint16_t>(h.bounds.Height()));
  platform::StoreBigEndianU32(d + desc::kHRes, h.pixHRes);
  platform::StoreBigEndianU32(d + desc::kVRes, h.pixVRes);
  platform::StoreBigEndianU32(d + desc::kDataSize, dataSize);
  d[desc::kName] = 0;
  platform::StoreBigEndianU16(d + desc::kDepth, depth);
  platform::StoreBigEndianU16(d + desc::kColorTableId, 0);
  platform::StoreBigEndianU32(d + desc::kTableSeed, seed);
  platform::StoreBigEndianU16(d + desc::kTableFlags, flags);
  platform::StoreBigEndianU16(d + desc::kTableLastIndex, lastIndex);
}

std::int32_t ParseBitImage(PictureReader& reader, PicturePart& part, std::uint16_t opcode, bool unpack) {
  PictureHeader& h = part.header;
  if (opcode == kOpDirectBitsRect || opcode == kOpDirectBitsRgn) reader.Skip(4);
  h.rowBytes = reader.Word();
  std::uint32_t seed = 0;
  std::uint16_t flags = 0;
  std::uint16_t lastIndex = 0;
  std::vector<std::uint8_t> entries;
  const bool bitmap = (h.rowBytes & 0x8000) == 0;
  if (!bitmap) {
    h.bounds = Moved(reader.Rect(), h);
    reader.Skip(2);
    h.packType = reader.Word();
    h.packSize = reader.Long();
    h.pixHRes = reader.Long();
    h.pixVRes = reader.Long();
    h.pixelType = reader.Word();
    h.pixelSize = reader.Word();
    h.cmpCount = reader.Word();
    h.cmpSize = reader.Word();
    h.planeBytes = reader.Long();
    reader.Skip(4);
    h.pixReserved = reader.Long();
    if (HasColourTable(opcode)) {
      seed = reader.Long();
      flags = reader.Word();
      lastIndex = reader.Word();
      // The entries must be in the picture; a pixel map's table has at
      // most 256 of them.
      const std::uint64_t bytes = (std::uint64_t{lastIndex} + 1) * 8;
      if (lastIndex > 255 || bytes > reader.Remaining()) return FailPicture(kPictureBadData);
      if (seed != 0) {
        entries.resize(bytes);
        reader.Bytes(entries.data(), static_cast<std::uint32_t>(bytes));
      } else {
        reader.Skip(bytes);
      }
    }
    h.rowBytes &= 0x3FFF;
    if (h.rowBytes < 8) h.packType = 1;
    else if (h.pixelSize < 16) h.packType = 0;
    reader.Skip(8);
    h.destRect = Moved(reader.Rect(), h);
    reader.Skip(2);
  } else {
    h.bounds = Moved(reader.Rect(), h);
    reader.Skip(8);
    h.destRect = Moved(reader.Rect(), h);
    reader.Skip(2);
    h.pixHRes = h.pixVRes = kSeventyTwoDpi;
    h.pixelSize = h.cmpCount = h.cmpSize = 1;
    // Bitmap rows shorter than 8 bytes are stored as they are, like pixel
    // maps'.
    h.packType = h.rowBytes < 8 ? 1 : 0;
  }
  if (opcode == kOpBitsRect || opcode == kOpBitsRgn) h.packType = 1;
  if (IsRegionOpcode(opcode)) {
    const std::uint16_t size = reader.Word();
    reader.Skip(size >= 2 ? size - 2u : 0u);
  }
  const std::uint32_t stride = RowStride(h);
  if (!PixelsFit(h, reader, stride)) return FailPicture(kPictureBadData);
  const std::uint32_t height = static_cast<std::uint32_t>(h.bounds.Height());
  const std::uint32_t dataSize = height * stride;
  FillRawDescription(part, bitmap ? kPictureVersion1 : h.pictureVersion, DepthOf(h, seed), dataSize, seed, flags,
                     lastIndex);
  if (!entries.empty()) std::memcpy(part.description.data() + desc::kTableEntries, entries.data(), entries.size());
  h.dataStart = reader.position();
  if (!unpack) return PendingPictureError();
  part.data.assign(dataSize, 0);
  if (const std::int32_t error = UnpackRows(reader, part, stride, height); error != 0) return error;
  if (h.pictureVersion == kPictureVersion2 && reader.position() % 2 != 0) reader.Skip(1);
  return PendingPictureError();
}

void ParseFillRect(PictureReader& reader, PicturePart& part) {
  PictureHeader& h = part.header;
  h.destRect = reader.Rect();
  h.bounds = h.fillRect = h.destRect;
  h.pixHRes = h.pixVRes = kSeventyTwoDpi;
  h.rowBytes = 0;
  h.dataStart = 0;
  h.dataEnd = 0;
  h.pixelSize = 24;
  FillRawDescription(part, 0, 24, 0, 0, 0, 0);
}

std::int32_t ParseCompressedImage(PictureReader& reader, PicturePart& part, bool readData) {
  PictureHeader& h = part.header;
  reader.Skip(6);
  movielib::core::Matrix matrix{};
  std::int32_t* values = reinterpret_cast<std::int32_t*>(&matrix);
  static_assert(sizeof matrix == 9 * sizeof(std::int32_t));
  for (int i = 0; i < 9; ++i) values[i] = static_cast<std::int32_t>(reader.Long());
  const auto blendSize = static_cast<std::int32_t>(reader.Long());
  reader.Skip(10);
  const PictureRect source = reader.Rect();
  RECT mapped{source.left, source.top, source.right, source.bottom};
  movielib::core::TransformRect(&mapped, &matrix);
  h.destRect = {mapped.left, mapped.top, mapped.right, mapped.bottom};
  reader.Skip(4);
  const auto maskSize = static_cast<std::int32_t>(reader.Long());
  if (blendSize > 0) {
    const std::uint32_t blendDescription = reader.Long();
    reader.Skip(std::uint64_t{blendDescription} + static_cast<std::uint32_t>(blendSize) - 4);
  }
  if (maskSize > 0) reader.Skip(static_cast<std::uint32_t>(maskSize));
  // The description must be a whole one, and in the picture.
  const std::uint32_t size = reader.Long();
  if (size < desc::kBasicBytes || size - 4 > reader.Remaining()) return FailPicture(kPictureBadData);
  part.description.assign(size, 0);
  platform::StoreBigEndianU32(part.description.data(), size);
  reader.Bytes(part.description.data() + 4, size - 4);
  h.dataStart = reader.position();
  if (!readData) return PendingPictureError();
  const std::uint32_t dataSize = platform::LoadBigEndianU32(part.description.data() + desc::kDataSize);
  if (dataSize > reader.Remaining()) return FailPicture(kPictureBadData);
  part.data.resize(dataSize);
  reader.Bytes(part.data.data(), dataSize);
  return PendingPictureError();
}

}  // namespace movielib::imaging
