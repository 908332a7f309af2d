// Movie sound's kernels in bytes per second: IMA4 decoding of ten seconds of
// 22,050 Hz sound, piece by piece as a sound medium decodes it, against the
// engine's own ADPCM decoder over the same sound (goal: at least its rate);
// each sample conversion on one piece (7936 bytes) against memcpy of those
// bytes (goal: a 16-bit copy at least half memcpy's rate); and the fill and
// write of one 35 ms movie task of a playing medium against writing the same
// 35 ms of sound to waveOut directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/memory_sound.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/sound/ima4_decoder.h"
#include "core/sound/rate_conversion.h"
#include "core/sound/sample_conversion.h"
#include "ima4_encoder.h"
#include "movie/movie_record.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "ratio_reporter.h"
#include "sample_movies.h"
#include "sound/sound_media.h"
#include "sound/sound_media_loading.h"
#include "sound/sound_output_settings.h"
#include "sound_writer.h"
#include "time/movie_clock.h"
#include "win/winmm.h"

namespace {

namespace snd = movielib::core::sound;

constexpr std::uint32_t kFrames = 22050 * 10;
constexpr std::size_t kPieceBytes = 7936;

std::vector<std::int16_t> Tone(int channels) {
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < kFrames * static_cast<std::uint32_t>(channels); ++i)
    samples.push_back(static_cast<std::int16_t>(12000 * std::sin(i * 0.031) + 3000 * std::sin(i * 0.77)));
  return samples;
}

// Each iteration decodes all packets from a fresh ImaState, piece by piece, so every pass starts
// from the same state and carries it from piece to piece as one stream. Bytes processed are the
// 16-bit output bytes.
void BM_Ima4Decode(benchmark::State& state) {
  const auto channels = static_cast<std::uint16_t>(state.range(0));
  const moview::Bytes packets = moview::EncodeIma4(Tone(channels), channels);
  // Each channel takes 34 packet bytes per group and yields 128 output bytes (64 16-bit samples),
  // so a stereo group is 68 bytes in and 256 bytes out.
  const std::size_t pairBytes = 34u * channels;
  // Integer division drops any trailing bytes that do not fill a whole group.
  const std::size_t pairs = packets.size() / pairBytes;
  // A medium decodes a piece of at most 7936 decoded bytes at a time.
  const std::size_t perPiece = kPieceBytes / (128u * channels);
  // Each group's output lands at offset p * 128 * channels, so out holds the whole decoded sound
  // in order.
  std::vector<std::uint8_t> out(pairs * 128 * channels);
  for (auto _ : state) {
    snd::ImaState ima;
    // perPiece groups fill exactly 7936 bytes. In mono that is 7936 / 128 = 62 groups, and in
    // stereo 7936 / 256 = 31.
    for (std::size_t p = 0; p < pairs; p += perPiece) {
      // Full pieces until the last, which takes whatever groups remain.
      const std::size_t n = std::min(perPiece, pairs - p);
      snd::DecodeIma4(ima, channels, packets.data() + p * pairBytes, n, out.data() + p * 128 * channels, true);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Counts out.size() per iteration, the same measure BM_EngineAdpcmDecode reports, so
  // RunWithRatios can compare their rates.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Ima4Decode)->Arg(1)->Arg(2);

// Encodes the same tone as an ADPCM wave resource, opens it as a memory sound with the adpcmXDec
// factory, and times one Decode of all kFrames frames per iteration.
void BM_EngineAdpcmDecode(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> resource =
      *sndw::WriteWave(sndw::AdpcmSound(22050, static_cast<std::uint8_t>(channels), Tone(channels), 4096));
  vorlak::audio::decode::MemorySound sound;
  // A nonzero return is a failure. Skipping keeps an errored run out of the ratio against
  // BM_Ima4Decode/N.
  if (vorlak::audio::decode::OpenMemorySound(resource, &adpcmXDec::Create, sound) != 0) {
    state.SkipWithError("the sound did not open");
    return;
  }
  // 16-bit output for kFrames frames: 220,500 * 2 = 441,000 bytes in mono, 882,000 in stereo.
  std::vector<std::uint8_t> out(std::size_t{kFrames} * 2 * static_cast<std::size_t>(channels));
  for (auto _ : state) {
    // A failed decode marks the run as errored but the loop still finishes its iterations.
    if (sound.decoder->Decode(out.data(), kFrames, 0, nullptr) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_EngineAdpcmDecode)->Arg(1)->Arg(2);

// ---- Conversions of one piece, in place ---------------------------------------

enum Kernel : int {
  // The enum values are the range arguments of BM_ConvertPiece. DenseRange and the loop in main
  // need them to run contiguously from kSwap16 to kExpand.
  kSwap16 = 0,       // 16-bit big-endian to native, the copy a 'twos' medium makes
  kSixteenToEight,   // 16-bit to 8-bit
  kStereoToMono16,   // 16-bit stereo mixed down
  kSigned8,          // signed 8-bit made unsigned
  kVolume16,         // software volume on 16-bit samples
  kReverse16Stereo,  // backward play
  kDecimate,         // rate 2
  kExpand,           // rate 0.5, interpolated
};

// Each iteration runs the chosen kernel on the same piece in place, so each pass works on the
// previous pass's output. Every kernel is credited with kPieceBytes, the bytes memcpy moves in its
// baseline.
void BM_ConvertPiece(benchmark::State& state) {
  std::vector<std::uint8_t> piece(kPieceBytes);
  // i * 37 truncated to a byte gives a varied pattern; for example i = 7 gives 259, stored as 3.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 37);
  // Output room for the expand kernel: the piece's 1984 four-byte frames at twice kRatioOne, sized
  // by ExpandedFrameCapacity, times 4 bytes per frame.
  std::vector<std::uint8_t> expanded(snd::ExpandedFrameCapacity(kPieceBytes / 4, 2 * snd::kRatioOne) * 4);
  const snd::VolumeTable volume = snd::BuildVolumeTable16(200);
  // One converter is shared by the decimate and expand cases, and its state carries from one
  // iteration to the next.
  snd::RateConverter converter{0};
  const auto kernel = static_cast<Kernel>(state.range(0));
  for (auto _ : state) {
    switch (kernel) {
      case kSwap16:
        snd::ConvertSoundSamples(piece.data(), piece.size(), nullptr, snd::kBigEndianSource, 3, 3);
        break;
      case kSixteenToEight:
        snd::ConvertSoundSamples(piece.data(), piece.size(), nullptr, snd::kBigEndianSource, 3, 2);
        break;
      case kStereoToMono16:
        snd::ConvertSoundSamples(piece.data(), piece.size(), nullptr, 0, 3, 1);
        break;
      case kSigned8:
        snd::ConvertSoundSamples(piece.data(), piece.size(), nullptr, snd::kSignedSource, 2, 2);
        break;
      case kVolume16:
        snd::ConvertSoundSamples(piece.data(), piece.size(), &volume, snd::kApplyVolume, 3, 3);
        break;
      case kReverse16Stereo:
        // Frames of 4 bytes, 16-bit stereo, so the 7936-byte piece is 1984 frames.
        snd::ReverseSoundFrames(piece.data(), piece.size(), 4);
        break;
      case kDecimate:
        snd::DecimateSoundFrames(piece.data(), piece.size() / 4, 4, snd::kRatioOne / 2, converter);
        break;
      case kExpand:
        // The source piece is read, and the result goes to expanded, limited to expanded.size() /
        // 4 frames.
        snd::ExpandSoundFrames(piece.data(), piece.size() / 4, expanded.data(), expanded.size() / 4, 3,
                               2 * snd::kRatioOne, converter);
        break;
    }
    // Both buffers are passed so that neither in-place writes nor expand's output are optimized
    // away.
    benchmark::DoNotOptimize(piece.data());
    benchmark::DoNotOptimize(expanded.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPieceBytes));
}
BENCHMARK(BM_ConvertPiece)->DenseRange(kSwap16, kExpand);

// The baseline for every conversion. ClobberMemory makes the copy count as visible, so the
// compiler cannot drop repeated copies.
void BM_MemcpyPiece(benchmark::State& state) {
  std::vector<std::uint8_t> from(kPieceBytes, 0x5A), to(kPieceBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPieceBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPieceBytes));
}
BENCHMARK(BM_MemcpyPiece);

// ---- One movie task of a playing sound -----------------------------------------

constexpr std::uint32_t kTaskMs = 35;
// With kTaskMs, one task is 22050 * 35 / 1000 = 771 frames after integer division, which is 3084
// bytes of 16-bit stereo.
constexpr std::uint32_t kRate = 22050;

// For its lifetime it swaps in a manual clock, no wave outputs and null audio at kRate. The
// destructor waits for pending wave callbacks before restoring desktop outputs, 44,100 Hz and the
// real clock.
class NullDevice {
 public:
  NullDevice() {
    platform::test_hooks::UseManualClock(1000);
    platform::test_hooks::UseWaveOutputs({});
    platform::test_hooks::SetNullAudioRate(kRate);
  }
  ~NullDevice() {
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::UseDesktopWaveOutputs();
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::UseRealClock();
  }
  // Time passes: the device plays what is due, untimed.
  static void Pass(benchmark::State& state) {
    // Advancing the clock and letting the null device catch up happen while paused, so only the
    // task or write that follows is timed.
    state.PauseTiming();
    platform::test_hooks::AdvanceClock(kTaskMs);
    platform::test_hooks::CatchUpNullAudio();
    platform::test_hooks::WaitForWaveCallbacks();
    state.ResumeTiming();
  }
};

// Builds a two-minute 16-bit stereo sound-only movie in memory, loads its sound medium, and times
// one Task per 35 ms step of the manual clock.
void BM_SoundMediaTask(benchmark::State& state) {
  NullDevice device;
  // Output starts after NullDevice has installed its hooks.
  cincore::StartSoundOutput();
  moview::SampleChoices choices;
  choices.video = false;
  // 120 frames at one per second give 120 s of sound. With timeScale at kRate, the duration is
  // 22050 * 120 = 2,646,000 units.
  choices.frames = 120;
  choices.framesPerSecond = 1;
  choices.soundRate = kRate;
  choices.channels = 2;
  choices.bits = 16;
  moview::Movie written = moview::SampleMovie(choices);
  written.timeScale = kRate;
  // Shared ownership lets the Bytes source keep the file's bytes alive for as long as the medium
  // holds it.
  auto file = std::make_shared<std::vector<std::uint8_t>>(moview::WriteMovieAtomFile(written));
  movielib::core::moviefile::MemoryMovieData data(*file);
  movielib::core::moviefile::MovieAtomContents contents;
  movielib::core::moviefile::ReadMovieAtoms(data, 0, {}, &contents);

  class Bytes final : public cincore::SoundSource {
   public:
    explicit Bytes(std::shared_ptr<std::vector<std::uint8_t>> file) : file_(std::move(file)) {}
    // The sum is taken in 64 bits so offset + count cannot wrap. For example, offset 0xFFFFFFF0
    // with count 0x20 is refused instead of passing as 0x10.
    bool Read(std::uint32_t offset, void* to, std::uint32_t count) override {
      if (std::uint64_t{offset} + count > file_->size()) return false;
      std::memcpy(to, file_->data() + offset, count);
      return true;
    }
    // Read-ahead is a no-op because every read is served from memory at once.
    void ScheduleReadAhead(std::uint32_t, std::uint32_t, std::int32_t) override {}
    std::int32_t CancelReadAheads() override { return 0; }
    std::int32_t ReadAheadMs() override { return 1000; }

   private:
    std::shared_ptr<std::vector<std::uint8_t>> file_;
  };

  cincore::MovieRecord movie;
  movie.timeScale = static_cast<std::int32_t>(kRate);
  movie.duration = movie.playEnd = static_cast<std::int32_t>(kRate * choices.frames);
  movie.active = true;
  std::unique_ptr<cincore::SoundMedia> sound;
  // The medium takes ownership of its Bytes source. A nonzero result skips the run.
  if (cincore::LoadSoundMedia(contents.sounds.at(0).trackAtoms, &movie, std::make_unique<Bytes>(file), movie.timeScale,
                              256, &sound) != 0) {
    state.SkipWithError("the sound did not load");
    return;
  }
  sound->SetPlayRange(0, movie.duration);
  sound->SetActive(true);
  movie.anchorMs = timeGetTime();
  // The medium and the movie's rate factors are both set to 0x10000.
  sound->SetRate(0x10000);
  cincore::SetRateFactors(movie, 0x10000);
  std::uint64_t played = 0;
  for (auto _ : state) {
    NullDevice::Pass(state);
    sound->Task();
    // played counts bytes, 3084 per task, the same figure reported as bytes processed.
    played += kRate * kTaskMs / 1000 * 4;
    // The limit is 22050 * 4 * 100 = 8,820,000 bytes, 100 s of the 120 s movie.
    if (played > std::uint64_t{kRate} * 4 * 100) {
      // Near the end: back to the start, untimed.
      state.PauseTiming();
      movie.anchorTime = 0;
      movie.anchorMs = timeGetTime();
      sound->GoToTime(1);
      sound->GoToTime(0);
      played = 0;
      state.ResumeTiming();
    }
  }
  // 3084 bytes per iteration, matching BM_BareWaveOutTask's bytes, so the two rates compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (kRate * kTaskMs / 1000 * 4)));
  // The medium is destroyed before `device` goes out of scope, while the test outputs are still in
  // place.
  sound.reset();
}
BENCHMARK(BM_SoundMediaTask)->Iterations(2000);

// Each task writes one buffer of 35 ms of 16-bit stereo sound, prepared,
// and takes back the ones played.
void BM_BareWaveOutTask(benchmark::State& state) {
  NullDevice device;
  // PCM, 2 channels, 22,050 Hz, 88,200 bytes a second, 4-byte blocks, 16 bits.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
  HWAVEOUT out = nullptr;
  // CALLBACK_NULL sends no notifications, so a finished buffer is found only through its header
  // flags.
  if (waveOutOpen(&out, 0, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    state.SkipWithError("no output");
    return;
  }
  const std::size_t bytes = kRate * kTaskMs / 1000 * 4;
  // 64 buffers are reused in turn, so a header comes back only after 64 tasks, 2240 ms of clock
  // later.
  std::vector<std::vector<std::uint8_t>> buffers(64, std::vector<std::uint8_t>(bytes, 0));
  std::vector<WAVEHDR> headers(64);
  std::size_t next = 0;
  for (auto _ : state) {
    NullDevice::Pass(state);
    WAVEHDR& header = headers[next];
    if ((header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(out, &header, sizeof header);
    // Clearing the header drops the flags and fields of its previous write before it is prepared
    // again.
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(buffers[next].data());
    header.dwBufferLength = static_cast<DWORD>(bytes);
    waveOutPrepareHeader(out, &header, sizeof header);
    waveOutWrite(out, &header, sizeof header);
    next = (next + 1) % headers.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Reset returns every queued buffer so that all prepared headers can be unprepared before the
  // close.
  waveOutReset(out);
  for (WAVEHDR& header : headers)
    if ((header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(out, &header, sizeof header);
  waveOutClose(out);
}
BENCHMARK(BM_BareWaveOutTask)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
  // Each pair is a measured benchmark and its baseline, named exactly as registered, including the
  // "/iterations:2000" suffix that Iterations adds.
  std::vector<velmor::bench::Comparison> comparisons{
      {"BM_Ima4Decode/1", "BM_EngineAdpcmDecode/1"},
      {"BM_Ima4Decode/2", "BM_EngineAdpcmDecode/2"},
      {"BM_SoundMediaTask/iterations:2000", "BM_BareWaveOutTask/iterations:2000"},
  };
  // One comparison per conversion kernel, 0 through 7, each against the same memcpy of a piece.
  for (int k = kSwap16; k <= kExpand; ++k)
    comparisons.push_back({"BM_ConvertPiece/" + std::to_string(k), "BM_MemcpyPiece"});
  return velmor::bench::RunWithRatios(argc, argv, comparisons);
}
