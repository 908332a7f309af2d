/*
 * Walks the value once: a ':' just advances, otherwise the text up to the next ':' or the end is
 * one entry, kept only when shorter than MAX_PATH (259 characters kept, 260 dropped).
 */
#include "search_path.h"

#include "win/kernel.h"

namespace cinreg {

std::vector<std::string> SearchPathEntries(std::string_view path) {
  constexpr char kSeparator = ':';
  std::vector<std::string> entries;
  for (std::size_t at = 0; at < path.size();) {
    if (path[at] == kSeparator) {
      ++at;
      continue;
    }
    std::size_t end = path.find(kSeparator, at);
    if (end == std::string_view::npos) end = path.size();
    if (end - at < MAX_PATH) entries.emplace_back(path.substr(at, end - at));
    at = end;
  }
  return entries;
}

}  // namespace cinreg
