// PackBits rows from picture files: the first two bytes give the row's
// destination size, the rest is the packed row, expanded by bytes and by
// words. Neither unpacker may read or write outside its buffers, and what
// they report must stay within them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/row_unpack.h"
#include "platform/byte_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::imaging;
  if (size < 2) return 0;
  const std::size_t destSize = platform::LoadBigEndianU16(data);
  const std::span<const std::uint8_t> packed(data + 2, size - 2);
  // Exactly sized buffers, so the sanitizer sees any overrun.
  std::vector<std::uint8_t> dest(destSize);
  for (auto unpack : {UnpackBits, UnpackBitsWords}) {
    const UnpackResult result = unpack(packed, dest);
    if (result.consumed > packed.size() || result.written > dest.size()) __builtin_trap();
  }
  return 0;
}
