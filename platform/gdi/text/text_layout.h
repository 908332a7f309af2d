// Where the characters of a string go: each one's advance, with the
// justification's extra space on break characters. (GDI lock held.)
#pragma once

#include <string_view>
#include <vector>

#include "gdi/gdi_objects.h"
#include "gdi/text/realized_font.h"

namespace platform::gdi::text {

// The character SetTextJustification spreads its space over.
inline constexpr unsigned char kBreakCharacter = ' ';

struct TextRun {
  std::vector<int> advances;
  int width = 0;
  // The justification left for the text that follows (its remainder used up
  // by the breaks of this run).
  Justification rest;
};

TextRun LayOutText(RealizedFont& font, std::string_view text, const Justification& justification);

// Checks the text arguments of the text calls: a negative count, or no text
// for a positive one, fails with ERROR_INVALID_PARAMETER.
bool ValidText(const char* text, int count);

}  // namespace platform::gdi::text
