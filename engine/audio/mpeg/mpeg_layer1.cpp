#include <cstring>

#include "audio/mpeg/mpeg_bit_reader.h"
#include "audio/mpeg/mpeg_crc.h"
#include "audio/mpeg/mpeg_layers.h"
#include "audio/mpeg/mpeg_tables.h"

namespace vorlak::audio::mpeg {

namespace {

constexpr int kLayerOneSlots = 12;
constexpr unsigned kForbiddenAllocation = 15;

}  // namespace

void ClearSubbands(const FrameHeader& header, SubbandFrame& out) {
  // Only the header's channels are cleared, so a mono frame leaves the second channel's samples as
  // they were.
  out.slots = header.layer == 1 ? kLayerOneSlots : kMaxSlotsPerFrame;
  for (int ch = 0; ch < header.channels; ++ch)
    std::memset(out.samples[ch], 0, sizeof(float) * kSubbands * static_cast<std::size_t>(out.slots));
}

bool DecodeLayerOne(const FrameHeader& header, const std::uint8_t* padded, SubbandFrame& out) {
  ClearSubbands(header, out);
  const int channels = header.channels;
  const int bound = header.jointBound;
  BitReader reader(padded, header.hasCrc ? kProtectedDataBit : 32);

  // Bits per sample (0: subband silent) by channel and subband; above the
  // bound both channels share one allocation and one set of samples.
  std::uint8_t bits[2][kSubbands] = {};
  for (int sb = 0; sb < kSubbands; ++sb) {
    const int coded = sb < bound ? channels : 1;
    for (int ch = 0; ch < coded; ++ch) {
      // Any other code a means a+1 bits per sample, e.g. 3 gives 4 bits and 15 steps.
      const unsigned allocation = reader.Read(4);
      // The all-ones code is not an allocation; the subband stays silent.
      bits[ch][sb] = allocation == 0 || allocation == kForbiddenAllocation ? 0 : static_cast<std::uint8_t>(allocation + 1);
    }
    if (coded == 1 && channels == 2) bits[1][sb] = bits[0][sb];
  }
  // The checked span covers only the allocation bits read since kProtectedDataBit, so this must
  // run before the scale factors are read.
  if (header.hasCrc && !FrameCrcMatches(padded, reader.Position() - kProtectedDataBit)) return false;

  // Each sample is (2c - (steps - 1)) / steps of its scale factor.
  float factor[2][kSubbands] = {};
  for (int sb = 0; sb < kSubbands; ++sb)
    for (int ch = 0; ch < channels; ++ch)
      if (bits[ch][sb] != 0)
        factor[ch][sb] = kScaleFactors[reader.Read(6)] / static_cast<float>((1u << bits[ch][sb]) - 1);

  for (int slot = 0; slot < kLayerOneSlots; ++slot) {
    for (int sb = 0; sb < kSubbands; ++sb) {
      const int n = bits[0][sb];
      if (sb < bound) {
        for (int ch = 0; ch < channels; ++ch) {
          const int width = bits[ch][sb];
          if (width == 0) continue;
          // For width 2 (3 steps), code 0 gives -2 and code 2 gives 2, times a factor already
          // divided by 3.
          const int centred = 2 * static_cast<int>(reader.Read(width)) - ((1 << width) - 2);
          out.samples[ch][slot][sb] = static_cast<float>(centred) * factor[ch][sb];
        }
      } else if (n != 0) {
        const int centred = 2 * static_cast<int>(reader.Read(n)) - ((1 << n) - 2);
        for (int ch = 0; ch < channels; ++ch) out.samples[ch][slot][sb] = static_cast<float>(centred) * factor[ch][sb];
      }
    }
  }
  return true;
}

}  // namespace vorlak::audio::mpeg
