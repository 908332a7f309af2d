/*
 * Case-insensitive text helpers and a parser that walks a "name:value|name:value" string one pair
 * per call. Case folding uses std::toupper on unsigned char values, so results follow the current
 * C locale. ParseNameValue returns the offset of the next pair, which the caller passes back as
 * position until kParseEnd comes back.
 */
#include "support/text_utils.h"

#include <cctype>
#include <cstring>

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Copies [begin, end) upper-cased into the buffer, cut to its size.
void CopyUpper(const char* begin, const char* end, char* buffer, std::size_t size) {
  // A null or zero-size buffer gets nothing. Otherwise one byte is kept for the terminator, so
  // size 4 holds at most 3 characters.
  if (buffer == nullptr || size == 0) return;
  std::size_t length = 0;
  for (const char* c = begin; c < end && length + 1 < size; ++c) buffer[length++] = Upper(*c);
  buffer[length] = '\0';
}

}  // namespace

const char* FindTextNoCase(const char* text, const char* pattern) {
  if (*pattern == '\0') return text;
  for (const char* start = text; *start != '\0'; ++start) {
    const char* t = start;
    const char* p = pattern;
    // Tries a match at each start. It stops when the pattern runs out, which is a find, or when
    // the text runs out, which fails this start.
    while (*t != '\0' && *p != '\0' && Upper(*t) == Upper(*p)) {
      ++t;
      ++p;
    }
    if (*p == '\0') return start;
  }
  return nullptr;
}

int CompareTextNoCase(const char* a, const char* b) {
  const std::size_t lengthA = std::strlen(a);
  const std::size_t lengthB = std::strlen(b);
  for (std::size_t i = 0; i < lengthB; ++i) {
    // a may be shorter: its terminating zero compares below any character.
    const char ca = i < lengthA ? Upper(a[i]) : '\0';
    const char cb = Upper(b[i]);
    // Differences are ordered by unsigned byte after upper-casing. For example, "ab" against "ABC"
    // meets a's zero against 'C' at index 2 and returns -1.
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
  }
  // All of b matched: "abc" against "AB" returns 3 - 2 = 1, and equal texts return 0.
  return static_cast<int>(lengthA) - static_cast<int>(lengthB);
}

std::int32_t ParseNameValue(const char* text, std::int32_t position, char* name, std::size_t nameSize, char* value,
                            std::size_t valueSize) {
  // A position equal to the text's length passes this check and yields an empty name and value.
  if (position < 0 || static_cast<std::size_t>(position) > std::strlen(text)) return kParseBadPosition;
  const char* cursor = text + position;
  // Only one "|" is skipped.
  if (*cursor == '|') ++cursor;
  const char* nameEnd = cursor;
  while (*nameEnd != '\0' && *nameEnd != ':') ++nameEnd;
  CopyUpper(cursor, nameEnd, name, nameSize);
  // The name runs to the first ":" anywhere after the cursor, passing over any "|". Without a ":"
  // the name takes the rest of the text and the value is empty.
  const char* valueStart = *nameEnd == ':' ? nameEnd + 1 : nameEnd;
  const char* valueEnd = valueStart;
  while (*valueEnd != '\0' && *valueEnd != '|') ++valueEnd;
  CopyUpper(valueStart, valueEnd, value, valueSize);
  // Trace: "a:1|b:2" from 0 gives A and 1 and returns 4. From 4 it gives B and 2 and returns
  // kParseEnd. A trailing "|" with nothing after it also ends the parse.
  if (*valueEnd == '|' && valueEnd[1] != '\0') return static_cast<std::int32_t>(valueEnd + 1 - text);
  return kParseEnd;
}
