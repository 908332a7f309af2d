// Card pictures in the game's own compression (bitmap flag 0x400): the
// 8-byte bitmap header, the colour-table block when flag 0x8 is set, the
// working size, then the command stream (card_stream_encoder.h).
#pragma once

#include <cstdint>
#include <vector>

#include "card_stream_encoder.h"
#include "word_writer.h"

namespace worldw {

// 16-bit pixels, 5-5-5 in the low 15 bits, rows top first.
struct Picture16 {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint16_t> pixels;

  Picture16() = default;
  Picture16(std::uint16_t w, std::uint16_t h, std::uint16_t color = 0)
      : width(w), height(h), pixels(std::size_t{w} * h, color) {}
  std::uint16_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr std::uint16_t kCardCompressed = 0x0400;
inline constexpr std::uint16_t kCardColorTable = 0x0008;
inline constexpr std::uint16_t kFormat16 = 0x0003;

// A picture of any format as the record stores it once expanded.
struct CardPictureParts {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t rowBytes = 0;
  std::uint16_t flags = 0;  // without the compression bit; 0x8 when there is a colour table
  Bytes colorTable;         // the whole block, its 16-bit length (counting itself) first
  Bytes pixels;             // rowBytes x height bytes, an even count
};

// The working size written is the expanded pixel bytes.
Bytes EncodeCardRecord(const CardPictureParts& parts, CardCoding coding = CardCoding::kFull,
                       CardCodingCounts* counts = nullptr);

// Pixels are stored big-endian, as the game's pictures are.
Bytes EncodeCardPicture(const Picture16& picture, CardCoding coding = CardCoding::kFull,
                        CardCodingCounts* counts = nullptr);

}  // namespace worldw
