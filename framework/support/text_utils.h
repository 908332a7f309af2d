// Text helpers: case-insensitive search and comparison, and the parser of
// "name:value|name:value" lists.
#pragma once

#include <cstddef>
#include <cstdint>

// The first place in text where pattern occurs, letters compared
// upper-cased; text itself for an empty pattern; null when not found.
const char* FindTextNoCase(const char* text, const char* pattern);
// Compares upper-cased characters over the length of b: -1 or 1 at the
// first difference; with none, the length of a minus the length of b.
int CompareTextNoCase(const char* a, const char* b);

inline constexpr std::int32_t kParseBadPosition = -99;
inline constexpr std::int32_t kParseEnd = -1;
// From position in text: skips one leading "|", copies the characters up
// to ":" (or the end) upper-cased into name and those after it up to the
// next "|" (or the end) upper-cased into value. Each copy is cut to its
// buffer (always terminated). Returns the position after that "|" when more
// text follows, else kParseEnd; a negative position returns
// kParseBadPosition, as does one past the end of the text.
std::int32_t ParseNameValue(const char* text, std::int32_t position, char* name, std::size_t nameSize, char* value,
                            std::size_t valueSize);
