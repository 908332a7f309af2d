/*
 * Trims blanks and tabs from the command line and, when it starts with a quote, keeps only what
 * lies before the next quote, or all after an unclosed one.
 */
#include "startup_game_path.h"

namespace game {

std::string StartupGamePath(const char* commandLine) {
  if (commandLine == nullptr) return {};
  std::string line = commandLine;
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t");
  line = line.substr(first, last - first + 1);
  if (line.front() != '"') return line;
  const std::size_t closing = line.find('"', 1);
  return line.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
}

}  // namespace game
