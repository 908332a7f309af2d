// The MPEG decoder component on the build-time test movies. Decoding and
// drawing every picture of a 352 x 240 stream into a window, as
// MPEGSYST.CVC does it (demultiplexing, libmpeg2, the colour conversion and
// the stretch into the window), against libmpeg2 decoding the same
// elementary stream alone (goal: our overhead under 25%, a ratio below
// 1.25). And two seconds of a 608 x 392 stream played on a clock that
// steps 10 ms a task: the pictures presented per second of the stream
// (held to its 25 a second) and how many it could decode per second of
// real time, against libmpeg2 alone on that stream. And the whole path of
// the 352 x 240 stream, pictures and sound: every picture decoded and drawn
// and every sound frame decoded as the player queues it, against libmpeg2
// and libmpg123 decoding the same elementary streams alone (goal: a ratio
// of at most 1.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}
#include <mpg123.h>

#include "platform/testing/clock.h"
#include "ratio_reporter.h"
#include "stream_player.h"
#include "win/user.h"

namespace {

using mpeg_component::StreamPlayer;

struct TestStream {
  const char* name;
  std::uint16_t width, height;
  std::uint32_t pictures;
};
constexpr TestStream kSif{"sif", 352, 240, 100};
constexpr TestStream kWide{"wide", 608, 392, 50};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<std::uint8_t>* gBytes = nullptr;

std::int32_t ReadFromMemory(const CinMpegStreamRecord*, void* buffer, std::int32_t offset, std::int32_t count) {
  if (gBytes == nullptr || offset < 0 || count < 0 || static_cast<std::size_t>(offset) + count > gBytes->size())
    return -1;
  std::memcpy(buffer, gBytes->data() + offset, static_cast<std::size_t>(count));
  return count;
}

// A window of the picture's size, shown (headless, on the null desktop).
class Window {
 public:
  Window(int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "MpegDecoderBench";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "MpegDecoderBench", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ~Window() {
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("MpegDecoderBench", nullptr);
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// A player of the stream's pictures (its sound is left out), active in the window.
struct Playing {
  std::vector<std::uint8_t> bytes;
  CinMpegStreamRecord record{};
  Window window;
  std::unique_ptr<StreamPlayer> player;

  explicit Playing(const TestStream& stream)
      : bytes(ReadFile(std::string(MPEG_TEST_MOVIE_DIR) + "/" + stream.name + ".mpg")),
        window(stream.width, stream.height) {
    gBytes = &bytes;
    record.tag = CIN_MPEG_STREAM_TAG;
    record.size = static_cast<std::uint32_t>(bytes.size());
    record.width = stream.width;
    record.height = stream.height;
    record.pictureRateCode = 3;  // 25 a second
    record.videoFound = 1;
    player = std::make_unique<StreamPlayer>(record, &ReadFromMemory);
    player->SetWindow(window.get(), nullptr);
    const CinRect rect{0, 0, stream.width, stream.height};
    player->SetRect(rect);
    player->SetActive(true);
  }
};

// The stream's video, as the encoder wrote it.
std::vector<std::uint8_t> ElementaryVideo(const TestStream& stream) {
  return ReadFile(std::string(MPEG_TEST_MOVIE_DIR) + "/" + stream.name + ".m1v");
}

// libmpeg2 decoding the elementary video stream alone; answers the pictures.
std::int64_t DecodePicturesWithLibmpeg2(const std::vector<std::uint8_t>& video) {
  std::int64_t pictures = 0;
  mpeg2dec_t* decoder = mpeg2_init();
  const mpeg2_info_t* info = mpeg2_info(decoder);
  auto* bytes = const_cast<std::uint8_t*>(video.data());
  mpeg2_buffer(decoder, bytes, bytes + video.size());
  for (bool more = true; more;) {
    switch (mpeg2_parse(decoder)) {
      case STATE_BUFFER: more = false; break;
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END:
        if (info->display_fbuf != nullptr) ++pictures;
        break;
      default: break;
    }
  }
  benchmark::DoNotOptimize(info->display_fbuf);
  mpeg2_close(decoder);
  return pictures;
}

void DecodeWithLibmpeg2(benchmark::State& state, const TestStream& stream) {
  const std::vector<std::uint8_t> video = ElementaryVideo(stream);
  if (video.empty()) return state.SkipWithError("no stream");
  std::int64_t pictures = 0;
  for (auto _ : state) pictures += DecodePicturesWithLibmpeg2(video);
  state.SetItemsProcessed(pictures);
}

void BM_ComponentDecodeAndDraw352x240(benchmark::State& state) {
  Playing playing(kSif);
  if (playing.bytes.empty() || playing.window.get() == nullptr) return state.SkipWithError("no stream or window");
  std::int64_t pictures = 0;
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < kSif.pictures; ++n) {
      playing.player->GoToTime(std::uint64_t{n} * 3600 + 1800);  // the middle of picture n
      playing.player->Task();
      pictures += playing.player->DrawnPicture() == n ? 1 : 0;
    }
  }
  state.SetItemsProcessed(pictures);
}

void BM_Libmpeg2Decode352x240(benchmark::State& state) { DecodeWithLibmpeg2(state, kSif); }

// The stream's sound as the player takes it: the demultiplexer's audio
// payloads through the component's decoder, in the player's buffers, at
// full volume; answers the frames.
std::int64_t TakeAllSound(mpeg_component::SoundTrack& sound) {
  constexpr std::size_t kFramesPerBuffer = 4096;
  sound.Seek(0);
  int volume = 256;
  benchmark::DoNotOptimize(volume);
  std::int64_t frames = 0;
  for (;;) {
    std::vector<std::int16_t> samples = sound.Take(kFramesPerBuffer);
    if (samples.empty()) break;
    for (std::int16_t& sample : samples) sample = static_cast<std::int16_t>(sample * volume / 256);
    benchmark::DoNotOptimize(samples.data());
    frames += static_cast<std::int64_t>(samples.size() / 2);
  }
  return frames;
}

void BM_ComponentPicturesAndSound352x240(benchmark::State& state) {
  Playing playing(kSif);
  if (playing.bytes.empty() || playing.window.get() == nullptr) return state.SkipWithError("no stream or window");
  mpeg_component::StreamFacts facts;
  facts.size = static_cast<std::uint32_t>(playing.bytes.size());
  facts.audio = true;
  facts.audioRate = 44100;
  const mpeg_component::StreamReader reader = [&](std::uint32_t offset, void* buffer, std::uint32_t count) {
    return ReadFromMemory(nullptr, buffer, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(count)) ==
           static_cast<std::int32_t>(count);
  };
  mpeg_component::SoundTrack sound(reader, facts);
  std::int64_t pictures = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < kSif.pictures; ++n) {
      playing.player->GoToTime(std::uint64_t{n} * 3600 + 1800);
      playing.player->Task();
      pictures += playing.player->DrawnPicture() == n ? 1 : 0;
    }
    frames += TakeAllSound(sound);
  }
  if (pictures != static_cast<std::int64_t>(state.iterations()) * kSif.pictures || frames == 0) {
    state.SkipWithError("a picture was not drawn or no sound decoded");
  }
  state.SetItemsProcessed(pictures);
}

// libmpg123 decoding the elementary sound stream alone, fed at once.
std::int64_t DecodeWithLibmpg123(const std::vector<std::uint8_t>& sound) {
  static const int initialised = mpg123_init();
  (void)initialised;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr) return 0;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(handle);
  mpg123_feed(handle, sound.data(), sound.size());
  std::int64_t frames = 0;
  unsigned char out[16384];
  for (;;) {
    size_t done = 0;
    const int result = mpg123_read(handle, out, sizeof out, &done);
    benchmark::DoNotOptimize(out);
    frames += static_cast<std::int64_t>(done / 4);
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(handle);
  return frames;
}

void BM_Libmpeg2AndLibmpg123Decode352x240(benchmark::State& state) {
  const std::vector<std::uint8_t> video = ElementaryVideo(kSif);
  const std::vector<std::uint8_t> sound = ReadFile(std::string(MPEG_TEST_MOVIE_DIR) + "/" + kSif.name + ".mp2");
  if (video.empty() || sound.empty()) return state.SkipWithError("no stream");
  std::int64_t pictures = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    pictures += DecodePicturesWithLibmpeg2(video);
    frames += DecodeWithLibmpg123(sound);
  }
  if (frames == 0) state.SkipWithError("no sound decoded");
  state.SetItemsProcessed(pictures);
}

void BM_ComponentPresents608x392(benchmark::State& state) {
  platform::test_hooks::UseManualClock(1000);
  Playing playing(kWide);
  if (playing.bytes.empty() || playing.window.get() == nullptr) {
    platform::test_hooks::UseRealClock();
    return state.SkipWithError("no stream or window");
  }
  std::int64_t presented = 0;
  double busySeconds = 0;
  for (auto _ : state) {
    platform::test_hooks::SetClock(1000);
    playing.player->GoToTime(0);
    playing.player->SetRate(0x10000);
    const auto started = std::chrono::steady_clock::now();
    std::int64_t last = -1;
    for (std::uint32_t ms = 0; ms < kWide.pictures * 40; ms += 10) {
      platform::test_hooks::SetClock(1000 + ms);
      playing.player->Task();
      if (playing.player->DrawnPicture() != last) {
        last = playing.player->DrawnPicture();
        ++presented;
      }
    }
    busySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    playing.player->SetRate(0);
  }
  const double streamSeconds = static_cast<double>(state.iterations()) * kWide.pictures / 25.0;
  state.counters["presented_per_second"] = static_cast<double>(presented) / streamSeconds;
  state.counters["decodable_per_second"] = busySeconds > 0 ? static_cast<double>(presented) / busySeconds : 0;
  state.SetItemsProcessed(presented);
  platform::test_hooks::UseRealClock();
}

void BM_Libmpeg2Decode608x392(benchmark::State& state) { DecodeWithLibmpeg2(state, kWide); }

BENCHMARK(BM_ComponentDecodeAndDraw352x240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmpeg2Decode352x240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentPicturesAndSound352x240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmpeg2AndLibmpg123Decode352x240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentPresents608x392)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libmpeg2Decode608x392)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_ComponentDecodeAndDraw352x240", "BM_Libmpeg2Decode352x240"},
                                       {"BM_ComponentPicturesAndSound352x240", "BM_Libmpeg2AndLibmpg123Decode352x240"},
                                       {"BM_ComponentPresents608x392", "BM_Libmpeg2Decode608x392"}});
}
