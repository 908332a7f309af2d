#include "imaging/row_unpack.h"

#include <algorithm>
#include <cstring>

namespace movielib::imaging {
namespace {

// Literals are at most 128 units: copied 16 bytes at a time by fixed-size
// moves, which beat a general copy's start-up at these lengths. Where both
// sides have the room, the last move runs past the literal (the bytes it
// writes beyond are the next units' to write); elsewhere the tail goes a
// byte at a time.
inline void CopyLiteral(std::uint8_t* to, std::size_t toRoom, const std::uint8_t* from, std::size_t fromRoom,
                        std::size_t n) {
  std::size_t k = 0;
  const std::size_t whole = (n + 15) / 16 * 16;
  if (whole <= toRoom && whole <= fromRoom) {
    for (; k < n; k += 16) std::memcpy(to + k, from + k, 16);
    return;
  }
  for (; k + 16 <= n; k += 16) std::memcpy(to + k, from + k, 16);
  for (; k < n; ++k) to[k] = from[k];
}

// Both unpackers share one loop; only the unit size differs (a constant,
// so the byte-wise form copies and fills without a per-unit loop).
template <std::size_t unit>
UnpackResult Unpack(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest) {
  UnpackResult result;
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < packed.size() && out < dest.size()) {
    const std::uint8_t control = packed[in++];
    if (control == 128) continue;
    if (control < 128) {
      const std::size_t wanted = (std::size_t{control} + 1) * unit;
      const std::size_t present = std::min(wanted, packed.size() - in);
      const std::size_t copied = std::min(present, dest.size() - out);
      CopyLiteral(dest.data() + out, dest.size() - out, packed.data() + in, packed.size() - in, copied);
      in += present;
      out += copied;
      continue;
    }
    if (packed.size() - in < unit) {
      in = packed.size();  // a repeat without its whole unit repeats nothing
      break;
    }
    const std::uint8_t* value = packed.data() + in;
    in += unit;
    // The run as whole units, cut at the destination's end (a last unit
    // may be cut short too).
    const std::size_t bytes = std::min((257 - std::size_t{control}) * unit, dest.size() - out);
    if constexpr (unit == 1) {
      std::memset(dest.data() + out, *value, bytes);
    } else {
      for (std::size_t i = 0; i < bytes; ++i) dest[out + i] = value[i % unit];
    }
    out += bytes;
  }
  result.consumed = in;
  result.written = out;
  return result;
}

}  // namespace

UnpackResult UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest) {
  return Unpack<1>(packed, dest);
}

UnpackResult UnpackBitsWords(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest) {
  return Unpack<2>(packed, dest);
}

bool MergeComponentPlanes(std::span<const std::uint8_t> planes, std::span<std::uint8_t> dest, std::uint16_t rowBytes,
                          std::uint16_t componentMode) {
  const std::size_t n = rowBytes / 4u;
  if (planes.size() < 4 * n || dest.size() < 4 * n) return false;
  const std::uint8_t* plane[4];
  if (componentMode == kFourComponents) {
    for (std::size_t k = 0; k < 4; ++k) plane[k] = planes.data() + k * n;
  } else if (componentMode == kThreeComponents) {
    plane[0] = planes.data() + 3 * n;
    for (std::size_t k = 1; k < 4; ++k) plane[k] = planes.data() + (k - 1) * n;
  } else {
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 4; ++k) dest[4 * i + k] = plane[k][i];
  }
  return true;
}

}  // namespace movielib::imaging
