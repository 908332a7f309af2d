// Finding a pattern in one sample's text: byte by byte, or, in a track
// whose description marks the lead bytes of two-byte characters, character
// by character, never starting inside a character.
#pragma once

#include <cstdint>
#include <span>

#include "text/text_formats.h"

namespace cincore::text {

// 1 when the bytes are equal (always for a length below 1): exactly, or
// without regard to the case of ASCII letters.
std::int32_t CompareTextBytes(const std::uint8_t* text, const std::uint8_t* pattern, std::int32_t length,
                              bool caseSensitive);

struct TextFindRequest {
  std::span<const std::uint8_t> text;
  std::span<const std::uint8_t> pattern;
  std::int32_t start = 0;  // the first position tried
  bool backward = false;
  bool caseSensitive = false;
  const ByteTable* leadBytes = nullptr;
  const ByteTable* upperCase = nullptr;
};
struct TextFound {
  std::int32_t position = -1;  // -1: not found
  std::int32_t step = 0;       // to the next position in the search's direction
};
// The first match from the start position in the request's direction.
TextFound FindInText(const TextFindRequest& request);

}  // namespace cincore::text
