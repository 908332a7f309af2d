// Text tracks: the text sample description (background colour, default
// text box, font name and the 'dbtb', 'uptb' and 'idsc' extension atoms)
// and text samples (the characters, then the picture of them in 'imag',
// the metrics that place each character on it in 'metr', and the
// highlight atoms 'hlit' and 'hclr'). The caller supplies the picture's
// bytes and its metrics: the writer draws nothing itself.
//
// Like the rest of the writer it writes what it is told, also counts that
// do not match what follows, so tests and fuzz seeds can make bad samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movie_atom_writer.h"

namespace moview {

// A colour as movie files store it: three 16-bit components.
struct Colour16 {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};
inline constexpr Colour16 Colour8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {static_cast<std::uint16_t>(r * 257u), static_cast<std::uint16_t>(g * 257u),
          static_cast<std::uint16_t>(b * 257u)};
}

struct TextBox {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};

struct TextDescriptionChoices {
  Colour16 background{0xFFFF, 0xFFFF, 0xFFFF};
  TextBox box;
  std::string fontName;
  std::optional<Bytes> leadBytes;   // 'dbtb': a non-zero entry marks the lead byte of a two-byte character
  std::optional<Bytes> upperCase;   // 'uptb': byte c upper-cased is c + table[c] (mod 256)
  std::optional<Bytes> image;       // 'idsc': a whole image description (ImageDescription)
  std::vector<RawAtom> extraAtoms;  // after the others
  // Without extension atoms or font name the entry is the 58-byte minimum
  // unless this is set.
  bool writeFontName = true;
};
// The whole sample description entry ('text').
Bytes TextDescription(const TextDescriptionChoices& choices);

// One line of a picture's text: the index of its first character, its top
// (its left for vertical text), its height (its length for vertical text)
// and its width.
struct TextLine {
  std::int16_t first = 0;
  std::int16_t top = 0;
  std::int16_t height = 0;
  std::int16_t width = 0;
};

struct TextMetrics {
  Colour16 background{0xFFFF, 0xFFFF, 0xFFFF};  // the picture's background
  std::uint32_t value = 0;
  std::int16_t direction = 0;  // 0 left to right, 2 top to bottom, -1 right to left
  std::vector<TextLine> lines;
  std::vector<std::int16_t> positions;  // one edge per character, then the end of the last
  // Counts written in place of the real ones (for bad samples).
  std::optional<std::uint16_t> lineCount;
  std::optional<std::uint16_t> positionCount;
};

struct TextSampleChoices {
  std::string text;                         // the bytes as stored (two-byte characters as their two bytes)
  std::optional<std::uint16_t> textLength;  // written in place of text.size()
  std::optional<Bytes> pictureDescription;  // 'imag'/'idsc'
  std::optional<Bytes> pictureData;         // 'imag'/'idat'
  std::optional<TextMetrics> metrics;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> highlight;  // 'hlit': start and end characters
  std::optional<Colour16> highlightColour;                           // 'hclr'
  bool style = false;                                                // an empty 'styl'
  std::vector<RawAtom> extraAtoms;
};
Bytes TextSample(const TextSampleChoices& choices);

}  // namespace moview
