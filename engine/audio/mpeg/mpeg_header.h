// The four-byte header in front of every MPEG audio frame, and the checks a
// header must pass before the decoder trusts it: Layers I and II of MPEG-1
// and of the lower MPEG-2 sample rates only.
#pragma once

#include <cstdint>
#include <optional>

namespace vorlak::audio::mpeg {

struct LayerTwoTable;

enum class ChannelMode : std::uint8_t { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kSingleChannel = 3 };

inline constexpr int kSubbands = 32;
inline constexpr int kMaxFrameBytes = 1729;  // Layer II, 384 kbit/s at 32 kHz, padded
inline constexpr int kMaxSlotsPerFrame = 36; // Layer II: 36 slots of 32 samples

struct FrameHeader {
  bool mpeg1 = true;              // false: MPEG-2 lower sample rates
  int layer = 0;                  // 1 or 2
  bool hasCrc = false;            // a CRC word follows the header
  int bitrateIndex = 0;           // 0: free format
  int sampleRateIndex = 0;
  bool padding = false;
  ChannelMode mode = ChannelMode::kStereo;
  int modeExtension = 0;
  int emphasis = 0;

  std::uint32_t bitrate = 0;      // bits per second; 0 in free format
  std::uint32_t sampleRate = 0;   // frames per second
  int channels = 0;
  int frameBytes = 0;             // header included; 0 in free format, where the stream tells it
  int samplesPerFrame = 0;        // 384 (Layer I) or 1152 (Layer II)
  int subbandLimit = 0;           // subbands carrying data: 32, or the Layer II table's count
  int jointBound = 0;             // subbands coded per channel; the rest share one set of samples
  const LayerTwoTable* table = nullptr;  // Layer II

  bool FreeFormat() const { return bitrateIndex == 0; }
  // Bytes the padding bit adds: one slot.
  int PaddingBytes() const { return padding ? (layer == 1 ? 4 : 1) : 0; }
};

// Whether the header at bytes (four bytes readable) could follow a frame of
// the given header in one stream: the same version, layer, protection,
// bitrate index, sample rate and channel count.
bool SameStream(const FrameHeader& header, const std::uint8_t* bytes);

// True when bytes start with the 12-bit sync word.
inline bool HasSyncWord(const std::uint8_t* bytes) { return bytes[0] == 0xFF && (bytes[1] & 0xF0) == 0xF0; }

// The header at bytes (four bytes readable), or nothing when it is not one
// this decoder plays: no sync word, Layer III or the reserved layer, a
// reserved bitrate or sample rate, a bitrate and mode pair that MPEG-1 does
// not allow, emphasis code 2, or a joint-stereo bound beyond the subbands
// the frame carries.
std::optional<FrameHeader> ParseFrameHeader(const std::uint8_t* bytes);

}  // namespace vorlak::audio::mpeg
