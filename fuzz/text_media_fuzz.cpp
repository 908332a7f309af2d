// A text track's description and one of its samples: the description's
// box, colour and tables, the sample's text and atoms, then the highlight
// laid out on a picture of the box's size in every paint and direction,
// and a search of the text with its own first bytes, both ways, with the
// description's tables. Nothing is read or written outside the bytes given
// and the mask made for the picture. The first two bytes give the
// description's length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "text/text_formats.h"
#include "text/text_highlight.h"
#include "text/text_search.h"

namespace {

namespace text = cincore::text;

void LayOutHighlights(const text::TextDescription& description, const text::SampleAtoms& atoms) {
  const std::int32_t width = std::clamp(description.right - description.left, 1, 256);
  const std::int32_t height = std::clamp(description.bottom - description.top, 1, 256);
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, text::kMaskClearValue);
  text::HighlightLayout layout{atoms.lines, atoms.positions, atoms.direction};
  layout.boxLeft = description.left;
  layout.boxTop = description.top;
  layout.boxRight = description.right;
  layout.boxBottom = description.bottom;
  for (std::int16_t direction : {text::kLeftToRight, text::kTopToBottom, text::kRightToLeft}) {
    layout.direction = direction;
    for (text::HighlightPaint paint :
         {text::HighlightPaint::kSolid, text::HighlightPaint::kInvert, text::HighlightPaint::kOutline})
      text::BuildHighlightMask(layout, atoms.highlightStart, atoms.highlightLength, paint, mask.data(), width, height);
    std::vector<RECT> rects;
    text::BuildHighlightRects(layout, atoms.highlightStart, atoms.highlightLength, &rects);
    if (rects.size() != atoms.lines.size()) std::abort();
  }
  std::vector<std::uint8_t> rgb(mask.size() * 3, 0xFF);
  text::PaintHighlight(rgb.data(), mask.data(), mask.size(), atoms.pictureBackground, atoms.highlightColour);
}

void Search(const text::TextDescription& description, std::span<const std::uint8_t> characters) {
  if (characters.empty()) return;
  text::TextFindRequest request;
  request.text = characters;
  request.pattern = characters.first(std::min<std::size_t>(characters.size(), 1 + characters[0] % 4));
  request.leadBytes = description.leadBytes ? &*description.leadBytes : nullptr;
  request.upperCase = description.upperCase ? &*description.upperCase : nullptr;
  for (bool backward : {false, true}) {
    request.backward = backward;
    request.start = backward ? static_cast<std::int32_t>(characters.size()) : characters[0] % 3;
    const text::TextFound found = text::FindInText(request);
    if (found.position >= 0 && static_cast<std::size_t>(found.position) + request.pattern.size() > characters.size())
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t length = std::min<std::size_t>(std::size_t{data[0]} << 8 | data[1], size - 2);
  const std::span<const std::uint8_t> entry(data + 2, length);
  std::vector<std::uint8_t> sample(data + 2 + length, data + size);
  text::TextDescription description;
  if (text::ReadTextDescription(entry, &description) != 0) description = {};
  text::SampleLayout layout;
  if (!text::ReadSampleLayout(sample, &layout)) return 0;
  Search(description, std::span<const std::uint8_t>(sample).subspan(2, static_cast<std::size_t>(layout.textLength)));
  text::SampleAtoms atoms;
  for (bool highlightOnly : {true, false}) {
    std::vector<std::uint8_t> copy(sample.begin() + static_cast<std::ptrdiff_t>(layout.atomsAt), sample.end());
    if (!text::ReadSampleAtoms(copy, layout.textLength, highlightOnly, &atoms)) return 0;
  }
  // The spans point into the last copy, gone now; only the metrics are used.
  atoms.pictureData = {};
  atoms.pictureDescription = {};
  for (const text::TextLine& line : atoms.lines)
    if (line.first < 0 || line.first > layout.textLength) std::abort();
  LayOutHighlights(description, atoms);
  return 0;
}
