// Sound and music containers: every chunk size, cue count, name length and
// map count comes from the data and must be bounded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/container/adpcm_seek_table.h"
#include "audio/container/midi_container.h"
#include "audio/container/wave_container.h"
#include "common/tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::audio::container;
  const std::span<const std::uint8_t> bytes(data, size);

  MemorySoundSource source(bytes);
  WaveContainer wave;
  if (ReadWaveContainer(source, wave) == 0) {
    // The encoded samples lie inside the resource.
    if (std::uint64_t{wave.dataOffset} + wave.encodedLength > size) __builtin_trap();
    if (const SoundChunk* chunk = wave.chunks.Claim(vorlak::MakeTag("ADPC"), true)) {
      std::uint16_t channels = 0;
      std::vector<AdpcmSeekRecord> records;
      if (ParseAdpcmSeekTable(chunk->payload, channels, records) == 0)
        for (const AdpcmSeekRecord& record : records)
          for (const AdpcmChannelState& state : record.channels)
            if (state.stepIndex < 0 || state.stepIndex > kAdpcmMaxStepIndex) __builtin_trap();
    }
  }

  MidiContainer midi;
  if (ReadMidiContainer(bytes, midi) == 0) {
    for (const auto track : midi.tracks)
      if (track.data() < data || track.data() + track.size() > data + size) __builtin_trap();
    if (midi.trackCount == 0 || midi.format > 1 || (midi.division & 0x8000) != 0) __builtin_trap();
  }
  return 0;
}
