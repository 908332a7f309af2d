/*
 * Matches file names against "*" and "?" patterns, ignoring case, by dynamic programming: one row
 * of flags over every prefix of the name is rebuilt once per pattern character, so the work is
 * pattern length times (name length plus one). HasWildcard only tells whether a pattern holds
 * either character.
 */
#include "kernel/files/wildcard.h"

#include <cctype>
#include <vector>

namespace platform::kernel {

namespace {

// Compares through unsigned char so bytes above 0x7F don't reach tolower as negative values.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool HasWildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // matched[j]: pattern[0, i) matches name[0, j), for the current i.
  std::vector<char> matched(name.size() + 1, 0);
  matched[0] = 1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    std::vector<char> next(name.size() + 1, 0);
    // A dot followed by "*" or "?" may also match the end of the name: for "readme.*" against
    // "readme", the dot at j = 6 sets next[6], then "*" keeps it.
    const bool dotBeforeWildcard = p == '.' && i + 1 < pattern.size() && (pattern[i + 1] == '*' || pattern[i + 1] == '?');
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (p == '*') {
        // "*" is filled for every j, matched or not: either it takes an empty run (matched[j]) or
        // one more character after a run already ending at j - 1.
        next[j] = matched[j] || (j > 0 && next[j - 1]);
        continue;
      }
      if (!matched[j]) continue;
      const bool atEnd = j == name.size();
      if (p == '?') {
        // So "a?.txt" matches "a.txt": "?" takes nothing before the dot.
        if (atEnd || name[j] == '.') next[j] = 1;  // nothing before a dot or at the end
        if (!atEnd && name[j] != '.') next[j + 1] = 1;
      } else if (!atEnd && SameLetter(p, name[j])) {
        next[j + 1] = 1;
      } else if (atEnd && dotBeforeWildcard) {
        next[j] = 1;
      }
    }
    matched.swap(next);
  }
  return matched[name.size()] != 0;
}

}  // namespace platform::kernel
