// The raw PCM and IMA ADPCM decoders over a whole sound in memory: frame
// counts, recorded states and the encoded length come from the data, and
// every request must end (with samples or an error) without reading past
// the encoded samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/memory_sound.h"
#include "audio/decode/pcm_decoder.h"

namespace {

// Sounds may claim any length; decoding a few thousand frames a request
// reaches every decoder path while keeping each input cheap.
constexpr std::uint32_t kMaxFramesPerCall = 1 << 11;

void Request(vorlak::audio::decode::MemorySound& sound, std::vector<std::uint8_t>& state, std::uint32_t start,
             std::uint32_t frames) {
  frames = std::min(frames, kMaxFramesPerCall);
  std::vector<std::uint8_t> out(std::size_t{frames} * sound.format.blockAlign);
  sound.decoder->Decode(out.data(), frames, start, state.empty() ? nullptr : state.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::audio::container;
  using namespace vorlak::audio::decode;
  const std::span<const std::uint8_t> bytes(data, size);
  MemorySoundSource source(bytes);
  WaveContainer peek;
  if (ReadWaveContainer(source, peek) != 0) return 0;
  const waveXDecFactory factory = peek.header.encoding == kEncodingPcm        ? &pcmXDec::Create
                                  : peek.header.encoding == kEncodingImaAdpcm ? &adpcmXDec::Create
                                                                              : nullptr;
  if (factory == nullptr) return 0;

  MemorySound sound;
  if (OpenMemorySound(bytes, factory, sound) != 0) return 0;
  std::vector<std::uint8_t> state(sound.stateSize);
  const std::uint32_t frames = sound.container.header.frames;
  Request(sound, state, 0, frames);
  Request(sound, state, frames / 2, frames - frames / 2);
  Request(sound, state, frames / 3, 64);
  Request(sound, state, frames / 3 + 64, 64);  // continues from the handed state
  Request(sound, state, 1, 3);
  return 0;
}
