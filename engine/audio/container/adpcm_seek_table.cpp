/*
 * Parses an ADPCM seek-table chunk: a u16 record count and a u16 channels-per-record of 1 or 2,
 * then for each record a u32 position and, per channel, an i16 predictor and an i16 step index
 * clamped to 0..kAdpcmMaxStepIndex. Both outputs are written only when the whole payload parses.
 */
#include "audio/container/adpcm_seek_table.h"

#include <algorithm>

#include "common/big_endian.h"

namespace vorlak::audio::container {

AudioErr ParseAdpcmSeekTable(std::span<const std::uint8_t> payload, std::uint16_t& channels,
                             std::vector<AdpcmSeekRecord>& records) {
  BigEndianReader reader(payload);
  const std::uint16_t count = reader.U16();
  const std::uint16_t perRecord = reader.U16();
  if (reader.Failed() || (perRecord != 1 && perRecord != 2)) return kSoundErrNotContainer;
  const std::size_t recordSize = 4 + std::size_t{4} * perRecord;
  // The records must fill the rest of the payload exactly. For example, count 2 with stereo
  // records gives 12-byte records, so exactly 24 bytes must follow the 4-byte header.
  if (reader.Remaining() != recordSize * count) return kSoundErrNotContainer;

  std::vector<AdpcmSeekRecord> parsed(count);
  for (AdpcmSeekRecord& record : parsed) {
    record.position = reader.U32();
    for (std::uint16_t c = 0; c < perRecord; ++c) {
      record.channels[c].predictor = reader.I16();
      record.channels[c].stepIndex = std::clamp<std::int16_t>(reader.I16(), 0, kAdpcmMaxStepIndex);
    }
  }
  if (reader.Failed()) return kSoundErrNotContainer;
  channels = perRecord;
  records = std::move(parsed);
  return 0;
}

}  // namespace vorlak::audio::container
