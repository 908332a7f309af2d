/*
 * Reads the module resource table laid out in the header. FindResourceEntry checks the magic, the
 * version and the entry count against the table size, then scans the entries for a matching kind
 * and id. EntryData turns an entry offset into a span of the resource's data, bounded by the
 * table, and FindResource chains the two. ReadBitmapImage and ReadCursorImage then check a
 * resource's size fields and slice its pixel or plane data into spans. Those spans point into the
 * table, not into copies, and are valid only while the table's bytes are.
 */
#include "user/resources/module_resource_table.h"

#include <cstring>

#include "platform/byte_fields.h"

namespace platform::user {
namespace {

// Fields at offsets the caller has bounded.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) { return LoadBigEndianU16(bytes.data() + at); }
std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) { return LoadBigEndianU32(bytes.data() + at); }

}  // namespace

std::optional<std::size_t> FindResourceEntry(std::span<const std::uint8_t> table, std::uint16_t kind,
                                             std::uint16_t id) {
  // The magic, version and count are read only after the header length has been checked.
  if (table.size() < kResourceHeaderBytes || std::memcmp(table.data(), kResourceTableMagic, 4) != 0 ||
      U16(table, 4) != kResourceTableVersion) {
    return std::nullopt;
  }
  const std::size_t count = U16(table, 6);
  // Dividing instead of multiplying keeps the check free of overflow. For example, a 32-byte table
  // has room for (32 - 8) / 12 = 2 entries, so any count above 2 is rejected.
  if (count > (table.size() - kResourceHeaderBytes) / kResourceEntryBytes) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kResourceHeaderBytes + i * kResourceEntryBytes;
    // The first matching kind and id wins; a duplicate entry after it is never seen.
    if (U16(table, at) == kind && U16(table, at + 2) == id) return at;
  }
  return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> EntryData(std::span<const std::uint8_t> table, std::size_t entry) {
  // Rejects an offset inside the header, or one without a full 12-byte entry left after it; the
  // size is checked before the subtraction so the subtraction cannot wrap.
  if (entry < kResourceHeaderBytes || entry > table.size() || table.size() - entry < kResourceEntryBytes) {
    return std::nullopt;
  }
  const std::uint64_t offset = U32(table, entry + 4);
  const std::uint64_t length = U32(table, entry + 8);
  // Widened to 64 bits, and compared against what remains after offset, so offset plus length
  // cannot overflow.
  if (offset > table.size() || length > table.size() - offset) return std::nullopt;
  return table.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::optional<std::span<const std::uint8_t>> FindResource(std::span<const std::uint8_t> table, std::uint16_t kind,
                                                          std::uint16_t id) {
  const std::optional<std::size_t> entry = FindResourceEntry(table, kind, id);
  if (!entry) return std::nullopt;
  return EntryData(table, *entry);
}

// On failure *out is left untouched.
bool ReadBitmapImage(std::span<const std::uint8_t> data, BitmapImage* out) {
  if (data.size() < kBitmapHeaderBytes) return false;
  BitmapImage image;
  image.width = U16(data, 0);
  image.height = U16(data, 2);
  if (image.width < 1 || image.height < 1 || image.width > kMaxResourceBitmapSide ||
      image.height > kMaxResourceBitmapSide) {
    return false;
  }
  // At most 1024 x 1024 x 3 = 3,145,728 bytes, which fits in size_t.
  const std::size_t bytes = std::size_t{3} * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (data.size() - kBitmapHeaderBytes < bytes) return false;
  image.rgb = data.subspan(kBitmapHeaderBytes, bytes);
  *out = image;
  return true;
}

bool ReadCursorImage(std::span<const std::uint8_t> data, CursorImage* out) {
  if (data.size() < kCursorHeaderBytes) return false;
  CursorImage image;
  image.width = U16(data, 0);
  image.height = U16(data, 2);
  image.hotX = U16(data, 4);
  image.hotY = U16(data, 6);
  // The hotspot must lie inside the image, so its coordinates are strictly less than width and
  // height.
  if (image.width < 1 || image.height < 1 || image.width > kMaxResourceCursorSide ||
      image.height > kMaxResourceCursorSide || image.hotX >= image.width || image.hotY >= image.height) {
    return false;
  }
  // Rows are padded to 16 bits. Width 17 gives CursorRowBytes 4, so a 17x10 cursor has 40-byte
  // planes and needs 80 bytes after the header.
  const std::size_t plane = static_cast<std::size_t>(CursorRowBytes(image.width)) * image.height;
  if (data.size() - kCursorHeaderBytes < 2 * plane) return false;
  image.andPlane = data.subspan(kCursorHeaderBytes, plane);
  image.xorPlane = data.subspan(kCursorHeaderBytes + plane, plane);
  *out = image;
  return true;
}

}  // namespace platform::user
