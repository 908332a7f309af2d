#include "text/text_search.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace cincore::text {
namespace {

std::uint8_t Upper(std::uint8_t c, const ByteTable& table) { return static_cast<std::uint8_t>(c + table[c]); }

bool MatchesAt(const TextFindRequest& r, std::int32_t p) {
  const std::uint8_t* text = r.text.data() + p;
  const std::uint8_t* pattern = r.pattern.data();
  const auto length = static_cast<std::int32_t>(r.pattern.size());
  // Two-byte text is compared exactly: case has no meaning across its
  // characters.
  if (r.caseSensitive || r.leadBytes != nullptr) return CompareTextBytes(text, pattern, length, true) == 1;
  if (r.upperCase == nullptr) return CompareTextBytes(text, pattern, length, false) == 1;
  for (std::int32_t i = 0; i < length; ++i)
    if (Upper(text[i], *r.upperCase) != Upper(pattern[i], *r.upperCase)) return false;
  return true;
}

TextFound FindSingleByte(const TextFindRequest& r, std::int32_t last) {
  if (!r.backward && r.caseSensitive) {
    // Exact matches can only begin where the pattern's first byte is.
    const std::uint8_t* text = r.text.data();
    const std::size_t rest = r.pattern.size() - 1;
    for (std::int32_t p = r.start; p <= last;) {
      const void* at = std::memchr(text + p, r.pattern[0], static_cast<std::size_t>(last - p + 1));
      if (at == nullptr) return {};
      p = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(at) - text);
      if (std::memcmp(text + p + 1, r.pattern.data() + 1, rest) == 0) return {p, 1};
      ++p;
    }
    return {};
  }
  if (!r.backward) {
    // A match can only begin where the pattern's first byte is, in either
    // case when case is folded.
    std::uint8_t first = r.pattern[0];
    std::uint8_t other = first;
    if (r.upperCase == nullptr && first < 0x80) {
      first = static_cast<std::uint8_t>(std::tolower(first));
      other = static_cast<std::uint8_t>(std::toupper(first));
    }
    const bool anyFirst = r.upperCase != nullptr;
    for (std::int32_t p = r.start; p <= last; ++p) {
      const std::uint8_t c = r.text[static_cast<std::size_t>(p)];
      if ((anyFirst || c == first || c == other) && MatchesAt(r, p)) return {p, 1};
    }
    return {};
  }
  for (std::int32_t p = std::min(r.start, last); p >= 0; --p)
    if (MatchesAt(r, p)) return {p, -1};
  return {};
}

std::int32_t CharacterSize(const TextFindRequest& r, std::int32_t p) {
  const auto length = static_cast<std::int32_t>(r.text.size());
  return (*r.leadBytes)[r.text[static_cast<std::size_t>(p)]] != 0 && p + 1 < length ? 2 : 1;
}

TextFound FindDoubleByte(const TextFindRequest& r, std::int32_t last) {
  if (!r.backward) {
    std::int32_t p = r.start;
    // A start inside a two-byte character is refused (the first byte has no
    // byte before it).
    if (p > 0 && (*r.leadBytes)[r.text[static_cast<std::size_t>(p)]] == 0 &&
        (*r.leadBytes)[r.text[static_cast<std::size_t>(p - 1)]] == 1)
      return {};
    for (; p <= last; p += CharacterSize(r, p))
      if (MatchesAt(r, p)) return {p, CharacterSize(r, p)};
    return {};
  }
  // Going back, characters can only be told apart from the start of the
  // text: the positions are found forward, then tried in reverse.
  std::vector<std::int32_t> starts;
  const std::int32_t from = std::min(r.start, last);
  for (std::int32_t p = 0; p <= from; p += CharacterSize(r, p)) starts.push_back(p);
  for (std::size_t k = starts.size(); k-- > 0;) {
    const std::int32_t p = starts[k];
    if (MatchesAt(r, p)) return {p, k > 0 ? starts[k - 1] - p : -1};
  }
  return {};
}

}  // namespace

std::int32_t CompareTextBytes(const std::uint8_t* text, const std::uint8_t* pattern, std::int32_t length,
                              bool caseSensitive) {
  for (std::int32_t i = 0; i < length; ++i) {
    std::uint8_t a = text[i];
    std::uint8_t b = pattern[i];
    if (!caseSensitive) {
      if (a < 0x80) a = static_cast<std::uint8_t>(std::toupper(a));
      if (b < 0x80) b = static_cast<std::uint8_t>(std::toupper(b));
    }
    if (a != b) return 0;
  }
  return 1;
}

TextFound FindInText(const TextFindRequest& r) {
  const auto last = static_cast<std::int32_t>(r.text.size()) - static_cast<std::int32_t>(r.pattern.size());
  if (r.pattern.empty() || last < 0 || r.start < 0) return {};
  return r.leadBytes != nullptr ? FindDoubleByte(r, last) : FindSingleByte(r, last);
}

}  // namespace cincore::text
