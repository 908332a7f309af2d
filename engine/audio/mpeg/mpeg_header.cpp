#include "audio/mpeg/mpeg_header.h"

#include "audio/mpeg/mpeg_tables.h"

namespace vorlak::audio::mpeg {

namespace {

constexpr int kEmphasisReserved = 2;
// A bitrate per channel whose allocation table free-format frames share.
constexpr unsigned kFreeFormatTableKbps = 192;

// The subbands whose samples both channels share from a joint-stereo
// frame's mode extension on.
int JointBoundOf(int modeExtension) { return 4 * (modeExtension + 1); }

// Picks the Layer II allocation table; false when MPEG-1 does not allow the
// frame's bitrate with its mode.
bool ChooseLayerTwoTable(FrameHeader& header) {
  if (!header.mpeg1) {
    header.table = &LayerTwoLowRateTable();
  } else if (header.FreeFormat()) {
    // Free format goes with the high bitrates' tables: 27 subbands at
    // 48 kHz, 30 at the other two rates.
    header.table = LayerTwoTableFor(header.sampleRateIndex, kFreeFormatTableKbps);
  } else {
    const unsigned kbps = header.bitrate / 1000;
    header.table = LayerTwoTableFor(header.sampleRateIndex, kbps / static_cast<unsigned>(header.channels));
    if (header.table == nullptr) return false;
  }
  header.subbandLimit = header.table->subbands;
  return true;
}

}  // namespace

std::optional<FrameHeader> ParseFrameHeader(const std::uint8_t* bytes) {
  if (!HasSyncWord(bytes)) return std::nullopt;
  FrameHeader header;
  header.mpeg1 = (bytes[1] & 0x08) != 0;
  const int layerCode = (bytes[1] >> 1) & 3;
  if (layerCode != 3 && layerCode != 2) return std::nullopt;  // Layer III and the reserved code
  header.layer = 4 - layerCode;
  header.hasCrc = (bytes[1] & 1) == 0;
  header.bitrateIndex = bytes[2] >> 4;
  header.sampleRateIndex = (bytes[2] >> 2) & 3;
  header.padding = (bytes[2] & 2) != 0;
  header.mode = static_cast<ChannelMode>(bytes[3] >> 6);
  header.modeExtension = (bytes[3] >> 4) & 3;
  header.emphasis = bytes[3] & 3;
  if (header.bitrateIndex == 15 || header.sampleRateIndex == 3 || header.emphasis == kEmphasisReserved)
    return std::nullopt;

  const int version = header.mpeg1 ? 0 : 1;
  header.bitrate = kBitrateKbps[version][header.layer - 1][header.bitrateIndex] * 1000u;
  header.sampleRate = kSampleRates[version][header.sampleRateIndex];
  header.channels = header.mode == ChannelMode::kSingleChannel ? 1 : 2;
  header.samplesPerFrame = header.layer == 1 ? 384 : 1152;

  if (header.layer == 1) {
    if (header.mpeg1 && header.bitrateIndex == 1 && header.mode != ChannelMode::kSingleChannel &&
        header.sampleRateIndex != 2)
      return std::nullopt;
    header.subbandLimit = kSubbands;
  } else if (!ChooseLayerTwoTable(header)) {
    return std::nullopt;
  }

  header.jointBound = header.subbandLimit;
  if (header.mode == ChannelMode::kJointStereo) {
    header.jointBound = JointBoundOf(header.modeExtension);
    if (header.jointBound > header.subbandLimit) return std::nullopt;
  }

  if (!header.FreeFormat()) {
    const int pad = header.padding ? 1 : 0;
    header.frameBytes = header.layer == 1
                            ? (static_cast<int>(12 * header.bitrate / header.sampleRate) + pad) * 4
                            : static_cast<int>(144 * header.bitrate / header.sampleRate) + pad;
  }
  return header;
}

bool SameStream(const FrameHeader& header, const std::uint8_t* bytes) {
  const std::optional<FrameHeader> next = ParseFrameHeader(bytes);
  return next && next->mpeg1 == header.mpeg1 && next->layer == header.layer && next->hasCrc == header.hasCrc &&
         next->bitrateIndex == header.bitrateIndex && next->sampleRateIndex == header.sampleRateIndex &&
         next->channels == header.channels;
}

}  // namespace vorlak::audio::mpeg
