// Card pictures in the card compression (bitmap flag 0x400), expanded in
// the picture's own memory: header, optional colour-table block, working
// size, command stream. The expansion parks the stream at the end of the
// enlarged block and grows the pixel bytes from the front, then shrinks the
// block to the expanded picture: header (compression bit cleared), the
// colour-table block, the pixel bytes, 4 spare bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/gfx.h"
#include "mem/mem.h"

namespace game {

inline constexpr std::uint16_t kCardCompressedFlag = 0x0400;
// Flags exactly this: no data, the picture stands for a black rectangle.
inline constexpr std::uint16_t kCardBlackPicture = 0x0404;

// Where the parts of a stored card picture lie and what its expansion needs.
struct CardPictureLayout {
  // Room kept between the growing output and the parked stream.
  static constexpr std::size_t kSlack = 5000;
  // The largest output or working size believed; a card is under 0.5 MB.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  std::size_t tableLength = 0;   // the colour-table block, 0 without one
  std::size_t workingSize = 0;   // as stored
  std::size_t pixelBytes = 0;    // bytes per row x height
  std::size_t streamLength = 0;

  std::size_t OutputOffset() const { return 8 + tableLength; }
  std::size_t StreamOffset() const { return 12 + tableLength; }
  // The enlarged block: room for the working size, or for the pixel bytes
  // when a stored working size is too small to hold them, and never less
  // than the stored picture (a stream longer than its working size).
  std::size_t BlockSize() const {
    const std::size_t room = (workingSize > pixelBytes ? workingSize : pixelBytes) + StreamOffset() + kSlack;
    const std::size_t stored = StreamOffset() + streamLength;
    return room > stored ? room : stored;
  }
  std::size_t ExpandedSize() const { return StreamOffset() + pixelBytes; }
};

// The layout of a stored card picture; nothing when its header, colour
// table or sizes do not hold together.
std::optional<CardPictureLayout> ReadCardPictureLayout(std::span<const std::uint8_t> record);

// `block` is BlockSize() bytes holding the stored picture at its start; its
// first ExpandedSize() bytes become the expanded picture. Pixel bytes the
// stream does not produce are 0. The decoder's result (1 or 0).
int ExpandCardPictureBlock(std::span<std::uint8_t> block, const CardPictureLayout& layout);

// Expands the picture in the handle (unlocked) in place. 0, or
// kGfxErrBadBitmap for a picture whose layout does not hold together, or
// the memory manager's error; the handle is then as it was. *decoded gets
// the decoder's result, which callers may ignore: they draw what came.
GfxErr ExpandCardPicture(MemHandle handle, int* decoded);

}  // namespace game
