// The manager's state, its last error and the small helpers its files share.
#include "file/file_state.h"

#include <strings.h>

#include <cstring>

namespace vorlak::file {

FileState& State() {
  static FileState state;
  return state;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool CopyOut(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr || text.size() + 1 > size) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace vorlak::file

FileErr fileGetError() { return vorlak::file::State().lastError; }
