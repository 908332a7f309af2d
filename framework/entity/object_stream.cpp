#include "entity/object_stream.h"

#include <algorithm>

namespace {

constexpr std::int32_t kDefaultStringBuffer = 256;

}  // namespace

bool ObjectStream::MeasureString(std::size_t* length) {
  const std::size_t start = reader_.Position();
  std::size_t n = 0;
  while (true) {
    if (!reader_.Has(1)) {
      reader_.Skip(reader_.Remaining() + 1);  // fails the reader
      return false;
    }
    if (reader_.U8() == 0) break;
    ++n;
  }
  reader_.Seek(start);
  *length = n;
  return true;
}

bool ObjectStream::ReadString(char* buffer, std::int32_t length) {
  if (length == 0) length = kDefaultStringBuffer;
  std::size_t size = 0;
  if (!MeasureString(&size)) {
    if (length > 0) buffer[0] = '\0';
    return false;
  }
  const std::size_t kept = length > 0 ? std::min(size, static_cast<std::size_t>(length) - 1) : 0;
  // No buffer may come with nothing to keep: copying zero bytes to null is
  // still undefined.
  if (kept > 0) reader_.Bytes(buffer, kept);
  if (length > 0) buffer[kept] = '\0';
  // The rest of the string, its NUL, and the pad byte that makes the whole
  // even (the pad may be missing at the very end of the data).
  reader_.Skip(size - kept + 1);
  if ((size + 1) % 2 != 0 && reader_.Remaining() > 0) reader_.Skip(1);
  return !reader_.Failed();
}

std::string ObjectStream::ReadString() {
  std::size_t size = 0;
  if (!MeasureString(&size)) return {};
  std::string text(size, '\0');
  if (size > 0) reader_.Bytes(text.data(), size);
  reader_.Skip(1);
  if ((size + 1) % 2 != 0 && reader_.Remaining() > 0) reader_.Skip(1);
  return text;
}

std::uint16_t ObjectStream::GetWord(std::int32_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < kObjectWordCount ? record_.words[index] : 0;
}
