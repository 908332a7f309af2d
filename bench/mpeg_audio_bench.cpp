// MPEG audio decoding, a whole stream per iteration into 16-bit stereo:
// our frame decoder against libmpg123 on the same bytes. Layer II is a
// 2-second 44.1 kHz stereo stream at 192 kbit/s from twolame; Layer I a
// 2-second 44.1 kHz stereo stream at 384 kbit/s from our writer.
#include <mpg123.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/mpeg/mpeg_frame_decoder.h"
#include "mpeg_audio_writer.h"
#include "ratio_reporter.h"

namespace {

using namespace vorlak::audio::mpeg;

// Read once and cached. If the fixture cannot be opened the vector is empty, and both Layer II
// benchmarks skip with an error.
const std::vector<std::uint8_t>& LayerTwoStream() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(std::string(MPEG_AUDIO_FIXTURE_DIR) + "/l2_44k_stereo_192.mp2", std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// Two seconds of interleaved stereo, 88,200 frames: a 440 Hz left channel at amplitude 9000 and a
// 1250 Hz right channel at 7000. It is encoded once and cached.
const std::vector<std::uint8_t>& LayerOneStream() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < 2 * 44100; ++i) {
      const double t = i / 44100.0;
      pcm.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 440 * t)));
      pcm.push_back(static_cast<std::int16_t>(7000 * std::sin(2 * std::numbers::pi * 1250 * t)));
    }
    return mpa::EncodeLayerOne(pcm, {44100, 2, 384, false});
  }();
  return bytes;
}

void DecodeOurs(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
  if (stream.empty()) {
    state.SkipWithError("no stream");
    return;
  }
  std::size_t position = 0;
  // The read callback clamps each request to the bytes left after position. Once the stream is
  // used up it hands back a count of 0.
  std::unique_ptr<FrameDecoder> decoder =
      FrameDecoder::Make(FrameDecoderConfig{}, [&](std::uint8_t* buffer, std::uint32_t* count) {
        *count = static_cast<std::uint32_t>(std::min<std::size_t>(*count, stream.size() - position));
        std::memcpy(buffer, stream.data() + position, *count);
        position += *count;
        return 0;
      });
  std::vector<std::int16_t> out(kMaxFrameSamples * 2);
  std::int64_t samples = 0;
  for (auto _ : state) {
    // Rewinding position and resetting the decoder makes every iteration decode the whole stream
    // from its first frame.
    position = 0;
    decoder->Reset();
    std::uint32_t frames = 0;
    // Decodes frame by frame until a call reports zero frames.
    do {
      decoder->DecodeFrame(out.data(), &frames);
      samples += frames;
    } while (frames != 0);
    benchmark::DoNotOptimize(out.data());
  }
  // samples sums decoded frames over all iterations, so the items rate is frames per second.
  state.SetItemsProcessed(samples);
}

void DecodeMpg123(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
  if (stream.empty()) {
    state.SkipWithError("no stream");
    return;
  }
  // The same handle serves every iteration and is deleted after the loop.
  mpg123_init();
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  mpg123_param(handle, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  // Room for several frames of 16-bit stereo per read.
  std::vector<unsigned char> out(kMaxFrameSamples * 4 * 4);
  std::int64_t samples = 0;
  for (auto _ : state) {
    // The whole stream is fed at once into a freshly opened feed, then read out until mpg123 stops
    // returning MPG123_OK.
    mpg123_open_feed(handle);
    mpg123_feed(handle, stream.data(), stream.size());
    for (;;) {
      std::size_t done = 0;
      const int answer = mpg123_read(handle, out.data(), out.size(), &done);
      // Forced stereo at 16 bits makes each frame 4 bytes, so done / 4 counts frames, the same
      // unit DecodeOurs counts.
      samples += static_cast<std::int64_t>(done / 4);
      // A format announcement carries on reading. Any other answer besides MPG123_OK ends the
      // stream.
      if (answer == MPG123_NEW_FORMAT) continue;
      if (answer != MPG123_OK) break;
    }
    mpg123_close(handle);
    benchmark::DoNotOptimize(out.data());
  }
  mpg123_delete(handle);
  state.SetItemsProcessed(samples);
}

void BM_MpegLayerTwoDecode(benchmark::State& state) { DecodeOurs(state, LayerTwoStream()); }
void BM_Mpg123LayerTwoDecode(benchmark::State& state) { DecodeMpg123(state, LayerTwoStream()); }
void BM_MpegLayerOneDecode(benchmark::State& state) { DecodeOurs(state, LayerOneStream()); }
void BM_Mpg123LayerOneDecode(benchmark::State& state) { DecodeMpg123(state, LayerOneStream()); }

BENCHMARK(BM_MpegLayerTwoDecode);
BENCHMARK(BM_Mpg123LayerTwoDecode);
BENCHMARK(BM_MpegLayerOneDecode);
BENCHMARK(BM_Mpg123LayerOneDecode);

}  // namespace

// Each of our decoders is compared with libmpg123 on the same stream.
int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_MpegLayerTwoDecode", "BM_Mpg123LayerTwoDecode"},
                                       {"BM_MpegLayerOneDecode", "BM_Mpg123LayerOneDecode"}});
}
