// The text track's stored formats: the text sample description (with its
// 'dbtb', 'uptb' and 'idsc' extension atoms) and the atoms that follow a
// sample's characters ('imag' with 'idsc' and 'idat', 'metr' with 'Ldat'
// and 'cdat', 'hlit', 'hclr'). Both are read from bytes the caller holds,
// every count and index checked against them, so that nothing later reads
// past a sample because its metrics said so.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cincore::text {

// A 16-bit colour component narrowed to 8 bits: the high byte, rounded up
// when the low byte is 0x80 or more (but never past 0xFF).
std::uint8_t NarrowComponent(std::uint16_t component);

// Colours as Win32 COLORREFs (0x00BBGGRR).
std::uint32_t NarrowColour(const std::uint8_t* threeComponents);

using ByteTable = std::array<std::uint8_t, 256>;

// Image descriptions kept from a description or a sample: at most this many
// bytes of one.
inline constexpr std::size_t kKeptImageDescription = 2142;

struct TextDescription {
  std::uint32_t background = 0;  // COLORREF
  // The default text box, sign-extended: left, top, right, bottom.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::optional<ByteTable> leadBytes;  // 'dbtb'
  std::optional<ByteTable> upperCase;  // 'uptb'
  std::vector<std::uint8_t> image;     // 'idsc', empty when there is none
};

inline constexpr std::int16_t kTextBadBox = -2009;
inline constexpr std::int16_t kTextBadDescription = -2010;

// Reads one whole description entry (its size as the stsd walk bounded
// it): 0, -2009 for a default text box whose left is not below its right
// or top not below its bottom, -2010 for an entry shorter than its fixed
// fields, a font name that runs past it, or extension atoms that cannot be
// walked.
std::int16_t ReadTextDescription(std::span<const std::uint8_t> entry, TextDescription* description);

struct TextLine {
  std::int16_t first = 0;
  std::int16_t top = 0;
  std::int16_t height = 0;
  std::int16_t width = 0;
};

inline constexpr std::int16_t kLeftToRight = 0;
inline constexpr std::int16_t kTopToBottom = 2;
inline constexpr std::int16_t kRightToLeft = -1;

// What a sample's atoms say. Spans point into the bytes given to
// ReadSampleAtoms.
struct SampleAtoms {
  std::span<const std::uint8_t> pictureDescription;  // 'imag'/'idsc' (at most kKeptImageDescription bytes)
  bool hasPictureDescription = false;
  std::span<const std::uint8_t> pictureData;  // 'imag'/'idat'
  bool hasPictureData = false;
  bool hasMetrics = false;
  std::uint32_t pictureBackground = 0;  // COLORREF
  std::uint32_t metricsValue = 0;
  std::int16_t direction = 0;
  std::vector<TextLine> lines;
  std::vector<std::int16_t> positions;
  bool hasHighlight = false;
  std::int32_t highlightStart = 0;
  std::int32_t highlightLength = 0;
  bool hasHighlightColour = false;
  std::uint32_t highlightColour = 0;  // COLORREF
};

// Reads the atoms after a sample's text (`textLength` characters); with
// `highlightOnly` only 'hlit' and 'hclr' count. The atoms' size fields are
// turned to native order in place. False when they cannot be walked, or
// when line or character counts are more than their atoms hold or a line
// starts past the text.
bool ReadSampleAtoms(std::span<std::uint8_t> atoms, std::int32_t textLength, bool highlightOnly, SampleAtoms* out);

// A sample as stored: its text length and where its text and atoms lie.
struct SampleLayout {
  std::int32_t textLength = 0;
  std::size_t atomsAt = 0;  // 2 + text length
};
// False when the sample is shorter than its length word and the text it
// claims.
bool ReadSampleLayout(std::span<const std::uint8_t> sample, SampleLayout* layout);

}  // namespace cincore::text
