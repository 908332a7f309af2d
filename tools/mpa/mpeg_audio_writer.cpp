#include "mpeg_audio_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "audio/mpeg/mpeg_crc.h"
#include "audio/mpeg/mpeg_tables.h"
#include "platform/byte_fields.h"

namespace mpa {

namespace {

using vorlak::audio::mpeg::kBitrateKbps;
using vorlak::audio::mpeg::kSampleRates;
using vorlak::audio::mpeg::kScaleFactors;
using vorlak::audio::mpeg::kSynthesisWindow;

constexpr int kSubbands = 32;
constexpr int kSlots = 12;
constexpr int kFrameSamples = kSubbands * kSlots;
// The most bits one sample gets; the four-bit allocation field stores it as 14.
constexpr int kMaxBits = 15;

// Packs bits most significant first. A zero byte is appended whenever a new byte starts, so bytes_
// always holds just the bytes that the bit count reaches.
class BitWriter {
 public:
  // Only the low count bits of value are written: Put(0xFFF, 12) into an empty writer leaves 0xFF,
  // 0xF0.
  void Put(std::uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (position_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (position_ % 8));
      ++position_;
    }
  }
  std::size_t Position() const { return position_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The analysis filterbank of one channel: 32 new samples in, one slot of
// 32 subband samples out, scaled so that the decoder's synthesis gives the
// input back.
class Analysis {
 public:
  // Row k, column i holds cos((2k+1)(i-16)π/64); Run applies it to its 64 folded sums.
  Analysis() {
    for (int k = 0; k < kSubbands; ++k)
      for (int i = 0; i < 64; ++i)
        matrix_[k][i] = std::cos((2 * k + 1) * (i - 16) * std::numbers::pi / 64.0);
  }

  void Run(const float* input, float* subbands) {
    // Moves the 512-sample history 32 places toward the end, dropping the oldest 32, to make room
    // at the front.
    std::copy_backward(history_.begin(), history_.end() - kSubbands, history_.end());
    for (int i = 0; i < kSubbands; ++i) history_[i] = input[kSubbands - 1 - i];  // newest first
    double folded[64] = {};
    // Windows the whole history and folds it to 64 sums: folded[j] adds the products at j, j+64,
    // j+128 and so on.
    for (int n = 0; n < 512; ++n) folded[n % 64] += kSynthesisWindow[n] * history_[n];
    for (int k = 0; k < kSubbands; ++k) {
      double sum = 0;
      for (int i = 0; i < 64; ++i) sum += matrix_[k][i] * folded[i];
      subbands[k] = static_cast<float>(sum * kGain);
    }
  }

 private:
  // The window carries the synthesis's 16-bit output scale (32768) and the
  // input is in [-1, 1]; 2^-20 takes out that scale and the factor of 32
  // between the synthesis and analysis filters.
  static constexpr double kGain = 1.0 / 1048576.0;
  // Kept across calls, so each channel needs one Analysis for the whole stream and not one per
  // frame.
  std::array<float, 512> history_{};
  double matrix_[kSubbands][64];
};

// The three indices that go straight into the frame header.
struct Stream {
  int version;  // 0: MPEG-1, 1: the lower sample rates
  int sampleRateIndex;
  int bitrateIndex;
};

// MPEG-1 Layer I at the lowest bitrate carries two channels only at 32 kHz;
// a decoder must refuse any other such header, so none is written.
bool DecoderAccepts(const LayerOneOptions& options, const Stream& stream) {
  // bitrateIndex 1 is the lowest index FindStream tries.
  const bool lowestMpeg1Rate = stream.version == 0 && stream.bitrateIndex == 1;
  return !lowestMpeg1Rate || options.channels == 1 || stream.sampleRateIndex == 2;
}

// Searches version, then sample rate index for the rate, then bitrate indices 1 to 14 for the
// bitrate. The first bitrate match ends the search with DecoderAccepts' answer. The search fails
// for a channel count other than 1 or 2, and for a rate or bitrate that no version lists.
bool FindStream(const LayerOneOptions& options, Stream& stream) {
  if (options.channels != 1 && options.channels != 2) return false;
  for (stream.version = 0; stream.version < 2; ++stream.version)
    for (stream.sampleRateIndex = 0; stream.sampleRateIndex < 3; ++stream.sampleRateIndex)
      if (kSampleRates[stream.version][stream.sampleRateIndex] == options.sampleRate)
        for (stream.bitrateIndex = 1; stream.bitrateIndex < 15; ++stream.bitrateIndex)
          if (kBitrateKbps[stream.version][0][stream.bitrateIndex] == options.bitrateKbps)
            return DecoderAccepts(options, stream);
  return false;
}

// The smallest scale factor (largest index) still at least peak.
int ScaleFactorIndex(float peak) {
  // Moves up while the next entry still covers peak and stops at 62; a peak above kScaleFactors[1]
  // keeps index 0.
  int index = 0;
  while (index < 62 && kScaleFactors[index + 1] >= peak) ++index;
  return index;
}

// Gives bits to subbands one step at a time, each to the subband whose
// level stands highest over its quantisation noise, until the frame is
// full. bits[ch][sb] ends 0 or 2..15.
void Allocate(const int scale[2][kSubbands], const float peak[2][kSubbands], int channels, int budget,
              int bits[2][kSubbands]) {
  // Works in greedy rounds. Each round scans every channel and subband and skips the silent ones,
  // the full ones and those whose next step costs more than the budget left. A first step costs 30
  // bits (a 6-bit scale factor plus 12 two-bit samples); every later step costs 12 bits, one more
  // bit in each slot. bits must start at zero.
  for (;;) {
    int bestCh = -1, bestSb = -1;
    double bestMargin = 0;
    for (int ch = 0; ch < channels; ++ch)
      for (int sb = 0; sb < kSubbands; ++sb) {
        if (peak[ch][sb] <= 0 || bits[ch][sb] >= kMaxBits) continue;
        const int cost = bits[ch][sb] == 0 ? 6 + kSlots * 2 : kSlots;
        if (cost > budget) continue;
        // The margin in dB is the scale factor in 16-bit units, less about 6 dB for each bit
        // already given. Because the test below is strict, ties go to the lower channel and
        // subband.
        const double margin = 20.0 * std::log10(kScaleFactors[scale[ch][sb]] * 32768.0) - 6.02 * bits[ch][sb];
        if (bestCh < 0 || margin > bestMargin) {
          bestCh = ch;
          bestSb = sb;
          bestMargin = margin;
        }
      }
    // Stops once no subband can take another step.
    if (bestCh < 0) return;
    int& b = bits[bestCh][bestSb];
    budget -= b == 0 ? 6 + kSlots * 2 : kSlots;
    // A first step goes straight to 2 bits; 1 bit is never given.
    b = b == 0 ? 2 : b + 1;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeLayerOne(std::span<const std::int16_t> pcm, const LayerOneOptions& options) {
  Stream stream{};
  if (!FindStream(options, stream)) return {};
  const int channels = options.channels;
  // Samples after the last whole frame of channels are ignored.
  const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
  const std::uint32_t bitrate = options.bitrateKbps * 1000;
  const std::uint32_t rate = options.sampleRate;

  std::vector<std::uint8_t> out;
  Analysis analysis[2];
  std::uint32_t padRest = 0;
  // Each pass makes one frame from 384 sample frames. The last pass reads silence past the input,
  // and empty input gives an empty result.
  for (std::size_t start = 0; start < frames; start += kFrameSamples) {
    float subbands[2][kSlots][kSubbands];
    for (int ch = 0; ch < channels; ++ch)
      for (int slot = 0; slot < kSlots; ++slot) {
        float input[kSubbands];
        for (int i = 0; i < kSubbands; ++i) {
          const std::size_t frame = start + static_cast<std::size_t>(slot * kSubbands + i);
          // Scales the samples into [-1, 1), the range that Analysis's gain assumes.
          input[i] = frame < frames ? pcm[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] / 32768.0f : 0.0f;
        }
        analysis[ch].Run(input, subbands[ch][slot]);
      }

    // Frame length in four-byte slots, padded now and then to keep the
    // average bitrate.
    padRest += (12 * bitrate) % rate;
    const bool padding = padRest >= rate;
    if (padding) padRest -= rate;
    // This gives 416 or 420 bytes in the 44100 Hz example and always 384 bytes at 48000 Hz.
    const int frameBytes = (static_cast<int>(12 * bitrate / rate) + (padding ? 1 : 0)) * 4;

    int scale[2][kSubbands] = {};
    float peak[2][kSubbands] = {};
    for (int ch = 0; ch < channels; ++ch)
      for (int sb = 0; sb < kSubbands; ++sb) {
        for (int slot = 0; slot < kSlots; ++slot) peak[ch][sb] = std::max(peak[ch][sb], std::fabs(subbands[ch][slot][sb]));
        scale[ch][sb] = ScaleFactorIndex(peak[ch][sb]);
      }
    int bits[2][kSubbands] = {};
    // The bits left for scale factors and samples after the 32-bit header, the optional 16-bit CRC
    // and four allocation bits per subband and channel. An unpadded stereo frame at 44100 Hz and
    // 384 kbps without CRC gives 3328 - 32 - 256 = 3040.
    const int budget = frameBytes * 8 - 32 - (options.crc ? 16 : 0) - 4 * kSubbands * channels;
    Allocate(scale, peak, channels, budget, bits);

    BitWriter writer;
    // The sync word, then the ID bit: 1 for MPEG-1 and 0 for the lower sample rates.
    writer.Put(0xFFF, 12);
    writer.Put(stream.version == 0 ? 1 : 0, 1);
    writer.Put(3, 2);  // Layer I
    // A protection bit of 0 means a CRC follows the header.
    writer.Put(options.crc ? 0 : 1, 1);
    writer.Put(static_cast<std::uint32_t>(stream.bitrateIndex), 4);
    writer.Put(static_cast<std::uint32_t>(stream.sampleRateIndex), 2);
    writer.Put(padding ? 1 : 0, 1);
    writer.Put(0, 1);
    writer.Put(channels == 1 ? 3 : 0, 2);  // single channel or stereo
    writer.Put(0, 2 + 1 + 1 + 2);
    if (options.crc) writer.Put(0, 16);  // filled in below
    for (int sb = 0; sb < kSubbands; ++sb)
      for (int ch = 0; ch < channels; ++ch) writer.Put(bits[ch][sb] == 0 ? 0 : static_cast<std::uint32_t>(bits[ch][sb] - 1), 4);
    // The number of bits the CRC covers: from kProtectedDataBit through the last allocation field.
    const std::size_t protectedBits = writer.Position() - vorlak::audio::mpeg::kProtectedDataBit;
    for (int sb = 0; sb < kSubbands; ++sb)
      for (int ch = 0; ch < channels; ++ch)
        if (bits[ch][sb] != 0) writer.Put(static_cast<std::uint32_t>(scale[ch][sb]), 6);
    for (int slot = 0; slot < kSlots; ++slot)
      for (int sb = 0; sb < kSubbands; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
          const int nb = bits[ch][sb];
          if (nb == 0) continue;
          const int steps = (1 << nb) - 1;
          const double x = subbands[ch][slot][sb] / kScaleFactors[scale[ch][sb]];
          // Maps x from [-1, 1] onto codes 0..steps-1. With 2 bits (steps 3), x=0 gives code 1,
          // x=1 gives lround(2.5)=3 and x=-1 gives lround(-0.5)=-1; the clamp turns these into 2
          // and 0.
          const long code = std::lround((x * steps + (steps - 1)) / 2.0);
          writer.Put(static_cast<std::uint32_t>(std::clamp(code, 0L, static_cast<long>(steps - 1))), nb);
        }
    std::vector<std::uint8_t>& bytes = writer.Bytes();
    // Zero-fills the frame to the length its header and padding bit imply.
    bytes.resize(static_cast<std::size_t>(frameBytes), 0);
    if (options.crc) {
      // FrameCrc reads a copy that has eight zero bytes after the frame end. The result is stored
      // big-endian in bytes 4 and 5, just after the header, where the placeholder went.
      std::vector<std::uint8_t> padded(bytes);
      padded.resize(bytes.size() + 8, 0);
      const std::uint16_t crc = vorlak::audio::mpeg::FrameCrc(padded.data(), protectedBits);
      platform::StoreBigEndianU16(bytes.data() + 4, crc);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace mpa
