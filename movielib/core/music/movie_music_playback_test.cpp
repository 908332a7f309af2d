// Movies with a music track play through the library's API: opened from a
// file the writer made, started with SetMovieRate and given the movie's
// task every 35 ms, the track's notes reach the MIDI mapper from the event
// ring's task on the scheduler's timer, each at its place on the movie's
// clock. Through the layer's synthesizer on the null device the notes are
// heard at their pitch. With VELMOR_SOUND_RECORDING naming a folder, that
// recording is also written there as "music_track.wav".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datahandler/movie_playback_world.h"
#include "movie/movie_record.h"
#include "movie/playback_functions.h"
#include "movie/validation.h"
#include "music/music_media.h"
#include "movie_atom_writer.h"
#include "music/music_output.h"
#include "music_track.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/tone.h"
#include "platform/testing/wav_file.h"
#include "win/kernel.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace cincore::test_support {
namespace movie_music_playback_test {

constexpr std::uint32_t kStartMs = 300000;
constexpr std::uint32_t kRate = 22050;
constexpr std::uint32_t kTaskMs = 35;
constexpr std::uint32_t kFlute = 74;  // General MIDI number

struct Heard {
  std::uint32_t ms;
  DWORD word;
};
platform::RankedMutex gMutex{platform::LockRank::kTestRecords};
std::vector<Heard> gHeard;

const music::MusicMidiCalls kRecording{
    [](LPHMIDIOUT out, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
      *out = reinterpret_cast<HMIDIOUT>(std::uintptr_t{0x77});
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, DWORD word) -> MMRESULT {
      std::lock_guard lock(gMutex);
      gHeard.push_back({timeGetTime() - kStartMs, word});
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, LPDWORD volume) -> MMRESULT {
      *volume = 0xFFFFFFFF;
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](UINT_PTR, LPMIDIOUTCAPSA, UINT) -> MMRESULT { return MMSYSERR_BADDEVICEID; }};

// A2... : A4 for half a second, a rest to 1 s, C5 for half a second, then
// silence to 2 s; media time in 600ths of a second.
moview::Bytes TuneSample() {
  return moview::music::MusicSample({moview::music::Note(1, 69, 100, 300), moview::music::Rest(600),
                                     moview::music::Note(1, 72, 90, 300), moview::music::Rest(600)});
}

// A movie of one music track: one sample of the tune's words lasting
// mediaDuration, its part 1 a flute.
struct Tune {
  moview::Bytes sample = TuneSample();
  std::uint32_t mediaDuration = 1200;
  std::uint32_t mediaScale = 600;
  std::uint32_t movieScale = 600;
  // The track's length in movie time; unset: the edits', else the sample's.
  std::optional<std::uint32_t> trackDuration;
  std::optional<std::vector<moview::Edit>> edits;
  // A 'load' atom asks for the whole track to be read at once.
  bool preload = false;
};

// A tune of the words, its sample lasting mediaDuration.
Tune TuneOf(const std::vector<std::uint32_t>& words, std::uint32_t mediaDuration) {
  Tune tune;
  tune.sample = moview::music::MusicSample(words);
  tune.mediaDuration = mediaDuration;
  return tune;
}

moview::Bytes TuneMovie(const Tune& tune) {
  moview::Movie movie;
  movie.timeScale = tune.movieScale;
  moview::Track track;
  track.kind = "musi";
  track.timeScale = tune.mediaScale;
  track.trackDuration = tune.trackDuration;
  if (!tune.trackDuration && !tune.edits) {
    track.trackDuration =
        static_cast<std::uint32_t>(std::uint64_t{tune.mediaDuration} * tune.movieScale / tune.mediaScale);
  }
  track.edits = tune.edits;
  track.descriptions.push_back(moview::music::MusicDescription({{1, kFlute}}));
  moview::Sample sample;
  sample.duration = tune.mediaDuration;
  sample.data = tune.sample;
  track.samples.push_back(sample);
  if (tune.preload) track.load = moview::Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  movie.tracks.push_back(track);
  return moview::WriteMovieAtomFile(movie);
}

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

// A clock time after kStartMs in ms, as an exact fraction.
struct ExactMs {
  std::int64_t num;
  std::int64_t den;
};

struct ExpectedNote {
  ExactMs at;
  DWORD word;
};

DWORD NoteOn(std::uint32_t key) { return 0x90 | key << 8 | 100 << 16; }
DWORD NoteOff(std::uint32_t key) { return 0x80 | key << 8; }

// A note of `length` media units every `step` from media time 0, keys
// rising from 40; the last word is a note, with no rest after it.
std::vector<std::uint32_t> Scale(std::uint32_t notes, std::uint32_t step, std::uint32_t length) {
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < notes; ++i) {
    if (i > 0) words.push_back(moview::music::Rest(step));
    words.push_back(moview::music::Note(1, 40 + i, 100, length));
  }
  return words;
}

// Orders notes by their exact times (an on and an off at one time keep
// their order).
void SortByTime(std::vector<ExpectedNote>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const ExpectedNote& a, const ExpectedNote& b) {
    return static_cast<__int128>(a.at.num) * b.at.den < static_cast<__int128>(b.at.num) * a.at.den;
  });
}

// The movie time at which the music edit `first` plays stops going on: the
// end of the last edit from it on each of which goes on in the media where
// the one before it ends, without a gap.
std::int64_t EndOfRun(const std::vector<moview::Edit>& edits, std::size_t first, std::int64_t mediaScale,
                      std::int64_t movieScale) {
  std::int64_t end = 0;
  for (std::size_t i = 0; i <= first; ++i) end += edits[i].duration;
  for (std::size_t i = first; i + 1 < edits.size(); ++i) {
    // The media time at the edit's end: mediaTime + duration x mediaScale x rate / (movieScale x 2^16).
    const std::int64_t played = std::int64_t{edits[i].duration} * mediaScale * edits[i].rate;
    const std::int64_t per = movieScale * 0x10000;
    const moview::Edit& next = edits[i + 1];
    if (next.mediaTime < 0 || played % per != 0 || edits[i].mediaTime + played / per != next.mediaTime) break;
    end += next.duration;
  }
  return end;
}

// When the notes of Scale() play through the edits, worked out from the
// edits' own words: an edit plays media time from its media time on at its
// rate, for its duration in movie time; its notes sound for their length
// at that rate, but no longer than the music goes on (EndOfRun). Movie
// time becomes ms at the movie's scale and rate 1.
std::vector<ExpectedNote> ScaleThroughEdits(std::uint32_t notes, std::uint32_t step, std::uint32_t length,
                                            const std::vector<moview::Edit>& edits, std::int64_t mediaScale,
                                            std::int64_t movieScale) {
  std::vector<ExpectedNote> expected;
  std::int64_t start = 0;  // the edit's start in movie time
  for (std::size_t e = 0; e < edits.size(); ++e) {
    const moview::Edit& edit = edits[e];
    // Movie time = start + (media - mediaTime) x movieScale x 2^16 / (mediaScale x rate).
    const std::int64_t perMedia = movieScale * 0x10000;
    const std::int64_t den = mediaScale * edit.rate;
    const std::int64_t cut = EndOfRun(edits, e, mediaScale, movieScale) * den;
    for (std::uint32_t i = 0; i < notes && edit.mediaTime >= 0; ++i) {
      const std::int64_t media = std::int64_t{i} * step - edit.mediaTime;
      // Within the edit: 0 <= media x perMedia / den < duration.
      if (media < 0 || media * perMedia >= std::int64_t{edit.duration} * den) continue;
      const std::int64_t on = start * den + media * perMedia;
      const std::int64_t off = std::min(on + std::int64_t{length} * perMedia, cut);
      expected.push_back({{on * 1000, den * movieScale}, NoteOn(40 + i)});
      expected.push_back({{off * 1000, den * movieScale}, NoteOff(40 + i)});
    }
    start += edit.duration;
  }
  SortByTime(expected);
  return expected;
}

// What of `expected` sounds when play starts at movie time `from`: times
// move back by it, and a note sounding there starts there.
std::vector<ExpectedNote> HeardFrom(const std::vector<ExpectedNote>& expected, std::int64_t from,
                                    std::int64_t movieScale) {
  const auto moved = [&](const ExactMs& at) {
    return ExactMs{at.num * movieScale - from * 1000 * at.den, at.den * movieScale};
  };
  std::vector<ExpectedNote> heard;
  for (auto on = expected.begin(); on != expected.end(); ++on) {
    if ((on->word & 0xF0) != 0x90) continue;
    const DWORD offWord = (on->word & 0xFF00) | 0x80;
    const auto off = std::find_if(on, expected.end(), [&](const ExpectedNote& n) { return n.word == offWord; });
    const ExactMs start = moved(on->at);
    const ExactMs end = moved(off->at);
    if (end.num <= 0) continue;
    heard.push_back({start.num < 0 ? ExactMs{0, 1} : start, on->word});
    heard.push_back({end, offWord});
  }
  SortByTime(heard);
  return heard;
}

// The same times with the movie playing at `rate` (16.16) instead of 1.
std::vector<ExpectedNote> AtMovieRate(std::vector<ExpectedNote> notes, std::int64_t rate) {
  const std::int64_t common = std::gcd(std::int64_t{0x10000}, rate);
  for (ExpectedNote& note : notes) {
    note.at.num *= 0x10000 / common;
    note.at.den *= rate / common;
    const std::int64_t reduce = std::gcd(note.at.num, note.at.den);
    note.at.num /= reduce;
    note.at.den /= reduce;
  }
  return notes;
}

// The ms at which each expected note falls, for the clock to stop at.
std::vector<std::uint32_t> Times(const std::vector<ExpectedNote>& expected) {
  std::vector<std::uint32_t> times;
  for (const ExpectedNote& note : expected) times.push_back(static_cast<std::uint32_t>(note.at.num / note.at.den));
  return times;
}

class MovieMusicPlayback : public MoviePlaybackWorld {
 protected:
  MovieMusicPlayback() : MoviePlaybackWorld({kStartMs, kRate, 16, 16, false}) {}
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT}; }
  void SetUp() override {
    gHeard.clear();
    MoviePlaybackWorld::SetUp();
  }
  void TearDown() override {
    music::UseMusicMidiCalls(nullptr);
    MoviePlaybackWorld::TearDown();
  }

  void Open(bool preload = false) {
    Tune tune;
    tune.preload = preload;
    Open(TuneMovie(tune));
  }
  void Open(const moview::Bytes& file) { movie_ = OpenMovie(file, "tune.mov"); }

  // Plays from kStartMs, the clock moving a millisecond at a time with the
  // timers due firing, the movie's task every 35 ms; answers what the null
  // device played.
  std::vector<std::int16_t> Play(std::uint32_t ms) {
    return PlayStoppingAt(
        ms, [](std::uint32_t) { return true; }, [](std::uint32_t t) { return t % kTaskMs == 0; });
  }

  // The same, but the clock stops only within 2 ms of each watched time and
  // at the task's times, which come every 35 ms from 2.5 s before a watched
  // time and every 420 ms elsewhere: long tunes play quickly, what is sent
  // near a watched time is still heard to the millisecond, and every
  // generation pass still comes at least each half second.
  void PlayWatching(std::uint32_t ms, const std::vector<std::uint32_t>& watched) {
    platform::test_hooks::CaptureNullAudio(false);  // minutes of sound no one listens to
    std::vector<bool> stops(ms + 1, false);
    std::vector<bool> busy(ms + 1, false);
    for (const std::uint32_t at : watched) {
      for (std::uint32_t t = at < 2 ? 0 : at - 2; t <= at + 2 && t <= ms; ++t) stops[t] = true;
      for (std::uint32_t t = at < 2500 ? 0 : at - 2500; t <= at && t <= ms; ++t) busy[t] = true;
    }
    PlayStoppingAt(
        ms, [&](std::uint32_t t) { return stops[t]; },
        [&](std::uint32_t t) { return t % kTaskMs == 0 && (busy[t] || t % (12 * kTaskMs) == 0); });
    platform::test_hooks::CaptureNullAudio(true);
  }

  template <typename StopsAt, typename TaskAt>
  std::vector<std::int16_t> PlayStoppingAt(std::uint32_t ms, StopsAt stopsAt, TaskAt taskAt) {
    platform::test_hooks::SetClock(kStartMs);
    SetMovieRate(movie_, rate_);
    doneAt_.reset();
    for (std::uint32_t t = 0; t <= ms; ++t) {
      const bool task = taskAt(t);
      if (!task && !stopsAt(t)) continue;
      platform::test_hooks::SetClock(kStartMs + t);
      platform::test_hooks::WaitForDueTimers();
      platform::test_hooks::CatchUpNullAudio();
      if (!task) continue;
      RunMovieTask(movie_);
      if (stopWhenDone_ && IsMovieDone(movie_) != 0) {
        // As a player does: a movie that is done is stopped.
        SetMovieRate(movie_, 0);
        doneAt_ = t;
        break;
      }
    }
    return platform::test_hooks::TakeNullAudio();
  }

  // The notes the mapper was sent.
  static std::vector<std::pair<std::uint32_t, DWORD>> Notes() {
    std::lock_guard lock(gMutex);
    std::vector<std::pair<std::uint32_t, DWORD>> notes;
    for (const Heard& heard : gHeard) notes.emplace_back(heard.ms, heard.word);
    return notes;
  }

  // The note-ons and note-offs channel 0 was sent, each at its exact time
  // to within a millisecond, in that order.
  static void ExpectChannelZeroNotes(const std::vector<ExpectedNote>& expected) {
    std::vector<std::pair<std::uint32_t, DWORD>> heard;
    for (const auto& [ms, word] : Notes()) {
      if ((word & 0xEF) == 0x80) heard.emplace_back(ms, word);
    }
    std::ostringstream both;
    both << std::hex << "heard:";
    for (const auto& [ms, word] : heard) both << " " << std::dec << ms << ":" << std::hex << word;
    both << "\nexpected:";
    for (const ExpectedNote& note : expected)
      both << " " << std::dec << note.at.num / note.at.den << ":" << std::hex << note.word;
    ASSERT_EQ(heard.size(), expected.size()) << both.str();
    for (std::size_t i = 0; i < heard.size(); ++i) {
      const ExactMs& exact = expected[i].at;
      EXPECT_EQ(heard[i].second, expected[i].word) << i << "\n" << both.str();
      EXPECT_LE(std::abs(std::int64_t{heard[i].first} * exact.den - exact.num), exact.den)
          << "event " << i << " at " << heard[i].first << " ms, not " << static_cast<double>(exact.num) / exact.den;
    }
  }

  // On every channel, each note turned on is turned off after it.
  static void ExpectNoNoteLeftOn() {
    std::map<std::uint32_t, int> sounding;  // by channel and key
    for (const auto& [ms, word] : Notes()) {
      const std::uint32_t status = word & 0xF0;
      const std::uint32_t note = word & 0xFF0F;
      const bool on = status == 0x90 && (word >> 16) != 0;
      if (on) ++sounding[note];
      if (!on && (status == 0x80 || status == 0x90)) {
        EXPECT_GT(sounding[note], 0) << std::hex << "off before on: " << word << std::dec << " at " << ms;
        --sounding[note];
      }
    }
    for (const auto& [note, count] : sounding) EXPECT_EQ(count, 0) << std::hex << "left on: " << note;
  }

  CinMovie movie_ = 0;
  // The rate play starts at.
  std::int32_t rate_ = 0x10000;
  // Play stops the movie at the first task that finds it done, and notes when.
  bool stopWhenDone_ = false;
  std::optional<std::uint32_t> doneAt_;
};

TEST_F(MovieMusicPlayback, NotesReachTheMapperInStepWithTheMoviesClock) {
  music::UseMusicMidiCalls(&kRecording);
  Open();
  ASSERT_NE(movie_, 0u);
  Play(2200);
  std::lock_guard lock(gMutex);
  const std::vector<std::pair<std::uint32_t, DWORD>> expected{
      {0, 0x0049C0}, {0, 0x644590}, {500, 0x004580}, {1000, 0x5A4890}, {1500, 0x004880}};
  std::vector<std::pair<std::uint32_t, DWORD>> notes;
  for (const Heard& heard : gHeard) {
    if ((heard.word & 0xF0) != 0xB0) notes.emplace_back(heard.ms, heard.word);  // resets' controllers aside
  }
  ASSERT_EQ(notes.size(), expected.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].second, expected[i].second) << i;
    EXPECT_LE(notes[i].first - expected[i].first + 2, 4u) << "at " << notes[i].first << ", not " << expected[i].first;
  }
}

// Each note goes at its place on the movie's clock however many rests come
// before it: rests of 100/600 s, which are no whole number of ms, must not
// add up their rounding over a long tune.
TEST_F(MovieMusicPlayback, NotesKeepTheirTimeToTheEndOfALongTune) {
  music::UseMusicMidiCalls(&kRecording);
  constexpr std::uint32_t kNotes = 240;  // 40 s
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    words.push_back(moview::music::Note(1, 69, 100, 50));
    words.push_back(moview::music::Rest(100));
  }
  Open(TuneMovie(TuneOf(words, kNotes * 100)));
  ASSERT_NE(movie_, 0u);
  Play(kNotes * 1000 / 6 + 200);
  std::vector<std::uint32_t> starts;
  for (const auto& [ms, word] : Notes()) {
    if ((word & 0xFFFFF0) == 0x644590) starts.push_back(ms);  // A4 on, on any channel
  }
  ASSERT_EQ(starts.size(), kNotes);
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    const std::uint32_t exact = i * 1000 / 6;
    EXPECT_LE(starts[i] - exact + 2, 4u) << "note " << i << " at " << starts[i] << ", not " << exact;
  }
}

// A 3 s track of a note every 1/6 s plays every note, those of its last
// half second too, and the last note, which no rest follows, ends.
TEST_F(MovieMusicPlayback, EveryNoteOfATrackPlaysToItsEnd) {
  music::UseMusicMidiCalls(&kRecording);
  Open(TuneMovie(TuneOf(Scale(18, 100, 50), 1800)));
  ASSERT_NE(movie_, 0u);
  const std::vector<ExpectedNote> expected = ScaleThroughEdits(18, 100, 50, {{1800, 0, 0x10000}}, 600, 600);
  PlayWatching(3300, Times(expected));
  ExpectChannelZeroNotes(expected);
  ExpectNoNoteLeftOn();
}

// Notes keep to the exact time their media time gives after 20 minutes of
// play, whatever the movie's and the track's time scales.
TEST_F(MovieMusicPlayback, NotesKeepTheirExactTimeForTwentyMinutesAtAnyTimeScale) {
  music::UseMusicMidiCalls(&kRecording);
  struct Scales {
    std::uint32_t movie, media;
  };
  for (const Scales scales : {Scales{600, 600}, Scales{90000, 600}, Scales{1000, 44100}, Scales{30, 600}}) {
    SCOPED_TRACE(::testing::Message() << "movie " << scales.movie << ", media " << scales.media);
    gHeard.clear();
    // Four notes a quarter of a second apart from 1,198 s; the track lasts 1,200 s.
    const std::uint32_t second = scales.media;
    std::vector<std::uint32_t> words;
    for (std::uint32_t left = 1198 * second; left > 0;) {
      const std::uint32_t rest = std::min(left, 0xFFFFFFu);
      words.push_back(moview::music::Rest(rest));
      left -= rest;
    }
    std::vector<ExpectedNote> expected;
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (i > 0) words.push_back(moview::music::Rest(second / 4));
      words.push_back(moview::music::Note(1, 40 + i, 100, 20));
      const std::int64_t on = std::int64_t{1198} * second + std::int64_t{i} * (second / 4);
      expected.push_back({{on * 1000, second}, NoteOn(40 + i)});
      expected.push_back({{(on + 20) * 1000, second}, NoteOff(40 + i)});
    }
    words.push_back(moview::music::Rest(2 * second - 3 * (second / 4)));
    Tune tune = TuneOf(words, 1200 * second);
    tune.mediaScale = scales.media;
    tune.movieScale = scales.movie;
    Open(TuneMovie(tune));
    ASSERT_NE(movie_, 0u);
    PlayWatching(1199 * 1000, Times(expected));
    ExpectChannelZeroNotes(expected);
    SetMovieRate(movie_, 0);
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// A movie's clock keeps to real time at any time scale, so the music is all
// heard before the movie is done: a clock that ran ahead reached the end
// early, and the player's stop there cut off the last notes. The tune
// lasts four minutes and ten seconds, its last notes in its final quarter
// of a second; every note sounds at its exact time and the movie is done
// at the first task from the track's end on.
TEST_F(MovieMusicPlayback, EveryNoteIsHeardBeforeALongMovieIsDoneAtAnyTimeScale) {
  music::UseMusicMidiCalls(&kRecording);
  stopWhenDone_ = true;
  constexpr std::uint32_t kEndMs = 250000;
  // In 600ths of a second: notes at 249.8 s and 249.92 s, ending at 249.86 s
  // and 249.97 s, and the track's end at 250 s.
  const std::vector<std::uint32_t> words{moview::music::Rest(149880), moview::music::Note(1, 40, 100, 36),
                                         moview::music::Rest(72), moview::music::Note(1, 41, 100, 30),
                                         moview::music::Rest(48)};
  const std::vector<ExpectedNote> expected{
      {{249800, 1}, NoteOn(40)}, {{249860, 1}, NoteOff(40)}, {{249920, 1}, NoteOn(41)}, {{249970, 1}, NoteOff(41)}};
  for (const std::uint32_t movieScale : {1u, 15u, 30u, 600u, 90000u}) {
    SCOPED_TRACE(::testing::Message() << "movie time scale " << movieScale);
    gHeard.clear();
    Tune tune = TuneOf(words, 150000);
    tune.movieScale = movieScale;
    Open(TuneMovie(tune));
    ASSERT_NE(movie_, 0u);
    ASSERT_EQ(ValidateMovie(movie_)->duration, static_cast<std::int32_t>(250 * movieScale));
    // The tasks come every 35 ms until one finds the movie done.
    std::vector<std::uint32_t> watched = Times(expected);
    watched.push_back(kEndMs + kTaskMs);
    PlayWatching(kEndMs + 1000, watched);
    ExpectChannelZeroNotes(expected);
    ASSERT_TRUE(doneAt_.has_value());
    EXPECT_GE(*doneAt_, kEndMs);
    EXPECT_LT(*doneAt_, kEndMs + kTaskMs);
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// Through an edit list every note plays at the time its edit gives it and
// for its length at the edit's rate, also when play starts within an edit;
// a note still sounding where its edit's music stops (an empty edit, a jump
// elsewhere in the media, the track's end) is cut there. Every edit plays,
// also after the tune's words have run out in an earlier one; so too with
// the movie playing faster or slower, where the clock time of each note and
// each cut is its movie time over the rate. None is left sounding.
TEST_F(MovieMusicPlayback, NotesPlayAtTheirTimesThroughEachEdit) {
  music::UseMusicMidiCalls(&kRecording);
  struct Case {
    const char* what;
    std::vector<moview::Edit> edits;
    std::int32_t from = 0;        // the movie time play starts at
    std::uint32_t notes = 18;     // a sixth of a second apart
    std::uint32_t finalRest = 0;  // after the last note
    std::int32_t rate = 0x10000;  // the movie's
  };
  const Case cases[] = {
      {"two plain edits", {{900, 0, 0x10000}, {900, 900, 0x10000}}},
      {"then half speed", {{600, 0, 0x10000}, {1200, 600, 0x8000}}},
      {"then double speed", {{600, 0, 0x10000}, {600, 600, 0x20000}}},
      {"half speed from within a rest", {{650, 0, 0x10000}, {1100, 650, 0x8000}}},
      {"the first half twice", {{900, 0, 0x10000}, {900, 0, 0x10000}}},
      {"after a second of nothing", {{600, -1, 0x10000}, {1200, 0, 0x10000}}},
      {"then nothing", {{900, 0, 0x10000}, {900, -1, 0x10000}}},
      {"from within a note at half speed", {{600, 0, 0x10000}, {1200, 600, 0x8000}}, 1050},
      {"a tune twice, no rest after its last note", {{900, 0, 0x10000}, {900, 0, 0x10000}}, 0, 9},
      {"a tune twice, its rests short of the edit", {{900, 0, 0x10000}, {900, 0, 0x10000}}, 0, 9, 50},
      {"from within the last note", {{900, 0, 0x10000}}, 810, 9},
      {"a tune twice, from its last note", {{900, 0, 0x10000}, {900, 0, 0x10000}}, 810, 9},
      {"a tune's last note on into an edit that goes on, then the tune again",
       {{830, 0, 0x10000}, {70, 830, 0x10000}, {900, 0, 0x10000}},
       0,
       9},
      {"a note cut by nothing", {{830, 0, 0x10000}, {600, -1, 0x10000}, {600, 0, 0x10000}}},
      {"a note cut by a jump", {{830, 0, 0x10000}, {900, 900, 0x10000}}},
      {"a note cut at the track's end", {{830, 0, 0x10000}}},
      {"a note whole into half speed", {{830, 0, 0x10000}, {1940, 830, 0x8000}}},
      {"a note cut by a jump, the movie at double speed", {{830, 0, 0x10000}, {900, 900, 0x10000}}, 0, 18, 0, 0x20000},
      {"a note cut by nothing, the movie at half speed",
       {{830, 0, 0x10000}, {600, -1, 0x10000}, {600, 0, 0x10000}},
       0,
       18,
       0,
       0x8000},
      {"a tune twice from its last note, the movie at one and a half",
       {{900, 0, 0x10000}, {900, 0, 0x10000}},
       810,
       9,
       0,
       0x18000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gHeard.clear();
    std::vector<std::uint32_t> words = Scale(c.notes, 100, 50);
    if (c.finalRest != 0) words.push_back(moview::music::Rest(c.finalRest));
    Tune tune = TuneOf(words, 1800);
    tune.edits = c.edits;
    Open(TuneMovie(tune));
    ASSERT_NE(movie_, 0u);
    if (c.from != 0) {
      CinTimeRecord at{static_cast<std::uint32_t>(c.from), 0, 600, 0};
      GoToMovieTime(movie_, &at);
    }
    const std::vector<ExpectedNote> expected =
        AtMovieRate(HeardFrom(ScaleThroughEdits(c.notes, 100, 50, c.edits, 600, 600), c.from, 600), c.rate);
    ASSERT_FALSE(expected.empty());
    rate_ = c.rate;
    PlayWatching(Times(expected).back() + 300, Times(expected));
    ExpectChannelZeroNotes(expected);
    ExpectNoNoteLeftOn();
    SetMovieRate(movie_, 0);
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// The file's sample is wiped once the movie is open: a track whose 'load'
// atom had it read at once still plays its notes; one without plays none.
TEST_F(MovieMusicPlayback, APreloadedTrackPlaysWhatItReadAtLoading) {
  music::UseMusicMidiCalls(&kRecording);
  for (const bool preload : {true, false}) {
    gHeard.clear();
    Open(preload);
    ASSERT_NE(movie_, 0u);
    std::string file = ReadHost("c/app/tune.mov");
    const moview::Bytes tune = TuneSample();
    const std::size_t at = file.find(std::string(tune.begin(), tune.end()));
    ASSERT_NE(at, std::string::npos);
    file.replace(at, tune.size(), std::string(tune.size(), '\0'));
    WriteHost("c/app/tune.mov", file);
    Play(1200);
    EXPECT_EQ(Notes().size(), preload ? 4u : 0u) << (preload ? "preloaded" : "read when played");
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// Every time of a music track is divided by its media time scale: a track
// whose scale is 0 is refused at loading, and a movie with nothing else to
// play does not open.
TEST_F(MovieMusicPlayback, AMediaTimeScaleOfZeroIsRefusedAtLoading) {
  Tune tune;
  tune.mediaScale = 0;
  tune.trackDuration = 1200;
  const moview::Bytes file = TuneMovie(tune);
  WriteHost("c/app/zero.mov", std::string(file.begin(), file.end()));
  CinMovieFile handle = 0;
  CinOpenMovieFileArgs open{"C:\\app\\zero.mov", &handle};
  ASSERT_EQ(Call(kCoreOpenMovieFile, &open), 0);
  CinNewMovieFromFileArgs args{&movie_, handle, 0, 0, 0, nullptr};
  EXPECT_EQ(Call(kCoreNewMovieFromFile, &args), -2010);
  CinMovieFileArgs close{handle};
  Call(kCoreCloseMovieFile, &close);
  movie_ = 0;
}

// A sample no file of the track's can hold is never read: a track whose
// 'stsz' gives its one sample more bytes than the file has is refused at
// loading, as every other track's table refuses one, and a movie with
// nothing else to play does not open.
TEST_F(MovieMusicPlayback, ASampleLargerThanTheFileIsRefusedAtLoading) {
  moview::Bytes file = TuneMovie(Tune{});
  const std::string bytes(file.begin(), file.end());
  const std::size_t stsz = bytes.find("stsz");
  ASSERT_NE(stsz, std::string::npos);
  // After the version and flags: the uniform size, else the first entry.
  const std::size_t uniform = stsz + 8;
  const bool isUniform = (file[uniform] | file[uniform + 1] | file[uniform + 2] | file[uniform + 3]) != 0;
  const std::size_t size = isUniform ? uniform : uniform + 8;
  constexpr std::uint8_t kHugeSize[] = {0xFF, 0x00, 0x00, 0x10};
  std::copy(std::begin(kHugeSize), std::end(kHugeSize), file.begin() + static_cast<std::ptrdiff_t>(size));
  std::int32_t error = 0;
  EXPECT_EQ(OpenMovie(file, "huge.mov", &error), 0u);
  EXPECT_EQ(error, -2010);
}

// A music track generates its events two seconds of movie time ahead of
// the movie's clock, however fine the movie's time scale: beyond 2^30
// units a second those two seconds no longer fit 32 bits.
TEST_F(MovieMusicPlayback, ItLooksTwoSecondsAheadInAMovieOfAnyTimeScale) {
  for (const std::uint32_t movieTimeScale : {600u, 1767637592u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(movieTimeScale);
    Tune tune;
    tune.movieScale = movieTimeScale;
    tune.trackDuration = 1200;
    Open(TuneMovie(tune));
    ASSERT_NE(movie_, 0u);
    const MovieRecord* movie = ValidateMovie(movie_);
    ASSERT_NE(movie->music, nullptr);
    EXPECT_EQ(static_cast<const MusicMedia&>(*movie->music).lookAhead, 2 * std::int64_t{movieTimeScale});
    DisposeMovie(movie_);
    movie_ = 0;
  }
}

// A track's pending words live in the block made when it loads: a note
// whose end lies beyond the words generated keeps it waiting there, and
// stopping the movie gives its node back.
TEST_F(MovieMusicPlayback, ThePendingWordsKeepToTheBlockMadeAtLoadingAndAStopEmptiesIt) {
  music::UseMusicMidiCalls(&kRecording);
  // A4 for over three seconds, the tune going on by seconds meanwhile.
  std::vector<std::uint32_t> words{moview::music::Note(1, 69, 100, 2000)};
  for (int second = 0; second < 6; ++second) words.push_back(moview::music::Rest(600));
  Open(TuneMovie(TuneOf(words, 3600)));
  ASSERT_NE(movie_, 0u);
  const auto& medium = static_cast<const MusicMedia&>(*ValidateMovie(movie_)->music);
  EXPECT_EQ(medium.pending.Capacity(), music::kPendingNodes);
  EXPECT_EQ(medium.pending.Size(), 0u);
  Play(300);
  EXPECT_GT(medium.pending.Size(), 0u) << "the note's end waits";
  SetMovieRate(movie_, 0);
  EXPECT_EQ(medium.pending.Size(), 0u);
  EXPECT_EQ(medium.pending.Capacity(), music::kPendingNodes);
}

TEST_F(MovieMusicPlayback, TheSynthesizerSoundsEachNoteAtItsPitch) {
  const char* font = platform::test_hooks::DefaultMidiSoundFont();
  ASSERT_TRUE(FileExists(font)) << "the General MIDI sound font " << font
                                << " is missing: run scripts/setup.sh (package timgm6mb-soundfont)";
  Open();
  ASSERT_NE(movie_, 0u);
  const std::vector<std::int16_t> played = Play(2000);
  namespace tone = platform::test_hooks::tone;
  const auto first = tone::LeftChannel(played, kRate / 10, kRate * 3 / 10);
  const auto second = tone::LeftChannel(played, kRate * 11 / 10, kRate * 3 / 10);
  EXPECT_NEAR(tone::StrongestFrequency(first, kRate, 100, 2000), 440.0, 8.8);
  EXPECT_NEAR(tone::StrongestFrequency(second, kRate, 100, 2000), 523.25, 10.5);
  EXPECT_LT(tone::Rms(tone::LeftChannel(played, kRate * 19 / 10, kRate / 10)), tone::Rms(first) / 10);
  if (const char* folder = std::getenv("VELMOR_SOUND_RECORDING")) {
    platform::test_hooks::WriteStereoWav(std::string(folder) + "/music_track.wav", played, kRate);
  }
}

}  // namespace movie_music_playback_test
}  // namespace cincore::test_support
