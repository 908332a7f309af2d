// The per-device settings of the waveOut driver: whatever the value says,
// a value that parses describes a ring that can be made and fed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "audio/drivers/wave_out_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::audio::drivers;
  // The settings hand over at most 63 characters.
  const std::string_view text(reinterpret_cast<const char*>(data), size < 63 ? size : 63);
  const std::optional<WaveOutFeeding> feeding = ParseWaveOutFeeding(text);
  if (!feeding) return 0;
  if (feeding->headers < 1 || feeding->framesPerHeader < 8) std::abort();
  if (std::uint64_t{feeding->headers} * feeding->framesPerHeader > kMostRingFrames) std::abort();
  if ((NarrowFormats(0xFFF, *feeding) & ~0xFFFu) != 0) std::abort();
  return 0;
}
