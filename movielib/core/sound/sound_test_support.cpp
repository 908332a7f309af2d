/*
 * Supports the sound media's tests. MemorySoundSource serves a written movie file's bytes from
 * memory and counts read-ahead hints. AsPlayed and StoredSamples turn stored sound into the frames
 * the null device should record. SoundWorld swaps the platform's clock and audio for test hooks,
 * builds movies whose sound media load from those bytes, and drives rate changes and the passing
 * of time. In Run, time passes before the device catches up and before the media's tasks feed it.
 */
#include "sound/sound_test_support.h"

#include <cstring>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_data.h"
#include "core/sound/ima4_reference_decoder.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "sound/sound_media_loading.h"
#include "sound/sound_output_settings.h"
#include "time/movie_clock.h"
#include "win/winmm.h"
#include "platform/byte_fields.h"

namespace cincore::test_support {

namespace mf = movielib::core::moviefile;
namespace ref = movielib::core::sound::reference;

bool MemorySoundSource::Read(std::uint32_t offset, void* destination, std::uint32_t count) {
  // The sum is taken in 64 bits so an offset near the top of the 32-bit range cannot wrap past the
  // check; a read reaching past the end copies nothing.
  if (std::uint64_t{offset} + count > file_->size()) return false;
  std::memcpy(destination, file_->data() + offset, count);
  return true;
}

// The counter is shared, so a test that keeps a copy of the pointer can still read the count after
// the source has been moved into a medium.
void MemorySoundSource::ScheduleReadAhead(std::uint32_t, std::uint32_t, std::int32_t) { ++*hints; }

// There are no real reads to cancel, so this always answers 0.
std::int32_t MemorySoundSource::CancelReadAheads() { return 0; }

// Every frame gets two samples: mono repeats sample i, and stereo takes i and i + 1. For mono {5,
// 7} the result is {5, 5, 7, 7}.
Frames AsPlayed(const std::vector<std::int16_t>& samples, std::uint16_t channels) {
  Frames frames;
  for (std::size_t i = 0; i < samples.size(); i += channels) {
    frames.push_back(samples[i]);
    frames.push_back(samples[i + (channels == 2 ? 1 : 0)]);
  }
  return frames;
}

std::vector<std::int16_t> StoredSamples(const std::vector<std::uint8_t>& stored, const std::string& format,
                                        std::uint16_t channels, std::uint16_t bits) {
  std::vector<std::int16_t> samples;
  if (format == "ima4") {
    // ima4 data comes in 34-byte packets, one per channel in turn; for stereo, 136 bytes give 136
    // / 68 = 2.
    const std::size_t pairs = stored.size() / (34u * channels);
    std::vector<std::vector<int>> decoded(channels);
    for (std::uint16_t c = 0; c < channels; ++c) {
      ref::ReferenceChannel channel;
      // Each channel starts at its own first packet, 34 x c bytes in, and steps 34 x channels
      // bytes to reach its next packet.
      decoded[c] = ref::ReferenceDecode(channel, stored.data() + 34 * c, pairs, 34u * channels);
    }
    // The channels are interleaved sample by sample, as many samples as channel 0 decoded.
    for (std::size_t i = 0; i < decoded[0].size(); ++i)
      for (std::uint16_t c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(decoded[c][i]));
    return samples;
  }
  if (bits == 8) {
    // The device plays 8-bit samples as unsigned, scaled by 256.
    for (std::uint8_t byte : stored) samples.push_back(static_cast<std::int16_t>((byte - 128) * 256));
    return samples;
  }
  // Only 'avi ' is little-endian; every other format, 'twos' included, is read big-endian, and an
  // odd trailing byte is dropped.
  const bool big = format != "avi ";
  for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
    const platform::ByteOrder order = big ? platform::ByteOrder::kBig : platform::ByteOrder::kLittle;
    samples.push_back(static_cast<std::int16_t>(platform::LoadWord<std::uint16_t>(stored.data() + i, order)));
  }
  return samples;
}

// The manual clock, the empty list of wave outputs and the null device's rate are all set before
// the sound output starts, so it starts against them.
void SoundWorld::SetUp() {
  CoreWorld::SetUp();
  platform::test_hooks::UseManualClock(50000);
  platform::test_hooks::UseWaveOutputs({});
  platform::test_hooks::SetNullAudioRate(kRate);
  platform::test_hooks::CaptureNullAudio(true);
  StartSoundOutput();
}

// The steps of SetUp are undone in reverse, and waiting for callbacks first means no callback
// still in flight sees the hooks change under it.
void SoundWorld::TearDown() {
  movies_.clear();  // every output closed
  platform::test_hooks::WaitForWaveCallbacks();
  platform::test_hooks::CaptureNullAudio(false);
  platform::test_hooks::SetNullAudioRate(44100);
  platform::test_hooks::UseDesktopWaveOutputs();
  platform::test_hooks::UseRealClock();
  // The sound output settings are reset so the next test starts from the defaults.
  SoundOutput() = {};
  CoreWorld::TearDown();
}

// One time unit is one sample. Play ends at the duration, and the wall-clock anchor is the manual
// clock's time now.
MovieRecord& SoundWorld::NewMovie(std::int32_t duration) {
  auto movie = std::make_unique<MovieRecord>();
  movie->timeScale = static_cast<std::int32_t>(kRate);
  movie->duration = movie->playEnd = duration;
  movie->active = true;
  movie->anchorMs = timeGetTime();
  movies_.push_back(std::move(movie));
  return *movies_.back();
}

SoundMedia& SoundWorld::AddSound(MovieRecord& movie, const moview::Movie& written) {
  return AddSoundFile(movie, moview::WriteMovieAtomFile(written));
}

SoundMedia& SoundWorld::AddSoundFile(MovieRecord& movie, const moview::Bytes& written) {
  // The source shares ownership of the bytes, so they outlive this function for as long as the
  // medium reads them.
  auto file = std::make_shared<std::vector<std::uint8_t>>(written);
  mf::MemoryMovieData data(*file);
  mf::MovieAtomContents contents;
  // EXPECT_EQ only records a failure, so loading still goes on; contents.sounds.at(0) throws
  // std::out_of_range when the file has no sound track.
  EXPECT_EQ(mf::ReadMovieAtoms(data, 0, {}, &contents), 0);
  std::unique_ptr<SoundMedia> medium;
  EXPECT_EQ(LoadSoundMedia(contents.sounds.at(0).trackAtoms, &movie, std::make_unique<MemorySoundSource>(file),
                           movie.timeScale, 256, &medium),
            0);
  // The medium plays the whole movie, from time 0 to its duration.
  medium->SetPlayRange(0, movie.duration);
  movie.sound.push_back(std::move(medium));
  // The chain holds its media through a base pointer, so the entry just added is cast back to the
  // type it was made as.
  return static_cast<SoundMedia&>(*movie.sound.back());
}

SoundMedia& SoundWorld::AddAviSound(MovieRecord& movie, const moview::AviMovie& written) {
  auto file = std::make_shared<std::vector<std::uint8_t>>(moview::WriteAviFile(written));
  mf::MemoryMovieData data(*file);
  mf::AviContents contents;
  EXPECT_EQ(mf::ReadAviFile(data, 0, &contents), 0);
  std::unique_ptr<SoundMedia> medium;
  // The duration the AVI loader reports is not used; the play range comes from the movie instead.
  std::int32_t duration = 0;
  EXPECT_EQ(LoadAviSoundMedia(contents, &movie, std::make_unique<MemorySoundSource>(file), movie.timeScale, 256,
                              &medium, &duration),
            0);
  medium->SetPlayRange(0, movie.duration);
  movie.sound.push_back(std::move(medium));
  return static_cast<SoundMedia&>(*movie.sound.back());
}

void SoundWorld::SetRate(MovieRecord& movie, std::int32_t rate, bool task) {
  // The movie's time is read before any rate changes, so the new anchor is where the old rate had
  // taken it.
  const std::int32_t now = GetMovieTimeNow(movie);
  for (auto& sound : movie.sound) sound->SetRate(rate);
  // A nonzero rate also moves the wall-clock anchor to now; a stop only keeps the movie time it
  // stopped at.
  if (rate != 0) {
    movie.anchorTime = now;
    movie.anchorMs = timeGetTime();
  } else {
    movie.anchorTime = now;
  }
  if (task)
    for (auto& sound : movie.sound) sound->Task();
  // The rate factors are set after the media have run their task at the new rate, and the
  // wall-clock anchor is read once more after that.
  SetRateFactors(movie, rate);
  movie.anchorMs = timeGetTime();
}

void SoundWorld::Run(std::uint32_t ms, bool task) {
  // The last step may be shorter: Run(100) advances 40, 40, then 20 ms.
  constexpr std::uint32_t kStep = 40;
  for (std::uint32_t done = 0; done < ms; done += kStep) {
    platform::test_hooks::AdvanceClock(std::min(kStep, ms - done));
    platform::test_hooks::CatchUpNullAudio();
    platform::test_hooks::WaitForWaveCallbacks();
    if (!task) continue;
    // Each movie's task feeds only its first enabled sound medium; the break skips the rest.
    for (auto& movie : movies_) {
      for (auto& sound : movie->sound) {
        if (sound->IsEnabled()) {
          sound->Task();
          break;
        }
      }
    }
  }
}

// Hands over the frames the null device has recorded.
Frames SoundWorld::TakeRecorded() { return platform::test_hooks::TakeNullAudio(); }

}  // namespace cincore::test_support
