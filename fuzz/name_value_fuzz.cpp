// The name:value list parser: whatever the text, each pair lands within its
// buffers (terminated), every position handed back lies inside the text and
// moves forward, and the walk ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte sizes the buffers (1 to 32), the rest is the text.
  if (size == 0) return 0;
  const std::size_t room = 1 + data[0] % 32;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t length = std::strlen(text.c_str());
  char name[33];
  char value[33];
  std::int32_t position = 0;
  while (position >= 0) {
    std::memset(name, 'x', sizeof name);
    std::memset(value, 'x', sizeof value);
    const std::int32_t next = ParseNameValue(text.c_str(), position, name, room, value, room);
    if (std::memchr(name, '\0', room) == nullptr || std::memchr(value, '\0', room) == nullptr) std::abort();
    if (name[room] != 'x' || value[room] != 'x') std::abort();
    if (next == kParseEnd) break;
    if (next <= position || static_cast<std::size_t>(next) > length) std::abort();
    position = next;
  }
  return 0;
}
