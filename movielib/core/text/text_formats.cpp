/*
 * Reads text-track descriptions, and the atoms trailing a sample's characters, from bytes the
 * caller holds, checking each count, offset and index against those bytes. ReadSampleLayout comes
 * first and gives the text length and where the atoms start. ReadSampleAtoms then turns their size
 * fields to native order in place and walks them, handing 'imag' to ReadPicture and 'metr' to
 * ReadMetrics, which swaps and walks its own children into ReadLines and ReadPositions.
 * ReadTextDescription works on a copy of its atoms instead, so the entry it is given stays
 * unchanged. Every stored colour is narrowed to one byte per component and packed with red lowest.
 */
#include "text/text_formats.h"

#include <algorithm>
#include <cstring>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "platform/byte_fields.h"

namespace cincore::text {
namespace {

namespace mf = movielib::core::moviefile;
using mf::FourCC;

// The fixed fields of a description: through the default style's colour.
constexpr std::size_t kFixedDescription = 58;

// Big-endian 16 bits reinterpreted as signed, so 0xFFFF reads as -1.
std::int16_t Signed16(const std::uint8_t* at) { return static_cast<std::int16_t>(platform::LoadBigEndianU16(at)); }

// A shorter atom leaves the rest of the 256 entries zero, and a longer one is cut at 256.
void KeepTable(const std::uint8_t* data, std::uint32_t length, std::optional<ByteTable>* table) {
  ByteTable kept{};
  std::memcpy(kept.data(), data, std::min<std::size_t>(length, kept.size()));
  *table = kept;
}

// 'Ldat': a line count and that many line records, each four signed 16-bit
// values.
bool ReadLines(const std::uint8_t* data, std::uint32_t length, std::int32_t textLength, SampleAtoms* out) {
  if (length < 2) return false;
  const std::size_t count = platform::LoadBigEndianU16(data);
  // count is at most 65535, so the product fits in size_t. Two lines need 2 + 16 = 18 bytes.
  if (2 + count * 8 > length) return false;
  out->lines.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* at = data + 2 + i * 8;
    TextLine& line = out->lines[i];
    line = {Signed16(at), Signed16(at + 2), Signed16(at + 4), Signed16(at + 6)};
    // A line may start exactly at the text's end but not before 0 or past the end. With six
    // characters, 6 passes and 7 fails.
    if (line.first < 0 || line.first > textLength) return false;
  }
  return true;
}

// 'cdat': a count and that many signed 16-bit character positions.
bool ReadPositions(const std::uint8_t* data, std::uint32_t length, SampleAtoms* out) {
  if (length < 2) return false;
  const std::size_t count = platform::LoadBigEndianU16(data);
  // Seven positions need 2 + 14 = 16 bytes.
  if (2 + count * 2 > length) return false;
  out->positions.resize(count);
  for (std::size_t i = 0; i < count; ++i) out->positions[i] = Signed16(data + 2 + i * 2);
  return true;
}

// The fixed part holds a 48-bit colour at 0, a 32-bit value at 6 and the direction at 10, with
// child atoms from 12.
bool ReadMetrics(std::uint8_t* data, std::uint32_t length, std::int32_t textLength, SampleAtoms* out) {
  if (length < 12) return false;
  out->hasMetrics = true;
  out->pictureBackground = NarrowColour(data);
  out->metricsValue = platform::LoadBigEndianU32(data + 6);
  out->direction = Signed16(data + 10);
  // Lines and positions are cleared so that a 'metr' without those children leaves none.
  out->lines.clear();
  out->positions.clear();
  // When bytes 18 to 21 read 'ldat', the children are not read and no lines or positions are set.
  if (length >= 22 && std::memcmp(data + 18, "ldat", 4) == 0) return true;
  // The children are a plain list of atoms: their sizes are turned to
  // native order here, as the sample's own walk does not enter 'metr'.
  const std::span<std::uint8_t> children(data + 12, length - 12);
  if (!mf::SwapContainerAtoms(children)) return false;
  // Child types other than 'Ldat' and 'cdat' are passed over.
  return mf::WalkMemoryAtoms(children, [&](std::uint32_t type, std::uint8_t* child, std::uint32_t size) {
    if (type == FourCC("Ldat")) return ReadLines(child, size, textLength, out);
    if (type == FourCC("cdat")) return ReadPositions(child, size, out);
    return true;
  });
}

// The spans point into the caller's bytes, not copies, so they stay valid only as long as those
// bytes. A later 'idsc' or 'idat' replaces an earlier one.
bool ReadPicture(std::uint8_t* data, std::uint32_t length, SampleAtoms* out) {
  return mf::WalkMemoryAtoms(std::span(data, length), [&](std::uint32_t type, std::uint8_t* child, std::uint32_t size) {
    if (type == FourCC("idsc")) {
      out->pictureDescription =
          std::span<const std::uint8_t>(child, std::min<std::size_t>(size, kKeptImageDescription));
      out->hasPictureDescription = true;
    } else if (type == FourCC("idat")) {
      out->pictureData = std::span<const std::uint8_t>(child, size);
      out->hasPictureData = true;
    }
    return true;
  });
}

}  // namespace

std::uint8_t NarrowComponent(std::uint16_t component) {
  const std::uint8_t high = static_cast<std::uint8_t>(component >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(component);
  // 0x1280 gives 0x13, 0xFF90 stays 0xFF because rounding would pass 0xFF, and 0x0040 gives 0x00.
  return low >= 0x80 && high != 0xFF ? static_cast<std::uint8_t>(high + 1) : high;
}

std::uint32_t NarrowColour(const std::uint8_t* at) {
  const std::uint32_t red = NarrowComponent(platform::LoadBigEndianU16(at));
  const std::uint32_t green = NarrowComponent(platform::LoadBigEndianU16(at + 2));
  const std::uint32_t blue = NarrowComponent(platform::LoadBigEndianU16(at + 4));
  // Red lands in the low byte: 0xFFFF, 0x8000, 0 become 0x0080FF.
  return red | green << 8 | blue << 16;
}

std::int16_t ReadTextDescription(std::span<const std::uint8_t> entry, TextDescription* description) {
  *description = {};
  if (entry.size() < kFixedDescription) return kTextBadDescription;
  const std::uint8_t* d = entry.data();
  // The box is stored top, left, bottom, right at bytes 30 to 37, after the background colour at
  // 24.
  const std::int16_t top = Signed16(d + 30);
  const std::int16_t left = Signed16(d + 32);
  const std::int16_t bottom = Signed16(d + 34);
  const std::int16_t right = Signed16(d + 36);
  // An empty box is refused: left 10 with right 10, or top 10 with bottom 5, gives kTextBadBox.
  if (left >= right || top >= bottom) return kTextBadBox;
  description->left = left;
  description->top = top;
  description->right = right;
  description->bottom = bottom;
  description->background = NarrowColour(d + 24);
  // An entry of only the fixed fields has no font name and no atoms.
  if (entry.size() == kFixedDescription) return 0;
  // Byte 58 is the font name's length, so 'Arial' puts the atoms at 58 + 1 + 5 = 64. An atom list
  // that starts exactly at the end is empty.
  const std::size_t atomsAt = kFixedDescription + 1 + d[kFixedDescription];
  if (atomsAt > entry.size()) return kTextBadDescription;
  // The whole entry's atoms are copied, however long they are; the walk
  // never leaves the copy.
  std::vector<std::uint8_t> atoms(entry.begin() + static_cast<std::ptrdiff_t>(atomsAt), entry.end());
  // Sizes are swapped in the copy, since the entry itself is read-only.
  if (!mf::SwapContainerAtoms(atoms)) return kTextBadDescription;
  const bool walked = mf::WalkMemoryAtoms(atoms, [&](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    // A later table atom replaces an earlier one, and unknown atom types are passed over.
    if (type == FourCC("dbtb")) KeepTable(data, length, &description->leadBytes);
    else if (type == FourCC("uptb")) KeepTable(data, length, &description->upperCase);
    else if (type == FourCC("idsc"))
      description->image.assign(data, data + std::min<std::size_t>(length, kKeptImageDescription));
    return true;
  });
  return walked ? 0 : kTextBadDescription;
}

bool ReadSampleLayout(std::span<const std::uint8_t> sample, SampleLayout* layout) {
  if (sample.size() < 2) return false;
  // The length word is unsigned, 0 to 65535. For 'abc de' it is 6, with atoms at 8.
  const std::int32_t length = platform::LoadBigEndianU16(sample.data());
  // layout is written only once the claimed text fits.
  if (sample.size() < 2 + static_cast<std::size_t>(length)) return false;
  layout->textLength = length;
  layout->atomsAt = 2 + static_cast<std::size_t>(length);
  return true;
}

bool ReadSampleAtoms(std::span<std::uint8_t> atoms, std::int32_t textLength, bool highlightOnly, SampleAtoms* out) {
  // The swap is done on the caller's bytes, so they are changed even when the walk afterwards
  // fails.
  if (!mf::SwapContainerAtoms(atoms)) return false;
  return mf::WalkMemoryAtoms(atoms, [&](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    if (type == FourCC("hlit")) {
      if (length < 8) return false;
      const auto start = static_cast<std::int32_t>(platform::LoadBigEndianU32(data));
      const auto end = static_cast<std::int32_t>(platform::LoadBigEndianU32(data + 4));
      out->hasHighlight = true;
      out->highlightStart = start;
      // The difference is taken unsigned so it cannot overflow, and it may come out negative:
      // start 5 and end 2 give -3.
      out->highlightLength =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
      return true;
    }
    if (type == FourCC("hclr")) {
      // A colour needs three 16-bit components, 6 bytes.
      if (length < 6) return false;
      out->hasHighlightColour = true;
      out->highlightColour = NarrowColour(data);
      return true;
    }
    // With highlightOnly, 'imag' and 'metr' are not read, so their fields keep what out held;
    // 'hlit' and 'hclr' are still length-checked.
    if (highlightOnly) return true;
    if (type == FourCC("imag")) return ReadPicture(data, length, out);
    if (type == FourCC("metr")) return ReadMetrics(data, length, textLength, out);
    return true;
  });
}

}  // namespace cincore::text
