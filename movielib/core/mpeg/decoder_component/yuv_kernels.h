// The row kernels that turn a 4:2:0 picture into pixels of a 16- or 32-bit
// format, in a plain form and, where the processor has the instructions,
// vector forms (AVX2, AVX-512) that compute the same pixels. The widest
// form the processor has is chosen once, by a feature check; tests run
// every form the processor has and compare.
//
// The colour is ITU-R BT.601 with video levels in 3.13 fixed point: each
// channel is (luma - 16) * 1.164383 plus its chroma terms, rounded down
// after adding a half, clamped to 0..255; the pixel takes that value's top
// bits in the channel's mask. Two luma rows share one chroma row, so the
// kernels take rows in pairs and work out the chroma terms once for both.
#pragma once

#include <cstdint>

namespace mpeg_component {

namespace bt601 {
constexpr int kShift = 13;
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLuma = 9539;          // 1.164383
constexpr int kRedFromCr = 13075;    // 1.596027
constexpr int kGreenFromCb = -3209;  // -0.391762
constexpr int kGreenFromCr = -6660;  // -0.812968
constexpr int kBlueFromCb = 16525;   // 2.017232
}  // namespace bt601

// Where a channel's 8-bit value goes in a pixel: `down` drops its low bits
// (8 drops all of them, for an empty mask), `up` shifts the rest into place.
struct ChannelPlace {
  int down = 8;
  int up = 0;
};

struct PixelPlaces {
  ChannelPlace red, green, blue;
};

// A channel's place from its mask: a mask of 8 bits or fewer takes the
// value's top bits, a wider one the whole value at its top.
ChannelPlace PlaceOfMask(std::uint32_t mask);

// One or two luma rows of `width` pixels and the chroma row they share
// ((width + 1) / 2 samples of each chroma plane).
struct YuvRows {
  const std::uint8_t* luma[2];
  const std::uint8_t* cb;
  const std::uint8_t* cr;
  std::uint32_t width;
  int count;  // 1 or 2
};

struct YuvKernels {
  const char* name;
  // The rows' pixels into out[0] (and out[1]), answering how many of each
  // row are done: the plain form does them all, the vector form whole
  // groups from the start (an even count, so the rest starts on a chroma
  // sample of its own).
  std::uint32_t (*rows16)(const YuvRows& rows, const PixelPlaces& places, std::uint16_t* const out[2]);
  std::uint32_t (*rows32)(const YuvRows& rows, const PixelPlaces& places, std::uint32_t* const out[2]);
};

const YuvKernels& PlainYuvKernels();
// Each null where the processor lacks what the form needs.
const YuvKernels* Avx2YuvKernels();
const YuvKernels* Avx512YuvKernels();
// The widest of them the processor has, or null.
const YuvKernels* VectorYuvKernels();

// The rows whole: a vector form (the widest by default; none when null),
// the narrower ones for what it leaves, then the plain one for the rest.
void ConvertYuvRows(const YuvRows& rows, const PixelPlaces& places, std::uint16_t* const out[2],
                    const YuvKernels* vector = VectorYuvKernels());
void ConvertYuvRows(const YuvRows& rows, const PixelPlaces& places, std::uint32_t* const out[2],
                    const YuvKernels* vector = VectorYuvKernels());

}  // namespace mpeg_component
