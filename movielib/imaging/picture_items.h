// The image items of a picture, each made into a part from the reading
// position just after its opcode (inside the interpreter).
#pragma once

#include "imaging/picture_parts.h"

namespace movielib::imaging {

// A bit-image record (opcodes 0x90 to 0x9B): its pixel map or bitmap, colour
// table, rectangles and mask region, into the part's header and "raw "
// description; the reader is left at the first packed row. With `unpack`
// the rows are read into the part's data too. 0 or the error (pending).
std::int32_t ParseBitImage(PictureReader& reader, PicturePart& part, std::uint16_t opcode, bool unpack);
// paintRect and fillRect: a rectangle filled with the background colour.
void ParseFillRect(PictureReader& reader, PicturePart& part);
// A compressed image (0x8200): its matrix, rectangles, blend image and mask
// passed over, its own description read; with `readData` its data too.
std::int32_t ParseCompressedImage(PictureReader& reader, PicturePart& part, bool readData);

// The "raw " description of a part: size 102 + 8 x lastIndex, the table
// fields (seed, flags, lastIndex) after the table id.
void FillRawDescription(PicturePart& part, std::uint16_t version, std::uint16_t depth, std::uint32_t dataSize,
                        std::uint32_t seed, std::uint16_t flags, std::uint16_t lastIndex);

}  // namespace movielib::imaging
