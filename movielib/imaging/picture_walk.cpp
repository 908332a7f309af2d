// Version detection and the opcode walk: every opcode that is not an image
// item is passed over by the length the format gives it.
#include "imaging/picture_parts.h"

namespace movielib::imaging {
namespace {

// Files carry 512 bytes before the picture's size word, which DetectFileVersion passes over.
constexpr std::uint32_t kFilePrefix = 512;

// Called with the reader just after the frame, at position 10 of the picture. A first byte of 0x11
// means version 1, and reading it leaves an odd position, so the version byte is passed over.
// Otherwise the next byte must be 0x11 and the word after it kPictureVersion2; the first byte
// itself is not checked.
std::int32_t DetectVersionAfterFrame(PictureReader& reader, PictureHeader& header) {
  if (reader.Byte() == 0x11) {
    header.pictureVersion = kPictureVersion1;
    if (reader.position() % 2 != 0) reader.Skip(1);  // the version number
    return 0;
  }
  if (reader.Byte() != 0x11) return FailPicture(kPictureBadData);
  if (reader.Word() != kPictureVersion2) return FailPicture(kPictureBadVersion);
  header.pictureVersion = kPictureVersion2;
  header.headerVersion = 0;
  return 0;
}

void Finish(PictureReader& reader, PictureHeader& header) {
  // The header records where the opcode walk continues and where the data ends.
  header.position = reader.position();
  header.dataEnd = reader.dataEnd();
}

// A 16-bit colour component as 8 bits: the high byte, rounded up from a
// low byte of 0x80 or more unless the high byte is already full.
std::uint32_t Component(std::uint16_t value) {
  const std::uint32_t high = value >> 8;
  return high + ((value & 0xFF) >= 0x80 && high < 0xFF ? 1 : 0);
}

// The length word does not count itself.
void SkipWordLength(PictureReader& reader) { reader.Skip(reader.Word()); }
// Passes over fixed bytes, then a count byte and that many text bytes, e.g. 0x28 with four bytes,
// a count of 3 and "abc".
void SkipCountedText(PictureReader& reader, std::uint32_t before) {
  reader.Skip(before);
  reader.Skip(reader.Byte());
}

// Leaves the reader after the operands of op, following the ranges the format defines, and copies
// into the header the values the walk keeps: origin, background colour and extended header fields.
void SkipOpcode(PictureReader& reader, PictureHeader& header, std::uint16_t op) {
  if (op >= 0x0100 && op <= 0x7FFF) {
    if (op == 0x0C00) {
      header.headerVersion = static_cast<std::int16_t>(reader.Word());
      header.headerReserved16 = reader.Word();
      header.hRes = reader.Long();
      header.vRes = reader.Long();
      for (std::int16_t& edge : header.headerSrcRect) edge = static_cast<std::int16_t>(reader.Word());
      header.headerReserved32 = reader.Long();
    } else {
      // Masking bit 7 and shifting by 7 gives twice the high byte, e.g. 0x0200 skips 4 and 0x7F00
      // skips 254.
      reader.Skip((op & 0xFF7Fu) >> 7);
    }
    return;
  }
  if (op >= 0x8000 && op <= 0x80FF) return;
  if (op >= 0x8100) {
    // Opcodes from 0x8100 up carry a long length ahead of their data.
    reader.Skip(reader.Long());
    return;
  }
  switch (op) {
    case 0x00: case 0x11: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E:
      return;
    case 0x01: {
      const std::uint16_t size = reader.Word();
      // This size word counts itself, so 2 is taken off; a size below 2 skips nothing.
      reader.Skip(size >= 2 ? size - 2u : 0u);
      return;
    }
    case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20:
      reader.Skip(8);
      return;
    case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: case 0x23: case 0xA0:
      reader.Skip(2);
      return;
    case 0x04:
      reader.Skip(1);
      return;
    case 0x06: case 0x07: case 0x0B: case 0x0E: case 0x0F: case 0x21:
      reader.Skip(4);
      return;
    case 0x0C:
      header.originH = static_cast<std::int16_t>(reader.Word());
      header.originV = static_cast<std::int16_t>(reader.Word());
      return;
    case 0x12: case 0x13: case 0x14: {
      const std::uint16_t type = reader.Word();
      // Type 2 is followed by 14 more bytes, any other type by 8.
      reader.Skip(type == 2 ? 14 : 8);
      return;
    }
    case 0x1A: case 0x1D: case 0x1F: case 0x22:
      reader.Skip(6);
      return;
    case 0x1B: {
      const std::uint32_t red = Component(reader.Word());
      const std::uint32_t green = Component(reader.Word());
      const std::uint32_t blue = Component(reader.Word());
      // Red lands in the low byte and blue in the third, e.g. 0x13, 0xFF, 0x34 give 0x34FF13.
      header.fillColor = red | green << 8 | blue << 16;
      return;
    }
    case 0x28:
      SkipCountedText(reader, 4);
      return;
    case 0x29: case 0x2A:
      SkipCountedText(reader, 1);
      return;
    case 0x2B:
      SkipCountedText(reader, 2);
      return;
    case 0xA1:
      reader.Skip(2);
      SkipWordLength(reader);
      return;
    case 0xFF:
      return;
    default:
      break;
  }
  if ((op >= 0x24 && op <= 0x27) || (op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
      (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) {
    SkipWordLength(reader);
  } else if ((op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87)) {
    const std::uint16_t size = reader.Word();
    reader.Skip(size >= 2 ? size - 2u : 0u);
  } else if (op == 0x30 || op == 0x32 || op == 0x33 || (op >= 0x35 && op <= 0x37) || (op >= 0x40 && op <= 0x47) ||
             (op >= 0x50 && op <= 0x57)) {
    reader.Skip(8);
  } else if (op >= 0x60 && op <= 0x67) {
    reader.Skip(12);
  } else if (op >= 0x68 && op <= 0x6F) {
    reader.Skip(4);
  } else if (op >= 0xD0 && op <= 0xFE) {
    reader.Skip(reader.Long());
  }
  // The shapes of the same rectangle, polygon or region and 0xB0-0xCF
  // carry nothing.
}

// Opcodes that produce parts; the walk returns these without reading their operands.
bool IsImageOpcode(std::uint16_t op) {
  return op == kOpPaintRect || op == kOpFillRect || (op >= kOpBitsRect && op <= kOpBitsRgn) ||
         (op >= kOpPackBitsRect && op <= kOpDirectBitsRgn) || op == kOpCompressedImage || op == kOpUncompressedImage;
}

}  // namespace

std::int32_t DetectFileVersion(PictureReader& reader, PictureHeader& header) {
  reader.SetPosition(0);
  // A leading word equal to kPictureJpeg marks a JPEG file, which has no frame or version bytes
  // here.
  if (reader.Word() == kPictureJpeg) {
    header.pictureVersion = kPictureJpeg;
    Finish(reader, header);
    return 0;
  }
  // Past the prefix, the picture's size word is passed over before the frame.
  reader.SetPosition(kFilePrefix);
  reader.Skip(2);
  header.frame = reader.Rect();
  const std::int32_t result = DetectVersionAfterFrame(reader, header);
  Finish(reader, header);
  return result;
}

std::int32_t DetectMemoryVersion(PictureReader& reader, PictureHeader& header) {
  reader.SetPosition(0);
  // An in-memory picture starts at its size word.
  reader.Skip(2);
  header.frame = reader.Rect();
  const std::int32_t result = DetectVersionAfterFrame(reader, header);
  Finish(reader, header);
  return result;
}

// Returns the next image opcode with the reader just after it, or 0 once the data ends, an error
// is pending or the end-of-picture opcode has been skipped.
std::uint16_t NextImageOpcode(PictureReader& reader, PictureHeader& header) {
  if (PendingPictureError() != 0) return 0;
  std::uint16_t handled = 0;
  while (!reader.AtEnd() && handled != kOpEndPicture) {
    std::uint16_t op;
    if (header.pictureVersion == kPictureVersion2) {
      // Version-2 opcodes sit at even positions, so an odd-length operand such as 0x04's single
      // byte is followed by a pad byte.
      if (reader.position() % 2 != 0) reader.Skip(1);
      op = reader.Word();
    } else {
      op = reader.Byte();
    }
    if (IsImageOpcode(op)) return op;
    SkipOpcode(reader, header, op);
    if (PendingPictureError() != 0) return 0;
    // Checking this in the loop condition stops the walk right after the end-of-picture opcode.
    handled = op;
  }
  return 0;
}

}  // namespace movielib::imaging
