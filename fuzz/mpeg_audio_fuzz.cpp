// MPEG audio streams: the sync search, headers, side information and
// sample codes all come from the data. The first byte picks the output
// layout (bit 0: 16-bit, the rest a routing); the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/mpeg/mpeg_frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::audio::mpeg;
  if (size == 0) return 0;
  static const std::uint8_t kRoutings[] = {kRouteToMono, kRouteToStereo, 0x90, 0xB3, 0x73};
  FrameDecoderConfig config;
  config.sampleSize = data[0] & 1;
  config.routing = kRoutings[(data[0] >> 1) % sizeof(kRoutings)];
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;
  std::size_t position = 0;
  auto decoder = FrameDecoder::Make(config, [&](std::uint8_t* buffer, std::uint32_t* count) {
    const std::size_t take = std::min<std::size_t>(*count, length - position);
    std::memcpy(buffer, stream + position, take);
    position += take;
    *count = static_cast<std::uint32_t>(take);
    return 0;
  });
  if (!decoder) __builtin_trap();
  std::vector<std::uint8_t> out(std::size_t{kMaxFrameSamples} * 2 * 2);
  for (int call = 0; call < 4096 && !decoder->Ended(); ++call) {
    std::uint32_t frames = 0;
    const int answer = decoder->DecodeFrame(out.data(), &frames);
    if (frames != 0 && frames != 384 && frames != 1152) __builtin_trap();
    if (answer == kMpegErrRead) __builtin_trap();
    if (frames == 0 && answer == kMpegOk) __builtin_trap();
  }
  return 0;
}
