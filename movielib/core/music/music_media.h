// A music track's medium ('musi'): a tune stored as 32-bit event words for
// a set of parts, each part bound to a General MIDI instrument. Playing, it
// turns the events ahead of the movie's clock (about two seconds, in passes
// of at least half a second) into stamped channel messages in its pending
// list, moves those due into the shared event ring, and the ring's task on
// the timer thread sends them to the MIDI mapper as their time comes.
//
// The operations run on the movie's owner thread under the library's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/media_loaders.h"
#include "movie/media_record.h"
#include "music/music_channels.h"
#include "music/music_events.h"
#include "music/music_output.h"
#include "music/music_time_line.h"
#include "music/pending_music_events.h"
#include "sound/sound_source.h"

namespace cincore {

inline constexpr std::int32_t kNoMusicOutput = -2150;
inline constexpr std::int32_t kNoMusicRecord = -2159;

struct MusicSample {
  std::int32_t startTime = 0;  // media time
  std::int32_t duration = 0;
  std::uint32_t fileOffset = 0;
  std::uint32_t size = 0;
  std::int64_t preloaded = -1;  // where its bytes lie in the preload buffer, -1: read when wanted
};

class MusicMedia final : public MediaRecord, private music::StampedSink {
 public:
  MusicMedia();
  ~MusicMedia() override;

  // -108, -2048 (the track's atoms cannot be walked), -2010 (a required
  // atom missing, or a media time scale of 0), or 0 and the medium.
  // The samples a 'load' atom asks for are read at once, when the file
  // (fileSize bytes) can hold them.
  static std::int32_t Load(std::span<std::uint8_t> trackAtoms, MovieRecord* movie, std::unique_ptr<SoundSource> source,
                           std::int32_t movieTimeScale, std::uint16_t volume, std::uint32_t fileSize,
                           std::unique_ptr<MusicMedia>* out);

  void SetActive(bool active) override;
  std::int32_t GetStatus() override;
  std::int32_t Prepare(std::int32_t time, std::int32_t rate) override;
  void GoToTime(std::int32_t time) override;
  void SetRate(std::int32_t rate) override;
  void SetVolume(std::int16_t volume) override;
  void SetPlayRange(std::int32_t start, std::int32_t end) override;
  void Task() override;
  std::int32_t GetTimeScale() override;
  std::int16_t GetLanguage() override;
  bool IsEnabled() override;
  void SetEnabled(bool on) override;
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;

  bool OutputOpen() const { return midiOut != music::kNoMidiOut; }

  // ---- The output (music_media_output.cpp) --------------------------------
  bool OpenOutput();
  // Empties the ring and the pending list, resets the device, unpositions
  // the medium and forgets the channels.
  void StopOutput();
  void CloseOutput();
  void ApplyVolume(std::int16_t volume);

  // ---- Generation -----------------------------------------------------------
  void Generate();

  // ---- What loading set ---------------------------------------------------
  std::unique_ptr<SoundSource> source;
  std::vector<MusicSample> sampleTable;
  // The track's edits in movie order, each with its start; a track without
  // an edit list has one edit over its whole length.
  std::vector<music::MusicEdit> editList;
  std::vector<std::uint8_t> preloadBuffer;
  music::PartTable parts{};
  std::uint32_t descFormat = 0, descReserved0 = 0;
  std::uint16_t descReserved1 = 0, descDataRefIndex = 0;
  std::uint32_t descFlags = 0;
  std::int32_t mediaTimeScale = 0;
  std::int32_t movieTimeScale = 600;
  std::int32_t trackDuration = 0;  // movie time
  std::int32_t totalDuration = 0;  // media time
  std::uint16_t language = 0;
  std::uint16_t loadVolume = 256;

  // ---- Playing ------------------------------------------------------------
  std::int16_t volume = 256;
  std::uint32_t savedMidiVolume = 0xFFFFFFFFu;
  std::int32_t rate = 0;
  bool active = false;
  std::int32_t playStart = 0, playEnd = 0;
  HMIDIOUT midiOut = music::kNoMidiOut;
  music::MusicEventRing* ring = nullptr;
  music::PendingMusicEvents pending;
  music::ChannelAssigner channels;
  std::uint32_t generatedClock = 0;
  std::int32_t generatedTime = 0;
  // Two seconds of movie time: beyond 2^30 units a second, more than 32
  // bits hold.
  std::int64_t lookAhead = 1200;
  // Where the generation stands: the edit in force, the sample whose words
  // are loaded, the next word, the media time at which that word's event
  // falls, and how much of that event was already past where the medium
  // was positioned.
  std::size_t editIndex = 0;
  std::int32_t loadedSample = -1;
  std::vector<std::uint32_t> words;
  bool positioned = false;
  std::size_t position = 0;
  std::int64_t eventMedia = 0;
  std::int64_t consumed = 0;
  // The next positioning enters edit resumeEdit at movie time resumeTime
  // (an edit that does not go on from the one before), not the clock's time.
  bool resuming = false;
  std::int64_t resumeTime = 0;
  std::size_t resumeEdit = 0;
  // The edits from runFirst to runLast play on from each other: the last
  // run LastEditOfMusic found, kept so that a long run is walked once.
  std::size_t runFirst = 1, runLast = 0;
  // The words ran out with no later edit to play them again, or no edit
  // plays from here: nothing more comes until the output stops and the
  // medium is positioned again.
  bool exhausted = false;

 private:
  void Insert(std::uint32_t clockMs, std::uint32_t word) override;
  bool Playable() const { return enabled && active && rate > 0 && volume > 0; }
  bool LoadSample(std::int32_t index);
  // The sample's bytes from the preload buffer or the source; false when the read fails.
  bool SampleBytes(const MusicSample& sample, void* destination);
  enum class Positioning { kPositioned, kNothingPlays, kUnreadable };
  // Positions the generation at movie time m in the edit in force there,
  // firstEdit or a later one (the next edit that plays, from its start, when
  // that one is empty), and moves the clock on to where that stands.
  Positioning PositionAt(std::int64_t m, std::uint32_t& clock, std::size_t firstEdit = 0);
  // Once the media time reached lies at or past the edit's end: an edit
  // that goes on in the media where this one ends is taken as it stands;
  // any other is to be entered at its start, as a jump there would.
  void FollowEdits();
  // Whether the edit after edit i plays on in the media where i ends.
  bool NextEditContinues(std::size_t i) const;
  // The next positioning enters the edit after the one in force at its start.
  void ResumeAtNextEdit();
  // The last of the edits that play on from the one in force without a
  // jump: where its music stops.
  std::size_t LastEditOfMusic();
  // Media time to the clock through an edit (the one in force) and the movie's clock.
  music::MusicTimeLine TimeLine() const { return TimeLine(editIndex); }
  music::MusicTimeLine TimeLine(std::size_t edit) const;
  // Stamps the clock's move to `to`, when later.
  void MoveClock(std::uint32_t& clock, std::uint32_t to);
  void GenerateUntil(std::int64_t limit);
  void RegisterRingTask();
};

std::int32_t MusicMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);

}  // namespace cincore
