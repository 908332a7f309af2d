/*
 * Builds pictures in the opcode format as a growing byte vector. The constructor writes a
 * size-word placeholder, the frame and the version header. Each drawing method then appends one
 * opcode and its operands through Opcode, which handles the opcode width and even alignment for
 * the version. Finish copies the bytes, adds the end opcode and patches the size word, and
 * FinishFile puts 512 zero bytes in front of that. Pack, the run-length coder behind PackBits and
 * PackBitsWords, packs the rows of bit images in Image.
 */
#include "picture_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_fields.h"

namespace pictw {
namespace {

// Only the low byte of v is kept.
void U8(Bytes& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
void U16(Bytes& out, unsigned v) { platform::AppendBigEndianU16(out, static_cast<std::uint16_t>(v)); }
void U32(Bytes& out, std::uint32_t v) { platform::AppendBigEndianU32(out, v); }
// Rectangles are written top, left, bottom, right.
void PutRect(Bytes& out, const Rect& r) {
  U16(out, static_cast<std::uint16_t>(r.top));
  U16(out, static_cast<std::uint16_t>(r.left));
  U16(out, static_cast<std::uint16_t>(r.bottom));
  U16(out, static_cast<std::uint16_t>(r.right));
}
// Image treats an all-zero rectangle as a request for its default.
bool IsZero(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

// Runs of at least three equal units become repeats, the rest literals.
Bytes Pack(const std::uint8_t* row, std::size_t length, std::size_t unit) {
  // Each header byte is either 257 - run for one unit repeated (a run of 3 gives 254, a run of 128
  // gives 129) or count - 1 for literals (0 to 127). With unit 2, runs and literals count 16-bit
  // words, and bytes after the last whole unit are dropped. Units A A A B C come out as 254 A 1 B
  // C.
  Bytes out;
  const std::size_t units = length / unit;
  auto same = [&](std::size_t a, std::size_t b) { return std::memcmp(row + a * unit, row + b * unit, unit) == 0; };
  std::size_t i = 0;
  while (i < units) {
    std::size_t run = 1;
    while (i + run < units && run < 128 && same(i, i + run)) ++run;
    if (run >= 3) {
      U8(out, 257 - run);
      out.insert(out.end(), row + i * unit, row + (i + 1) * unit);
      i += run;
      continue;
    }
    std::size_t literal = 0;
    while (i + literal < units && literal < 128) {
      // A literal stops just before three equal units so they can become a repeat; pairs of equal
      // units stay in literals.
      if (i + literal + 2 < units && same(i + literal, i + literal + 1) && same(i + literal, i + literal + 2)) break;
      ++literal;
    }
    // literal is at least 1 here: a run below 3 means the first three units are not all equal, so
    // the first check above cannot break.
    U8(out, literal - 1);
    out.insert(out.end(), row + i * unit, row + (i + literal) * unit);
    i += literal;
  }
  return out;
}

}  // namespace

Bytes PackBits(const std::uint8_t* row, std::size_t length) { return Pack(row, length, 1); }
Bytes PackBitsWords(const std::uint8_t* row, std::size_t length) { return Pack(row, length, 2); }

// Field offsets: 86 at 0, the codec at 4, zeros up to 32, width at 32, height at 34, two
// resolution words at 36 and 40, dataSize at 44, 1 at 48, zeros up to 82, depth at 82 and 0xFFFF
// at 84.
Bytes Description(const char codec[4], std::uint16_t width, std::uint16_t height, std::uint16_t depth,
                  std::uint32_t dataSize) {
  Bytes d;
  U32(d, 86);
  d.insert(d.end(), codec, codec + 4);
  d.resize(32, 0);
  U16(d, width);
  U16(d, height);
  U32(d, 0x480000);
  U32(d, 0x480000);
  U32(d, dataSize);
  U16(d, 1);
  d.resize(82, 0);
  U16(d, depth);
  U16(d, 0xFFFF);
  return d;
}

// Both versions start with the size word at 0 and the frame at 2 to 9. Version 1 then writes only
// the byte 0x11 and the byte 0x01.
PictureWriter::PictureWriter(int version, Rect frame, std::uint32_t hRes, std::uint32_t vRes) : version_(version) {
  U16(bytes_, 0);  // the size word, set at the end
  PutRect(bytes_, frame);
  if (version == 1) {
    U8(bytes_, 0x11);
    U8(bytes_, 0x01);
    return;
  }
  // Version 2 writes opcode 0x0011 with 0x02FF, then opcode 0x0C00 followed by 24 bytes of header
  // data.
  U16(bytes_, 0x0011);
  U16(bytes_, 0x02FF);
  U16(bytes_, 0x0C00);
  // 0xFFFE selects the extended header, which carries the resolutions given; otherwise both
  // resolution fields get 0x480000.
  U16(bytes_, hRes != 0 ? 0xFFFE : 0xFFFF);
  U16(bytes_, 0);
  U32(bytes_, hRes != 0 ? hRes : 0x480000);
  U32(bytes_, vRes != 0 ? vRes : 0x480000);
  PutRect(bytes_, frame);
  U32(bytes_, 0);
}

// Version 1 opcodes are one byte, with the high byte dropped. Version 2 opcodes are two bytes and
// must start at an even offset, so odd-length data before them gets a pad byte.
void PictureWriter::Opcode(std::uint16_t opcode) {
  if (version_ == 1) {
    U8(bytes_, opcode);
    return;
  }
  if (bytes_.size() % 2 != 0) U8(bytes_, 0);
  U16(bytes_, opcode);
}

// Appends the data unchanged; any padding it needs comes with the next opcode or with Finish.
PictureWriter& PictureWriter::Op(std::uint16_t opcode, const Bytes& data) {
  Opcode(opcode);
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return *this;
}

PictureWriter& PictureWriter::Origin(std::int16_t h, std::int16_t v) {
  Opcode(0x0C);
  U16(bytes_, static_cast<std::uint16_t>(h));
  U16(bytes_, static_cast<std::uint16_t>(v));
  return *this;
}

PictureWriter& PictureWriter::BackgroundColour(Colour colour) {
  Opcode(0x1B);
  U16(bytes_, colour.red);
  U16(bytes_, colour.green);
  U16(bytes_, colour.blue);
  return *this;
}

PictureWriter& PictureWriter::ClipRegion(Rect rect) {
  Opcode(0x01);
  // A region size of 10 covers the size word and one rectangle.
  U16(bytes_, 10);
  PutRect(bytes_, rect);
  return *this;
}

PictureWriter& PictureWriter::FillRect(std::uint16_t opcode, Rect rect) {
  Opcode(opcode);
  PutRect(bytes_, rect);
  return *this;
}

PictureWriter& PictureWriter::Image(const BitImage& image) {
  const std::uint16_t op = image.opcode;
  // 0x9A and 0x9B hold direct pixels: they open with the base address word and have no colour
  // table.
  const bool direct = op == 0x9A || op == 0x9B;
  // The default rowBytes rounds width*pixelSize bits up to a multiple of 16: 10 pixels of 8 bits
  // give 10 bytes, and 3 pixels of 1 bit give 2.
  const std::uint16_t rowBytes =
      image.rowBytes != 0 ? image.rowBytes
                          : static_cast<std::uint16_t>((std::size_t{image.width} * image.pixelSize + 15) / 16 * 2);
  const Rect bounds =
      IsZero(image.bounds) ? Rect{0, 0, static_cast<std::int16_t>(image.height), static_cast<std::int16_t>(image.width)}
                           : image.bounds;
  const Rect dest = IsZero(image.dest) ? bounds : image.dest;
  Opcode(op);
  if (direct) U32(bytes_, 0xFF);  // base address
  // A bitmap record is just rowBytes and bounds. A pixel map sets the top bit of rowBytes and adds
  // the fields below.
  if (image.bitmap) {
    U16(bytes_, rowBytes);
    PutRect(bytes_, bounds);
  } else {
    U16(bytes_, rowBytes | 0x8000u);
    PutRect(bytes_, bounds);
    U16(bytes_, 0);  // version
    U16(bytes_, image.packType);
    U32(bytes_, 0);
    U32(bytes_, 0x480000);
    U32(bytes_, 0x480000);
    // Pixel type is 16 for 16- and 32-bit pixels and 0 otherwise. Component count is forced to 1
    // below 16 bits, and component size is 8 for 32-bit pixels, 5 for 16-bit pixels and the pixel
    // size otherwise.
    U16(bytes_, image.pixelSize >= 16 ? 16 : 0);
    U16(bytes_, image.pixelSize);
    U16(bytes_, image.pixelSize >= 16 ? image.cmpCount : 1);
    U16(bytes_, image.pixelSize == 32 ? 8 : image.pixelSize == 16 ? 5 : image.pixelSize);
    U32(bytes_, 0);
    U32(bytes_, 0);
    U32(bytes_, 0);
    if (!direct) {
      U32(bytes_, image.tableSeed);
      U16(bytes_, 0);
      // A non-zero seed writes one entry per colour; seed 0 writes tableEntries all-black entries.
      // The count field holds entries-1, and 0 entries still writes one entry, so seed 0 with 4
      // entries gives count 3 and indices 0 to 3.
      const std::size_t entries = image.tableSeed != 0 ? image.colours.size() : image.tableEntries;
      U16(bytes_, static_cast<std::uint16_t>(entries == 0 ? 0 : entries - 1));
      for (std::size_t i = 0; i < std::max<std::size_t>(entries, 1); ++i) {
        const Colour c = image.tableSeed != 0 && i < image.colours.size() ? image.colours[i] : Colour{};
        U16(bytes_, static_cast<std::uint16_t>(i));
        U16(bytes_, c.red);
        U16(bytes_, c.green);
        U16(bytes_, c.blue);
      }
    }
  }
  PutRect(bytes_, bounds);  // source
  PutRect(bytes_, dest);
  U16(bytes_, 0);  // transfer mode
  // Opcodes 0x91, 0x99 and 0x9B add a rectangular mask region equal to dest.
  if (op == 0x91 || op == 0x99 || op == 0x9B) {
    U16(bytes_, 10);
    PutRect(bytes_, dest);
  }
  // Rows as the reader takes them: unpacked for short rows and the
  // unpacked opcodes.
  std::uint16_t packing = image.packType;
  // Rows go unpacked for 0x90, 0x91 and rows under 8 bytes, byte-packed for bitmaps and pixels
  // under 16 bits, and otherwise as packType says; any packType outside 1 to 4 means byte packing.
  if (op == 0x90 || op == 0x91 || rowBytes < 8) packing = 1;
  else if (image.bitmap || image.pixelSize < 16) packing = 0;
  for (std::size_t y = 0; y < image.height; ++y) {
    // rows must hold height*rowBytes bytes.
    const std::uint8_t* row = image.rows.data() + y * rowBytes;
    Bytes packed;
    switch (packing) {
      case 1:
        bytes_.insert(bytes_.end(), row, row + rowBytes);
        // Unpacked rows, like the three-byte case, get no length prefix.
        continue;
      case 2:
        // Keeps bytes 1 to 3 of each 4-byte pixel and drops the first.
        for (std::size_t x = 0; x < image.width; ++x) bytes_.insert(bytes_.end(), row + 4 * x + 1, row + 4 * x + 4);
        continue;
      case 3:
        packed = PackBitsWords(row, rowBytes);
        break;
      case 4: {
        Bytes planes;
        // Writes each component's bytes for the whole row in turn; the first byte of each pixel is
        // included only when cmpCount is 4.
        const unsigned first = image.cmpCount == 4 ? 0 : 1;
        for (unsigned c = first; c < 4; ++c)
          for (std::size_t x = 0; x < image.width; ++x) planes.push_back(row[4 * x + c]);
        packed = PackBits(planes.data(), planes.size());
        break;
      }
      default:
        packed = PackBits(row, rowBytes);
        break;
    }
    // The packed length is a word when rowBytes is over 250 and a single byte otherwise.
    if (rowBytes > 250) U16(bytes_, static_cast<std::uint16_t>(packed.size()));
    else U8(bytes_, packed.size());
    bytes_.insert(bytes_.end(), packed.begin(), packed.end());
  }
  return *this;
}

PictureWriter& PictureWriter::CompressedImage(Rect source, Bytes description, const Bytes& data) {
  // The opcode is followed by the 32-bit body length and then the body: version, nine matrix
  // words, a zero blend size, 10 zero bytes, source, accuracy, a zero mask size, the description
  // and the data.
  Opcode(0x8200);
  Bytes body;
  U16(body, 0);  // version
  const std::uint32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (std::uint32_t v : identity) U32(body, v);
  U32(body, 0);  // no blend image
  body.resize(body.size() + 8 + 2, 0);
  PutRect(body, source);
  U32(body, 0);  // accuracy
  U32(body, 0);  // no mask
  const auto size = static_cast<std::uint32_t>(description.size());
  // description must be at least four bytes long, because its first four bytes are overwritten
  // with its own size.
  platform::StoreBigEndianU32(description.data(), size);
  body.insert(body.end(), description.begin(), description.end());
  body.insert(body.end(), data.begin(), data.end());
  U32(bytes_, static_cast<std::uint32_t>(body.size()));
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return *this;
}

// Works on a copy, so Finish can be called more than once and writing can go on afterwards. The
// end opcode is 0xFF in version 1, or 0x00FF at an even offset in version 2. The size word keeps
// only the low 16 bits of the total length.
Bytes PictureWriter::Finish() const {
  Bytes out = bytes_;
  if (version_ == 1) {
    U8(out, 0xFF);
  } else {
    if (out.size() % 2 != 0) U8(out, 0);
    U16(out, 0x00FF);
  }
  platform::StoreBigEndianU16(out.data(), static_cast<std::uint16_t>(out.size()));
  return out;
}

Bytes PictureWriter::FinishFile() const {
  // 512 zero bytes come first, then the finished picture.
  Bytes out(512, 0);
  const Bytes picture = Finish();
  out.insert(out.end(), picture.begin(), picture.end());
  return out;
}

}  // namespace pictw
