/*
 * Converts sound buffers in place to the format an output plays. ConvertSoundSamples returns early
 * for any widening pair. Otherwise it picks one of three kernel families (8-bit input, 16 to 16
 * bits, 16 to 8 bits), and Dispatch picks one of four instances fixed by two flags, so the
 * per-sample loops do not test the format. Every kernel writes each result at or behind the bytes
 * it reads, which lets the output shrink within the same buffer. Byte swapping and sign flipping
 * run a vector at a time, using AVX2 when the processor reports it, and finish the tail sample by
 * sample.
 */
#include "core/sound/sample_conversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/byte_fields.h"

namespace movielib::core::sound {
namespace {

// ---- Whole vectors of samples ----------------------------------------------
// The two conversions a stored sound most often needs alone, byte order and
// sign, go sixteen bytes at a time (thirty-two where the processor has
// AVX2), then sample by sample for the rest.

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(16)));

#if defined(__x86_64__)
// Only functions marked with this are built for AVX2, and callers reach them only after
// HasWideVectors reports the feature.
#define VELMOR_SOUND_WIDE __attribute__((target("avx2")))
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }

VELMOR_SOUND_WIDE inline Bytes32 SwapPairs(Bytes32 v) {
  // Exchanges the two bytes of each adjacent pair, which reverses the byte order of every 16-bit
  // sample.
  return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 17, 16, 19, 18, 21, 20, 23,
                                 22, 25, 24, 27, 26, 29, 28, 31, 30);
}

VELMOR_SOUND_WIDE std::size_t SwapWide(std::uint8_t* data, std::size_t bytes) {
  std::size_t at = 0;
  // Takes 64 bytes per round and returns where it stopped. For 150 bytes it covers 128, the
  // 16-byte loop takes the next 16 and the pair loop the last 6.
  for (; at + 2 * sizeof(Bytes32) <= bytes; at += 2 * sizeof(Bytes32)) {
    Bytes32 first, second;
    // memcpy loads and stores let the buffer sit at any alignment.
    std::memcpy(&first, data + at, sizeof first);
    std::memcpy(&second, data + at + sizeof first, sizeof second);
    first = SwapPairs(first);
    second = SwapPairs(second);
    std::memcpy(data + at, &first, sizeof first);
    std::memcpy(data + at + sizeof first, &second, sizeof second);
  }
  return at;
}

VELMOR_SOUND_WIDE std::size_t FlipSignsWide(std::uint8_t* data, std::size_t bytes) {
  std::size_t at = 0;
  for (; at + sizeof(Bytes32) <= bytes; at += sizeof(Bytes32)) {
    Bytes32 v;
    std::memcpy(&v, data + at, sizeof v);
    // XOR with 0x80 toggles each byte's top bit, turning signed 8-bit samples into offset unsigned
    // ones: 0x00 becomes 0x80 and 0xFF (-1) becomes 0x7F.
    v ^= 0x80;
    std::memcpy(data + at, &v, sizeof v);
  }
  return at;
}
#else
// Without AVX2 the wide steps report zero bytes done, so the narrower loops cover the whole
// buffer.
bool HasWideVectors() { return false; }
std::size_t SwapWide(std::uint8_t*, std::size_t) { return 0; }
std::size_t FlipSignsWide(std::uint8_t*, std::size_t) { return 0; }
#endif

// Big-endian 16-bit samples in place to the processor's order (which is
// little-endian on every machine the library runs on).
void SwapSixteenBitSamples(std::uint8_t* data, std::size_t bytes) {
  std::size_t at = HasWideVectors() ? SwapWide(data, bytes) : 0;
  for (; at + sizeof(Words16) <= bytes; at += sizeof(Words16)) {
    Words16 words;
    std::memcpy(&words, data + at, sizeof words);
    // Shifting each 16-bit lane both ways and joining the halves swaps its two bytes.
    words = (words << 8) | (words >> 8);
    std::memcpy(data + at, &words, sizeof words);
  }
  // A final odd byte has no partner and stays as stored.
  for (; at + 2 <= bytes; at += 2) std::swap(data[at], data[at + 1]);
}

void FlipSigns(std::uint8_t* data, std::size_t bytes) {
  std::size_t at = HasWideVectors() ? FlipSignsWide(data, bytes) : 0;
  for (; at + sizeof(Bytes16) <= bytes; at += sizeof(Bytes16)) {
    Bytes16 v;
    std::memcpy(&v, data + at, sizeof v);
    v ^= 0x80;
    std::memcpy(data + at, &v, sizeof v);
  }
  for (; at < bytes; ++at) data[at] ^= 0x80;
}

// ---- 8-bit sources ---------------------------------------------------------

template <bool kSigned, bool kVolume>
inline std::uint8_t Unsigned8(std::uint8_t byte, const std::uint8_t* table) {
  // The sign is flipped before the lookup, so the table is always indexed by the unsigned value:
  // signed 72 becomes 200 and reads entry 200.
  if constexpr (kSigned) byte ^= 0x80;
  if constexpr (kVolume) byte = table[byte];
  return byte;
}

template <bool kSigned, bool kVolume>
std::size_t Convert8(std::uint8_t* data, std::size_t count, bool toMono, const std::uint8_t* table) {
  // Signed input with no volume and no mixdown needs only a sign flip, and this is the one 8-bit
  // case handed to the vector routine.
  if constexpr (kSigned && !kVolume) {
    if (!toMono) {
      FlipSigns(data, count);
      return count;
    }
  }
  if (!toMono) {
    for (std::size_t i = 0; i < count; ++i) data[i] = Unsigned8<kSigned, kVolume>(data[i], table);
    return count;
  }
  const std::size_t frames = count / 2;
  for (std::size_t f = 0; f < frames; ++f) {
    const unsigned left = Unsigned8<kSigned, kVolume>(data[2 * f], table);
    const unsigned right = Unsigned8<kSigned, kVolume>(data[2 * f + 1], table);
    // Unsigned halving truncates: 200 and 100 give 150, and 0 and 255 give 127. Byte f is written
    // only after bytes 2f and 2f + 1 are read.
    data[f] = static_cast<std::uint8_t>((left + right) / 2);
  }
  // An odd trailing byte is a half frame and is converted alone, so 3 bytes give 2.
  if (count % 2 != 0) data[frames] = Unsigned8<kSigned, kVolume>(data[count - 1], table);
  return frames + count % 2;
}

// ---- 16-bit sources ----------------------------------------------------------

template <bool kBigEndian>
inline std::int32_t Load16(const std::uint8_t* at) {
  // Casting through int16_t sign-extends the word, so 0xFFFE loads as -2.
  if constexpr (kBigEndian) return static_cast<std::int16_t>(platform::LoadBigEndianU16(at));
  else return static_cast<std::int16_t>(platform::LoadLittleEndianU16(at));
}

inline void Store16(std::uint8_t* at, std::int32_t sample) {
  const auto value = static_cast<std::int16_t>(sample);
  std::memcpy(at, &value, sizeof value);
}

// 2 x table[|x| / 2] with the sign of x. Magnitude 32768 has no entry of its
// own and takes the last one.
inline std::int32_t Scaled16(std::int32_t sample, const std::uint16_t* table) {
  const std::int32_t magnitude = sample < 0 ? -sample : sample;
  // Results are always even, because the entry is doubled; at volume 256 the odd 20001 comes out
  // as 20000.
  const std::int32_t scaled =
      2 * table[std::min<std::int32_t>(magnitude >> 1, static_cast<std::int32_t>(kVolumeTable16Entries) - 1)];
  return sample < 0 ? -scaled : scaled;
}

template <bool kBigEndian, bool kVolume>
inline std::int32_t Sample16(const std::uint8_t* at, const std::uint16_t* table) {
  const std::int32_t sample = Load16<kBigEndian>(at);
  if constexpr (kVolume) return Scaled16(sample, table);
  return sample;
}

template <bool kBigEndian, bool kVolume>
std::size_t Convert16To16(std::uint8_t* data, std::size_t count, bool toMono, const std::uint16_t* table) {
  const std::size_t samples = count / 2;
  if (!toMono) {
    // Little-endian input without volume already matches the processor's order, so the bytes and
    // the count stay as they are.
    if constexpr (!kBigEndian && !kVolume) return count;
    if constexpr (kBigEndian && !kVolume) {
      // Only whole samples are swapped, so an odd last byte stays.
      SwapSixteenBitSamples(data, samples * 2);
      return count;
    }
    for (std::size_t i = 0; i < samples; ++i) Store16(data + 2 * i, Sample16<kBigEndian, kVolume>(data + 2 * i, table));
    return count;
  }
  const std::size_t frames = samples / 2;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::int32_t left = Sample16<kBigEndian, kVolume>(data + 4 * f, table);
    const std::int32_t right = Sample16<kBigEndian, kVolume>(data + 4 * f + 2, table);
    // Halving each side before the add keeps the sum in 16-bit range: -32768 with -32768 gives
    // -32768. The shift rounds down, so 1000 and -3 give 500 + (-2) = 498.
    Store16(data + 2 * f, (left >> 1) + (right >> 1));
  }
  // A lone trailing sample keeps its full value and moves from byte 4 × frames to byte 2 × frames.
  if (samples % 2 != 0) Store16(data + 2 * frames, Sample16<kBigEndian, kVolume>(data + 4 * frames, table));
  return 2 * (frames + samples % 2);
}

template <bool kBigEndian, bool kVolume>
inline std::uint8_t High8(const std::uint8_t* at, const std::uint8_t* table) {
  // Takes the high byte (first in big-endian storage, second in little-endian) and flips its top
  // bit to make it unsigned: 0x1234 becomes 0x92 and -2 becomes 0x7F.
  const std::uint8_t byte = static_cast<std::uint8_t>(at[kBigEndian ? 0 : 1] ^ 0x80);
  if constexpr (kVolume) return table[byte];
  return byte;
}

template <bool kBigEndian, bool kVolume>
std::size_t Convert16To8(std::uint8_t* data, std::size_t count, bool toMono, const std::uint8_t* table) {
  const std::size_t samples = count / 2;
  if (!toMono) {
    // Sample i is read from bytes 2i and 2i + 1 before byte i is written, so the writes never
    // overtake the reads.
    for (std::size_t i = 0; i < samples; ++i) data[i] = High8<kBigEndian, kVolume>(data + 2 * i, table);
    return samples;
  }
  const std::size_t frames = samples / 2;
  for (std::size_t f = 0; f < frames; ++f) {
    const unsigned left = High8<kBigEndian, kVolume>(data + 4 * f, table);
    const unsigned right = High8<kBigEndian, kVolume>(data + 4 * f + 2, table);
    // 0x1000 and 0x3000 become 0x90 and 0xB0, which mix to 0xA0.
    data[f] = static_cast<std::uint8_t>((left + right) / 2);
  }
  if (samples % 2 != 0) data[frames] = High8<kBigEndian, kVolume>(data + 4 * frames, table);
  return frames + samples % 2;
}

// Picks the instance of a kernel for two run-time flags.
template <template <bool, bool> class Kernel, typename... Args>
std::size_t Dispatch(bool first, bool second, Args... args) {
  // The arguments are passed by value to whichever of the four instances the two flags select.
  if (first) return second ? Kernel<true, true>::Run(args...) : Kernel<true, false>::Run(args...);
  return second ? Kernel<false, true>::Run(args...) : Kernel<false, false>::Run(args...);
}

// A function template cannot be a template template argument, so each kernel is wrapped in a class
// template with a static Run.
template <bool A, bool B>
struct Run8 {
  static std::size_t Run(std::uint8_t* d, std::size_t n, bool mono, const std::uint8_t* t) {
    return Convert8<A, B>(d, n, mono, t);
  }
};
template <bool A, bool B>
struct Run16To16 {
  static std::size_t Run(std::uint8_t* d, std::size_t n, bool mono, const std::uint16_t* t) {
    return Convert16To16<A, B>(d, n, mono, t);
  }
};
template <bool A, bool B>
struct Run16To8 {
  static std::size_t Run(std::uint8_t* d, std::size_t n, bool mono, const std::uint8_t* t) {
    return Convert16To8<A, B>(d, n, mono, t);
  }
};

}  // namespace

std::size_t ConvertSoundSamples(std::uint8_t* data, std::size_t byteCount, const VolumeTable* volume,
                                std::uint32_t flags, FormatCode src, FormatCode dst) {
  // Nothing is ever widened.
  if ((!Is16Bit(src) && Is16Bit(dst)) || (!IsStereo(src) && IsStereo(dst))) return byteCount;
  const bool toMono = IsStereo(src) && !IsStereo(dst);
  const bool wantsVolume = (flags & kApplyVolume) != 0 && volume != nullptr;
  // A table whose length does not fit the output's sample size is skipped without error, and the
  // samples are converted unscaled.
  const bool volume8 = wantsVolume && volume->table8.size() == 256;
  const bool volume16 = wantsVolume && volume->table16.size() == kVolumeTable16Entries;
  // Widening has been rejected above, so 8-bit input here always has 8-bit output.
  if (!Is16Bit(src)) {
    return Dispatch<Run8>((flags & kSignedSource) != 0, volume8, data, byteCount, toMono,
                          volume8 ? volume->table8.data() : nullptr);
  }
  // 16-bit input is always read as signed, and kSignedSource is not consulted for it.
  const bool bigEndian = (flags & kBigEndianSource) != 0;
  if (Is16Bit(dst)) {
    return Dispatch<Run16To16>(bigEndian, volume16, data, byteCount, toMono,
                               volume16 ? volume->table16.data() : nullptr);
  }
  // When cutting to 8 bits the volume applies to the output byte, so the 8-bit table is used.
  return Dispatch<Run16To8>(bigEndian, volume8, data, byteCount, toMono, volume8 ? volume->table8.data() : nullptr);
}

void FillSoundSilence(std::uint8_t* data, std::size_t byteCount, FormatCode code) {
  // 8-bit samples are unsigned, with silence at mid-scale 0x80, while 16-bit silence is zero.
  std::memset(data, Is16Bit(code) ? 0 : 0x80, byteCount);
}

namespace {

template <typename Frame>
void ReverseFrames(std::uint8_t* data, std::size_t frames) {
  // j starts at frames - 1, which would wrap for zero frames, and ReverseSoundFrames calls this
  // only with two or more.
  for (std::size_t i = 0, j = frames - 1; i < j; ++i, --j) {
    Frame a, b;
    std::memcpy(&a, data + i * sizeof(Frame), sizeof(Frame));
    std::memcpy(&b, data + j * sizeof(Frame), sizeof(Frame));
    std::memcpy(data + i * sizeof(Frame), &b, sizeof(Frame));
    std::memcpy(data + j * sizeof(Frame), &a, sizeof(Frame));
  }
}

}  // namespace

void ReverseSoundFrames(std::uint8_t* data, std::size_t byteCount, std::uint32_t frameBytes) {
  if (frameBytes != 1 && frameBytes != 2 && frameBytes != 4) return;
  // Bytes past the last whole frame stay in place: 6 bytes of 4-byte frames hold one frame, so
  // nothing moves.
  const std::size_t frames = byteCount / frameBytes;
  if (frames < 2) return;
  switch (frameBytes) {
    case 1:
      std::reverse(data, data + frames);
      break;
    case 2:
      ReverseFrames<std::uint16_t>(data, frames);
      break;
    default:
      ReverseFrames<std::uint32_t>(data, frames);
      break;
  }
}

}  // namespace movielib::core::sound
