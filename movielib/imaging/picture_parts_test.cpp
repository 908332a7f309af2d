/*
 * Tests the picture interpreter by building pictures with PictureWriter, reading them back through
 * Walk and checking the parts that come out. Walk clears the library-wide pending error, detects
 * the version of an in-memory picture and splits it into parts only when detection succeeds, so
 * each case sees only its own error. The bit-image cases compare unpacked rows and description
 * fields with what was written. The later cases corrupt single bytes at computed offsets and
 * expect kPictureBadData, and the JPEG cases read whole files through DetectFileVersion and
 * ReadJpegPicture.
 */
#include "imaging/picture_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "picture_writer.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

using pictw::BitImage;
using pictw::Bytes;
using pictw::PictureWriter;

namespace desc = description;

// What one walk produced: the detection result, the header it filled, the parts, and the pending
// error left at the end.
struct Walked {
  std::int32_t detection = 0;
  PictureHeader picture;
  std::vector<PicturePart> parts;
  std::int32_t error = 0;
};

// Version detection and the walk into parts of a memory picture.
Walked Walk(const Bytes& bytes) {
  // The pending error is shared by the whole library, so without clearing it a failure from the
  // previous case would show up here.
  ClearPictureError();
  Walked w;
  MemoryPictureSource source(bytes);
  // The reader is bounded by the whole buffer, so dataEnd is the picture's byte count.
  PictureReader reader(source, 0, source.Size());
  w.detection = DetectMemoryVersion(reader, w.picture);
  if (w.detection == 0) w.parts = PictureParts(reader, w.picture);
  w.error = PendingPictureError();
  return w;
}

// Reads big-endian fields of a part's description at byte offsets taken from the description
// namespace.
std::uint16_t Field16(const PicturePart& part, std::size_t offset) {
  return platform::LoadBigEndianU16(part.description.data() + offset);
}
std::uint32_t Field32(const PicturePart& part, std::size_t offset) {
  return platform::LoadBigEndianU32(part.description.data() + offset);
}

// Gives n repeatable bytes for a seed; with runs, every other group of seven bytes is constant,
// e.g. indices 0-6 hold 0, 7-13 are random and 14-20 hold 2.
Bytes RandomRows(std::size_t n, unsigned seed, bool runs) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Stretches of equal bytes as well as noise, so both PackBits forms occur.
    bytes[i] = runs && (i / 7) % 2 == 0 ? static_cast<std::uint8_t>(i / 7) : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

// Puts the height in the third field and the width in the fourth, matching the top, left, bottom,
// right order in which PictureReader::Rect reads edges back.
pictw::Rect Frame(int width, int height) {
  return {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
}

// Every record kind and packing of a bit image unpacks to the rows
// written, each at the part's row stride (a multiple of 4 for the even row
// lengths pictures have), with the description the picture implies.
TEST(PictureParts, BitImagesOfEveryKindUnpackToTheirRows) {
  // One bit-image record: the picture version, the opcode, pixel depth, packing and component
  // count written, whether it is a version-1 style bitmap, and the width; every case is 11 rows
  // high.
  struct Case {
    const char* what;
    int version;
    std::uint16_t opcode;
    std::uint16_t pixelSize;
    std::uint16_t packType;
    std::uint16_t cmpCount;
    bool bitmap;
    std::uint16_t width;
  };
  const Case cases[] = {
      {"v1 bitmap packed", 1, 0x98, 1, 0, 1, true, 100},
      {"v1 bitmap unpacked", 1, 0x90, 1, 1, 1, true, 70},
      {"v1 bitmap narrow (rows under 8 bytes stay raw)", 1, 0x98, 1, 0, 1, true, 40},
      {"v2 1-bit pixel map", 2, 0x98, 1, 0, 1, false, 77},
      {"v2 2-bit pixel map with region", 2, 0x99, 2, 0, 1, false, 45},
      {"v2 4-bit pixel map", 2, 0x98, 4, 0, 1, false, 33},
      {"v2 8-bit pixel map", 2, 0x98, 8, 0, 1, false, 61},
      {"v2 8-bit unpacked", 2, 0x90, 8, 0, 1, false, 21},
      {"v2 8-bit unpacked with region", 2, 0x91, 8, 0, 1, false, 12},
      {"v2 8-bit narrow", 2, 0x98, 8, 0, 1, false, 6},
      {"v2 16-bit words", 2, 0x9A, 16, 3, 3, false, 50},
      {"v2 16-bit unpacked", 2, 0x9A, 16, 1, 3, false, 9},
      {"v2 32-bit planes of three", 2, 0x9A, 32, 4, 3, false, 29},
      {"v2 32-bit planes of four, with region", 2, 0x9B, 32, 4, 4, false, 30},
      {"v2 wide 8-bit rows (word lengths)", 2, 0x98, 8, 0, 1, false, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitImage image;
    image.opcode = c.opcode;
    image.bitmap = c.bitmap;
    image.pixelSize = c.pixelSize;
    image.packType = c.packType;
    image.cmpCount = c.cmpCount;
    image.width = c.width;
    image.height = 11;
    // Row bytes round the row's bits up to an even byte count, e.g. width 77 at 1 bit gives (77 +
    // 15) / 16 * 2 = 10.
    const std::uint16_t rowBytes = static_cast<std::uint16_t>((c.width * c.pixelSize + 15) / 16 * 2);
    // Seeding with the width gives each case different rows.
    image.rows = RandomRows(std::size_t{rowBytes} * image.height, c.width, true);
    // Zeroing the first byte of each four-byte pixel leaves three components with nothing in the
    // fourth byte.
    if (c.pixelSize == 32 && c.cmpCount == 3)
      for (std::size_t i = 0; i < image.rows.size(); i += 4) image.rows[i] = 0;  // no alpha plane
    // Only indexed pixel maps carry a colour table, with 2^pixelSize entries whose first component
    // is 0x101 times the index.
    if (c.pixelSize <= 8 && !c.bitmap) {
      for (int i = 0; i < (1 << c.pixelSize); ++i)
        image.colours.push_back({static_cast<std::uint16_t>(i * 0x101), 0x8000, static_cast<std::uint16_t>(~i)});
    }
    const Walked w = Walk(PictureWriter(c.version, Frame(c.width, 11)).Image(image).Finish());
    ASSERT_EQ(w.detection, 0);
    ASSERT_EQ(w.error, 0);
    ASSERT_EQ(w.parts.size(), 1u);
    const PicturePart& part = w.parts[0];
    // Even row lengths leave a remainder of 0 or 2 modulo 4, so this rounds up to a multiple of 4,
    // e.g. 10 row bytes give a stride of 12 and 14 give 16.
    const std::size_t stride = rowBytes + rowBytes % 4;
    ASSERT_EQ(part.data.size(), stride * 11);
    for (std::size_t y = 0; y < 11; ++y) {
      // Only the written rowBytes of each row are compared; the padding up to the stride is not
      // checked.
      ASSERT_TRUE(std::equal(image.rows.begin() + y * rowBytes, image.rows.begin() + (y + 1) * rowBytes,
                             part.data.begin() + y * stride))
          << "row " << y;
    }
    EXPECT_EQ(Field32(part, desc::kDataSize), stride * 11);
    EXPECT_EQ(Field16(part, desc::kWidth), c.width);
    EXPECT_EQ(Field16(part, desc::kHeight), 11);
    EXPECT_EQ(Field16(part, desc::kDepth), c.pixelSize);
    // Bitmaps and every version-1 picture are expected to report 0x11, version-2 pixel maps
    // 0x02FF.
    EXPECT_EQ(Field16(part, desc::kVersion), c.bitmap ? 0x11 : (c.version == 1 ? 0x11 : 0x02FF));
    // Bytes 4 to 7 of the description hold the four-character type; an unpacked bit image is
    // expected as "raw ".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.description.data() + 4), 4), "raw ");
    if (!image.colours.empty()) {
      const std::size_t last = image.colours.size() - 1;
      // The description grows by 8 bytes per table entry after the first, e.g. 102 + 8 * 255 =
      // 2142 for an 8-bit table, and its first long holds the same size.
      EXPECT_EQ(part.description.size(), 102 + 8 * last);
      EXPECT_EQ(Field32(part, 0), 102 + 8 * last);
      EXPECT_EQ(Field16(part, desc::kTableLastIndex), last);
      // Two bytes into the last entry is its first component as written, e.g. 255 * 0x101 = 0xFFFF
      // for an 8-bit table.
      EXPECT_EQ(Field16(part, desc::kTableEntries + 8 * last + 2), last * 0x101);
    }
    EXPECT_EQ(part.header.dataEnd, static_cast<std::int32_t>(part.data.size()));
    EXPECT_EQ(part.header.frame, (PictureRect{0, 0, c.width, 11}));
  }
}

TEST(PictureParts, VersionTwoWithHeaderClipAndEightBitsGivesOneColourPart) {
  BitImage image;
  image.width = 20;
  image.height = 4;
  image.rows = RandomRows(20 * 4, 3, true);
  for (int i = 0; i < 256; ++i) image.colours.push_back({static_cast<std::uint16_t>(i << 8), 0, 0});
  // This picture also carries a clip region covering the frame, which must not add a part.
  const Walked w = Walk(PictureWriter(2, Frame(20, 4)).ClipRegion(Frame(20, 4)).Image(image).Finish());
  ASSERT_EQ(w.parts.size(), 1u);
  EXPECT_EQ(Field16(w.parts[0], desc::kDepth), 8);
  EXPECT_EQ(Field16(w.parts[0], desc::kTableLastIndex), 255);
  EXPECT_EQ(w.parts[0].description.size(), 102u + 8 * 255);

  // Without entries (seed 0) the same image is grey: depth 40.
  image.tableSeed = 0;
  image.tableEntries = 256;
  // The second picture has no clip region.
  const Walked grey = Walk(PictureWriter(2, Frame(20, 4)).Image(image).Finish());
  ASSERT_EQ(grey.parts.size(), 1u);
  EXPECT_EQ(Field16(grey.parts[0], desc::kDepth), 40);
}

TEST(PictureParts, FillsCompressedImagesAndFallbacks) {
  BitImage image;
  image.width = 8;
  image.height = 2;
  image.colours = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
  // Sixteen bytes of 1 are two rows of eight bytes.
  image.rows.assign(16, 1);
  const Bytes jpegLike = {1, 2, 3, 4, 5};
  {
    SCOPED_TRACE("a compressed image and its bit-image fallback give the compressed part only");
    // The compressed record comes first and the bit image follows it; the walk is expected to
    // yield only the compressed one.
    const Walked w = Walk(PictureWriter(2, Frame(8, 2))
                              .CompressedImage(Frame(8, 2), pictw::Description("jpeg", 8, 2, 24, 5), jpegLike)
                              .Image(image)
                              .Finish());
    ASSERT_EQ(w.parts.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.parts[0].description.data() + 4), 4), "jpeg");
    EXPECT_EQ(w.parts[0].data, jpegLike);
    EXPECT_EQ(w.parts[0].header.destRect, (PictureRect{0, 0, 8, 2}));
  }
  {
    SCOPED_TRACE("two bit images chain");
    // The 8-by-4 frame holds both 8-by-2 images, and each becomes its own part.
    const Walked w = Walk(PictureWriter(2, Frame(8, 4)).Image(image).Image(image).Finish());
    EXPECT_EQ(w.parts.size(), 2u);
  }
  {
    SCOPED_TRACE("a paintRect takes the last background colour, rounded per component");
    const Walked w = Walk(PictureWriter(2, Frame(50, 50))
                              .BackgroundColour({0x1280, 0xFF80, 0x347F})
                              .FillRect(0x31, {5, 6, 25, 46})
                              .Finish());
    ASSERT_EQ(w.parts.size(), 1u);
    const PictureHeader& h = w.parts[0].header;
    // Each component keeps its high byte, rounded up when the low byte is 0x80 or more: 0x1280
    // gives 0x13, 0xFF80 stays 0xFF because the high byte is full, and 0x347F gives 0x34, packed
    // red lowest as 0x34FF13.
    EXPECT_EQ(h.fillColor, 0x34FF13u);
    // The writer's rectangle is top, left, bottom, right while PictureRect is left, top, right,
    // bottom, so the same edges appear reordered.
    EXPECT_EQ(h.fillRect, (PictureRect{6, 5, 46, 25}));
    // A fill carries no pixel data, so its data end is 0 and the description reports depth 24.
    EXPECT_EQ(h.dataEnd, 0);
    EXPECT_EQ(Field16(w.parts[0], desc::kDepth), 24);
  }
  {
    SCOPED_TRACE("the origin moves bit images");
    const Walked w = Walk(PictureWriter(2, Frame(8, 2)).Origin(3, -2).Image(image).Finish());
    ASSERT_EQ(w.parts.size(), 1u);
    // Bounds move by the negated origin: left 0 - 3 = -3, top 0 + 2 = 2, right 8 - 3 = 5, bottom 2
    // + 2 = 4.
    EXPECT_EQ(w.parts[0].header.bounds, (PictureRect{-3, 2, 5, 4}));
    EXPECT_EQ(w.parts[0].header.destRect, (PictureRect{-3, 2, 5, 4}));
  }
}

// Drawing opcodes before an image are passed over by their lengths, in
// both versions, and the image after them is read intact.
TEST(PictureParts, SkippedOpcodesLeaveTheImageIntact) {
  struct Skipped {
    std::uint16_t opcode;
    Bytes data;
    bool versionTwoOnly;
  };
  // Each payload is exactly the length the walk computes for its opcode, e.g. 0x12 with type 2
  // then 14 bytes, 0x70 with a size word of 12 that counts itself, 0x0200 with twice its high byte
  // (4) and 0x7F00 with 254. Several payloads repeat byte values used as image opcodes in the
  // first test, so a wrong skip length would stop on them.
  const Skipped skipped[] = {
      {0x00, {}, false},
      {0x03, {0, 1}, false},
      {0x04, {1}, false},
      {0x07, {0, 1, 0, 1}, false},
      {0x09, Bytes(8, 0xAA), false},
      {0x12, {0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false},
      {0x12, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
      {0x1A, Bytes(6, 0x11), false},
      {0x20, Bytes(8, 0x31), false},
      {0x28, {0, 1, 0, 2, 3, 'a', 'b', 'c'}, false},
      {0x29, {5, 2, 'h', 'i'}, false},
      {0x2B, {5, 5, 1, 'x'}, false},
      {0x2C, {0, 3, 1, 2, 3}, false},
      {0x30, Bytes(8, 0x98), false},
      {0x38, {}, false},
      {0x44, Bytes(8, 0x90), false},
      {0x60, Bytes(12, 0x9A), false},
      {0x6A, Bytes(4, 0x31), false},
      {0x70, {0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
      {0x80, {0, 10, 0x98, 0x98, 0x98, 0x98, 0x98, 0x98, 0x98, 0x98}, false},
      {0xA0, {0, 1}, false},
      {0xA1, {0, 1, 0, 4, 0x90, 0x91, 0x98, 0x99}, false},
      {0xA5, {0, 2, 0xFF, 0xFF}, false},
      {0xB3, {}, false},
      {0xD0, {0, 0, 0, 3, 0x98, 0x98, 0x98}, false},
      {0x0200, {1, 2, 3, 4}, true},
      {0x7F00, Bytes(254, 0x98), true},
      {0x8000, {}, true},
      {0x8201, {0, 0, 0, 2, 0x98, 0x98}, true},
      {0x9000, {0, 0, 0, 4, 0x98, 0, 0x98, 0}, true},
  };
  BitImage image;
  image.width = 16;
  image.height = 3;
  image.colours = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
  image.rows = RandomRows(16 * 3, 9, false);
  for (int version : {1, 2}) {
    for (const Skipped& s : skipped) {
      // Version 1 reads opcodes as single bytes, so word opcodes and version-2 entries are left
      // out there.
      if (version == 1 && (s.versionTwoOnly || s.opcode > 0xFF)) continue;
      SCOPED_TRACE(testing::Message() << "version " << version << " opcode " << std::hex << s.opcode);
      const Walked w = Walk(PictureWriter(version, Frame(16, 3)).Op(s.opcode, s.data).Image(image).Finish());
      ASSERT_EQ(w.error, 0);
      ASSERT_EQ(w.parts.size(), 1u);
      // At 8 bits, width 16 gives 16-byte rows, already a multiple of 4, so the first row starts
      // the part's data unpadded.
      EXPECT_TRUE(std::equal(image.rows.begin(), image.rows.begin() + 16, w.parts[0].data.begin()));
    }
  }
}

TEST(PictureParts, ExtendedHeaderAndVersionDetection) {
  // Passing resolutions to the writer makes it emit the extended header opcode, whose fields the
  // walk copies into the header.
  const Walked extended = Walk(PictureWriter(2, Frame(10, 10), 0x900000, 0x900000).FillRect(0x34, Frame(10, 10)).Finish());
  ASSERT_EQ(extended.parts.size(), 1u);
  EXPECT_EQ(extended.parts[0].header.headerVersion, kExtendedHeader);
  EXPECT_EQ(extended.parts[0].header.hRes, 0x900000u);

  // The size word and frame take bytes 0 to 9, so bytes 10 and 11 are checked for version 2 and
  // bytes 12 and 13 hold the version word.
  Bytes picture = PictureWriter(2, Frame(10, 10)).FillRect(0x34, Frame(10, 10)).Finish();
  picture[11] = 0x12;  // the byte after 0x00 must be 0x11
  EXPECT_EQ(Walk(picture).detection, kPictureBadData);
  picture[11] = 0x11;
  picture[13] = 0xFE;  // the version word must be 0x02FF
  EXPECT_EQ(Walk(picture).detection, kPictureBadVersion);

  // A picture with only a skipped drawing opcode yields no part and leaves kPictureNoImage
  // pending.
  const Walked none = Walk(PictureWriter(2, Frame(10, 10)).Op(0x30, Bytes(8, 0)).Finish());
  EXPECT_TRUE(none.parts.empty());
  EXPECT_EQ(none.error, kPictureNoImage);
}

TEST(PictureParts, FirstImagePartDescribesWithoutReadingPixels) {
  BitImage image;
  image.width = 30;
  image.height = 5;
  image.colours.assign(16, {});
  image.pixelSize = 4;
  image.rows = RandomRows(16 * 5, 4, true);
  // FinishFile puts the file prefix in front, which DetectFileVersion passes over before reading
  // the frame.
  const Bytes file = PictureWriter(2, Frame(30, 5)).Op(0xA0, {0, 0}).Image(image).FinishFile();
  ClearPictureError();
  MemoryPictureSource source(file);
  PictureReader reader(source, 0, source.Size());
  PictureHeader picture;
  ASSERT_EQ(DetectFileVersion(reader, picture), 0);
  EXPECT_EQ(picture.pictureVersion, kPictureVersion2);
  // FirstImagePart fills the description and header but leaves data empty, and the expected data
  // end is the whole file's size.
  const std::optional<PicturePart> first = FirstImagePart(reader, picture);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->data.empty());
  EXPECT_EQ(Field16(*first, desc::kDepth), 4);
  EXPECT_EQ(first->header.dataEnd, static_cast<std::int32_t>(file.size()));
}

// Numbers inside a picture that its bytes cannot back fail the picture
// (they used to leave rows unset, or read and allocate past the data).
TEST(PictureParts, CountsLengthsAndSizesBeyondTheDataFail) {
  BitImage image;
  image.width = 40;
  image.height = 3;
  image.pixelSize = 8;
  image.colours.assign(256, {});
  image.rows = RandomRows(40 * 3, 5, false);
  const Bytes good = PictureWriter(2, Frame(40, 3)).Image(image).Finish();
  ASSERT_EQ(Walk(good).parts.size(), 1u);
  // Offsets in the record: opcode at 40, rowBytes 42, bounds 44 (bottom
  // 48), table lastIndex 94, 2048 bytes of entries from 96, rectangles and
  // mode, then the first row's packed length.
  const std::size_t firstRowLength = 96 + 256 * 8 + 18;
  // 96 + 256 * 8 + 18 = 2162 is where that first length byte sits.
  ASSERT_EQ(good[firstRowLength], 41);  // one literal of 40 bytes
  struct Broken {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  };
  // Each case changes one byte: 0xFF at 94 makes the table's last index 0xFFFF, 0x10 at 43 makes
  // the row bytes smaller than 40 pixels at 8 bits need, and 0 at 49 makes bottom 0 so the height
  // is 0.
  const Broken broken[] = {
      {"a colour table longer than the picture", 94, 0xFF},
      {"rows shorter than the width needs", 43, 0x10},
      {"no rows at all", 49, 0x00},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.what);
    Bytes bad = good;
    bad[b.offset] = b.value;
    const Walked w = Walk(bad);
    EXPECT_TRUE(w.parts.empty());
    EXPECT_EQ(w.error, kPictureBadData);
  }
  {
    SCOPED_TRACE("a compressed image's description larger than the picture");
    Bytes description = pictw::Description("jpeg", 8, 2, 24, 5);
    Bytes bad = PictureWriter(2, Frame(8, 2)).CompressedImage(Frame(8, 2), description, {1, 2, 3, 4, 5}).Finish();
    // The sum is 114, where the written size of 86 is stored; both 0x10000 and 20 there are
    // expected to fail with kPictureBadData.
    const std::size_t sizeAt = 40 + 2 + 4 + 2 + 36 + 4 + 10 + 8 + 4 + 4;
    ASSERT_EQ(platform::LoadBigEndianU32(bad.data() + sizeAt), 86u);
    platform::StoreBigEndianU32(bad.data() + sizeAt, 0x10000);
    EXPECT_EQ(Walk(bad).error, kPictureBadData);
    platform::StoreBigEndianU32(bad.data() + sizeAt, 20);
    EXPECT_EQ(Walk(bad).error, kPictureBadData);
  }
}

// Pixels stored as three colour bytes each must fit the rows they are
// read into: a 16-bit pixel map claiming that packing is refused, not read
// past its rows.
TEST(PictureParts, StoredPixelsWiderThanTheirRowsFail) {
  BitImage image;
  image.opcode = 0x9A;
  image.pixelSize = 16;
  image.packType = 2;
  image.cmpCount = 3;
  image.width = 20;
  image.height = 4;
  // The writer takes each row's pixels as four bytes apiece.
  image.rows = RandomRows(2 * 20 * 4 + 4 * 20, 7, false);
  const Walked w = Walk(PictureWriter(2, Frame(20, 4)).Image(image).Finish());
  ASSERT_EQ(w.detection, 0);
  EXPECT_TRUE(w.parts.empty());
  EXPECT_EQ(w.error, kPictureBadData);
}

// A packed row longer than the work buffer ends the unpacking there: the
// rows before it stay, the rest are blank, and the picture is read.
TEST(PictureParts, APackedRowLongerThanTheWorkBufferEndsTheRowsEarly) {
  BitImage image;
  image.width = 40;
  image.height = 3;
  image.pixelSize = 8;
  image.colours.assign(256, {});
  image.rows = RandomRows(40 * 3, 5, false);
  const Bytes good = PictureWriter(2, Frame(40, 3)).Image(image).Finish();
  // The rows' packed lengths start after the colour table, rectangles and
  // mode; each row is one literal of 40 bytes (41 packed bytes).
  const std::size_t lastRowLength = 96 + 256 * 8 + 18 + 2 * 42;
  ASSERT_EQ(good[lastRowLength], 41);
  // The last row claims 255 bytes; the picture ends right after it.
  Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(lastRowLength));
  // A length of 255 is followed by only three bytes before the picture ends.
  cut.insert(cut.end(), {0xFF, 0x00, 0x00, 0xFF});
  const Walked w = Walk(cut);
  EXPECT_EQ(w.error, 0);
  ASSERT_EQ(w.parts.size(), 1u);
  const PicturePart& part = w.parts[0];
  // A 40-byte row is already a multiple of 4, so the part holds 3 * 40 bytes with no padding.
  ASSERT_EQ(part.data.size(), 40u * 3);
  EXPECT_TRUE(std::equal(image.rows.begin(), image.rows.begin() + 80, part.data.begin()));
  // Bytes 80 onward, the third row, are expected all zero.
  EXPECT_TRUE(std::all_of(part.data.begin() + 80, part.data.end(), [](std::uint8_t b) { return b == 0; }));
}

// The units byte goes into the header segment and withFrame decides whether a frame segment
// follows the comment segment; the test below expects kPictureNoImage without it.
Bytes JpegHeaderBytes(std::uint8_t units, bool withFrame) {
  Bytes j = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, units, 0, 144, 0, 96, 0, 0};
  const Bytes comment = {0xFF, 0xFE, 0, 5, 'a', 'b', 'c'};
  j.insert(j.end(), comment.begin(), comment.end());
  if (withFrame) {
    const Bytes frame = {0xFF, 0xC0, 0, 11, 8, 0, 48, 0, 64, 1, 1, 0x11, 0};
    j.insert(j.end(), frame.begin(), frame.end());
  }
  j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

// Detection is checked inside the helper, so a failure marks the calling test; part.header must be
// set before ReadJpegPicture runs.
std::int32_t ParseJpeg(const Bytes& file, PicturePart& part) {
  ClearPictureError();
  MemoryPictureSource source(file);
  PictureReader reader(source, 0, source.Size());
  PictureHeader header;
  EXPECT_EQ(DetectFileVersion(reader, header), 0);
  EXPECT_EQ(header.pictureVersion, kPictureJpeg);
  part.header = header;
  return ReadJpegPicture(reader, part);
}

TEST(JpegPictures, HeaderGivesSizeDensityAndTheWholeFile) {
  PicturePart part;
  const Bytes dpi = JpegHeaderBytes(1, true);
  ASSERT_EQ(ParseJpeg(dpi, part), 0);
  EXPECT_EQ(part.header.frame, (PictureRect{0, 0, 64, 48}));
  EXPECT_EQ(part.header.headerVersion, kJpegWithDensity);
  // Densities are expected as 16.16 fixed point, e.g. 144 becomes 144 << 16.
  EXPECT_EQ(Field32(part, desc::kHRes), 144u << 16);
  EXPECT_EQ(Field32(part, desc::kVRes), 96u << 16);
  EXPECT_EQ(Field16(part, desc::kWidth), 64);
  EXPECT_EQ(Field16(part, desc::kDepth), 24);
  // The data is the whole file from its start-of-image marker.
  EXPECT_EQ(part.data, dpi);
  EXPECT_EQ(Field32(part, desc::kDataSize), dpi.size());

  ASSERT_EQ(ParseJpeg(JpegHeaderBytes(0, true), part), 0);
  // Units of 0 give 0xFFFFFFFF instead of a density.
  EXPECT_EQ(Field32(part, desc::kHRes), 0xFFFFFFFFu);

  EXPECT_EQ(ParseJpeg(JpegHeaderBytes(1, false), part), kPictureNoImage);

  // A segment length below 2 is refused rather than walked.
  Bytes looping = JpegHeaderBytes(1, true);
  // The header takes bytes 0 to 19 and the comment's marker bytes 20 and 21, so bytes 22 and 23
  // are the comment's length word, set here to 1.
  looping[22] = 0;
  looping[23] = 1;
  EXPECT_EQ(ParseJpeg(looping, part), kPictureBadData);
}

}  // namespace
}  // namespace movielib::imaging
