// The MIDI sequencer: walks every track of a MIDI container in step, in
// milliseconds of music time, honouring tempo changes, and hands the
// events it passes to a sink. Markers name a setup section ("setup end")
// and a loop ("loop start", "loop end" with an optional #count); cue-point
// events are reported and can be searched for by name. It never writes into
// the tracks' bytes, and never reads past a track's end: a track without an
// end-of-track event ends where its bytes do, and an event that would run
// past them (a variable-length number longer than four bytes, a length past
// the end, a message shorter than its kind) ends the track there.
//
// Ticks and milliseconds convert exactly: a millisecond brings
// 1000 x division / tempo ticks, kept as whole ticks and a remainder in
// 1/tempo of a tick, so that no rounding adds up over a long tune.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win/winmm.h"

namespace vorlak::audio::midi {

class SequencerSink {
 public:
  virtual void ShortMessage(DWORD message) = 0;
  // A system-exclusive message with its leading 0xF0, or an escaped one's bytes alone.
  virtual void LongMessage(const std::uint8_t* bytes, std::uint32_t length) = 0;
  virtual void CuePoint(const char* text, std::uint16_t length) = 0;

 protected:
  ~SequencerSink() = default;
};

inline constexpr std::uint32_t kSequencerNoEvent = 0xFFFFFFFFu;
inline constexpr std::uint32_t kSequencerToTheEnd = 0xFFFFFFFFu;
inline constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

class Sequencer {
 public:
  // division: ticks per quarter note, not 0.
  Sequencer(std::uint16_t division, std::vector<std::span<const std::uint8_t>> tracks);

  void SetSink(SequencerSink* sink) { sink_ = sink; }

  // To ms (kSequencerToTheEnd: to the end, which sets the length); from
  // the start when ms is 0 or before the time. Sends what it passes when
  // asked; the events due at ms itself stay due, for play to start with.
  // False when every track ended before ms.
  bool Seek(std::uint32_t ms, bool send);
  // Moves music time on by ms and processes the events due; with `loop`,
  // a loop whose end is reached goes back to its start.
  void Advance(std::uint32_t ms, bool send, bool loop);
  // Music ms until the next event is due (0: one is due now), at most
  // what a 16-bit wait holds.
  std::uint32_t MsToNextEvent() const;

  // Rewinds and walks silently until a cue point whose text begins with
  // the name (in any case) has been passed; false, back where it was, when
  // there is none.
  bool SeekToCue(const char* name, std::uint16_t length);

  bool AllEnded() const { return endedTracks_ == tracks_.size(); }
  std::uint32_t Time() const { return time_; }
  std::uint32_t Length() const { return length_; }
  std::uint32_t Tempo() const { return tempo_; }
  // Ticks per second.
  std::uint32_t TickRate() const;

  // Loops and the setup section, as the markers and the caller set them.
  std::uint16_t loopCount = 0;
  std::uint16_t passesLeft = 0;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  bool looping = false;
  bool loopBroken = false;
  std::uint32_t setupEnd = 0;  // 0: none
  bool setupSent = false;

 private:
  struct Track {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::int32_t delta = 0;
    bool ended = false;
    std::uint8_t running = 0;
  };

  // What a millisecond brings, in 1/tempo of a tick.
  std::uint64_t TickUnitsPerMs() const { return std::uint64_t{1000} * division_; }
  std::uint64_t MsToReachNextEvent() const;
  // Music ms to cover the distance (in 1/tempo of a tick), plus the one
  // that makes sure the tick is reached.
  std::uint64_t MsFor(std::uint64_t distance) const;
  // Advance; with holdDue the events the step would reach stay due.
  void Step(std::uint32_t ms, bool send, bool loop, bool holdDue);
  void Rewind();
  void SetTempo(std::uint32_t tempo);
  void ProcessTrack(Track& track, bool send);
  void EndTrack(Track& track);
  // False (the track ended) when the number runs past the track or past four bytes.
  bool ReadNumber(Track& track, std::uint32_t& value);
  void Meta(std::uint8_t type, std::span<const std::uint8_t> data, bool send);
  void Marker(std::span<const std::uint8_t> text, bool send);

  std::uint16_t division_;
  std::vector<Track> tracks_;
  SequencerSink* sink_ = nullptr;
  std::vector<std::uint8_t> scratch_;  // a system-exclusive message being sent

  std::uint32_t tempo_ = kDefaultTempo;
  std::uint32_t tickStepLimit_ = 0;
  std::uint32_t nextEvent_ = kSequencerNoEvent;
  std::uint32_t time_ = 0;
  std::uint32_t remainder_ = 0;  // of a tick, in 1/tempo
  std::size_t endedTracks_ = 0;
  std::uint32_t length_ = 0;

  // A running cue search.
  const char* cueName_ = nullptr;
  std::uint16_t cueLength_ = 0;
  bool cueFound_ = false;
};

}  // namespace vorlak::audio::midi
