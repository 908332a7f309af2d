// Which MIDI channel plays each instrument of a music track, and the
// stamped channel messages its notes and controllers become. Notes play in
// the extended range (melodic channels 0-8, drums on 9), the base range
// (melodic channels 12-14, drums on 15), or both; a melodic instrument
// takes a free channel of the range, else one whose last note has ended,
// and gets its program change there.
#pragma once

#include <array>
#include <cstdint>

#include "music/music_events.h"

namespace cincore::music {

inline constexpr std::uint32_t kBaseRange = 0x1;
inline constexpr std::uint32_t kExtendedRange = 0x2;
// A time stamp in the event stream: the clock ms with bit 31 set.
inline constexpr std::uint32_t kStampBit = 0x80000000u;
inline constexpr std::uint32_t kPitchBendCentre = 8192;

inline std::uint32_t MidiWord(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
  return status | ((data1 & 0x7F) << 8) | ((data2 & 0x7F) << 16);
}

// A pitch bend for v in 1/256 semitones: full up at two semitones or more,
// full down at two or more below.
std::uint32_t PitchBendValue(std::int32_t v);

// Where stamped words go (the medium's pending list).
class StampedSink {
 public:
  virtual void Insert(std::uint32_t clockMs, std::uint32_t word) = 0;

 protected:
  ~StampedSink() = default;
};

struct RangeMap {
  std::array<std::uint8_t, 128> channelOf{};  // by melodic code; kNoInstrument: none
  std::uint8_t drums = kNoInstrument;          // the drum channel once drums use it
};

class ChannelAssigner {
 public:
  ChannelAssigner() { Forget(); }

  // Every assignment gone (the output stopped); when channels were last
  // busy is kept.
  void Forget();

  // A note from start to end (clock ms) of the part's instrument, in each
  // range asked for. fraction: 1/256 semitone above pitch (0 for none).
  void Note(StampedSink& sink, std::uint32_t ranges, std::uint8_t code, std::uint32_t start, std::uint32_t end,
            std::uint32_t pitch, std::uint32_t fraction, std::uint32_t velocity);
  // A controller at `at`: number 32 is a pitch bend of value; any other n
  // goes as controllers n & 31 (integer part) and (n & 31) + 32 (fraction).
  void Controller(StampedSink& sink, std::uint32_t ranges, std::uint8_t code, std::uint32_t at,
                  std::uint32_t number, std::int32_t value);

  // The channel the instrument has in a range, or -1 (for tests).
  int ChannelOf(bool extended, std::uint8_t code) const;

 private:
  struct Range {
    int low, high, drum;
    RangeMap& map;
  };
  Range RangeOf(bool extended);
  // The channel for the code at `start`, given (with its program change)
  // when it has none; -1 when every channel is busy.
  int ChannelFor(StampedSink& sink, const Range& range, std::uint8_t code, std::uint32_t start);

  RangeMap extended_;
  RangeMap base_;
  std::array<std::uint8_t, 16> instrument_{};
  std::array<std::uint32_t, 16> busyUntil_{};
};

}  // namespace cincore::music
