/*
 * Assigns MIDI channels to instrument codes and turns notes and controllers into MIDI words, which
 * it inserts into a StampedSink at clock times. Note and Controller run once for each range asked
 * for, extended first, and each run calls ChannelFor, which hands out channels and sends program
 * changes. instrument_ and busyUntil_ are indexed by all 16 channel numbers and shared by both
 * ranges, while each range keeps its own code-to-channel map. Clock times are compared with
 * Before, so times on either side of the 32-bit wrap still order correctly.
 */
#include "music/music_channels.h"

#include <algorithm>

namespace cincore::music {
namespace {

// The controller number that Controller sends as a pitch bend rather than as a pair of controller
// messages.
constexpr std::uint32_t kPitchBendController = 32;
constexpr std::uint8_t kDrumKeyOffset = 93;

// Whether clock time a lies before b, across the clock's wrap.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

// Maps 1/256 semitones to the 14-bit bend value at 16 steps per unit around the centre: v = 256
// (one semitone up) gives 8192 + 4096 = 12288, and v = -600 clamps to 1.
std::uint32_t PitchBendValue(std::int32_t v) {
  if (v >= 512) return 16383;
  if (v <= -512) return 1;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(kPitchBendCentre) + 16 * v);
}

void ChannelAssigner::Forget() {
  extended_.channelOf.fill(kNoInstrument);
  extended_.drums = kNoInstrument;
  base_.channelOf.fill(kNoInstrument);
  base_.drums = kNoInstrument;
  instrument_.fill(kNoInstrument);
}

ChannelAssigner::Range ChannelAssigner::RangeOf(bool extended) {
  return extended ? Range{0, 8, 9, extended_} : Range{12, 14, 15, base_};
}

int ChannelAssigner::ChannelOf(bool extended, std::uint8_t code) const {
  const RangeMap& map = extended ? extended_ : base_;
  if (code >= kFirstDrumCode) return map.drums == kNoInstrument ? -1 : map.drums;
  return map.channelOf[code] == kNoInstrument ? -1 : map.channelOf[code];
}

// Drums always get the range's fixed drum channel, with no program change, and never enter
// instrument_. A melodic code keeps its channel once it has one. Otherwise the lowest never-used
// channel of the range is taken, then the lowest whose busyUntil_ lies strictly before start, so a
// channel whose note ends exactly at start is not yet free.
int ChannelAssigner::ChannelFor(StampedSink& sink, const Range& range, std::uint8_t code, std::uint32_t start) {
  if (code >= kFirstDrumCode) {
    range.map.drums = static_cast<std::uint8_t>(range.drum);
    return range.drum;
  }
  if (range.map.channelOf[code] != kNoInstrument) return range.map.channelOf[code];
  int chosen = -1;
  for (int channel = range.low; channel <= range.high && chosen < 0; ++channel) {
    if (instrument_[channel] == kNoInstrument) chosen = channel;
  }
  for (int channel = range.low; channel <= range.high && chosen < 0; ++channel) {
    if (Before(busyUntil_[channel], start)) chosen = channel;
  }
  if (chosen < 0) return -1;
  const std::uint8_t previous = instrument_[chosen];
  // The two ranges' channels do not overlap, so the previous owner's entry is in this same map;
  // clearing it makes that instrument ask for a channel again.
  if (previous != kNoInstrument && previous < kFirstDrumCode) range.map.channelOf[previous] = kNoInstrument;
  range.map.channelOf[code] = static_cast<std::uint8_t>(chosen);
  instrument_[chosen] = code;
  // The program change is inserted at start before the caller inserts its own words for that time.
  sink.Insert(start, MidiWord(0xC0u | static_cast<std::uint32_t>(chosen), code, 0));
  return chosen;
}

void ChannelAssigner::Note(StampedSink& sink, std::uint32_t ranges, std::uint8_t code, std::uint32_t start,
                           std::uint32_t end, std::uint32_t pitch, std::uint32_t fraction, std::uint32_t velocity) {
  if (code == kNoInstrument) return;
  // Drum code 128 gives key 35; a melodic code plays the MIDI note number.
  const std::uint32_t key = code >= kFirstDrumCode ? code - kDrumKeyOffset : pitch & 0x7F;
  for (const bool extended : {true, false}) {
    if ((ranges & (extended ? kExtendedRange : kBaseRange)) == 0) continue;
    const int found = ChannelFor(sink, RangeOf(extended), code, start);
    if (found < 0) return;  // no channel: the whole note is dropped
    const auto channel = static_cast<std::uint32_t>(found);
    if (fraction != 0) sink.Insert(start, MidiWord(0xE0u | channel, (8192 + 16 * fraction) & 0x7F, (8192 + 16 * fraction) >> 7));
    sink.Insert(start, MidiWord(0x90u | channel, key, velocity));
    sink.Insert(end, end | kStampBit);
    sink.Insert(end, MidiWord(0x80u | channel, key, 0));
    if (fraction != 0) sink.Insert(end, MidiWord(0xE0u | channel, kPitchBendCentre & 0x7F, kPitchBendCentre >> 7));
    // busyUntil_ only moves later, so a short note never frees a channel that a longer note still
    // holds.
    if (Before(busyUntil_[channel], end)) busyUntil_[channel] = end;
  }
}

void ChannelAssigner::Controller(StampedSink& sink, std::uint32_t ranges, std::uint8_t code, std::uint32_t at,
                                 std::uint32_t number, std::int32_t value) {
  if (code == kNoInstrument) return;
  for (const bool extended : {true, false}) {
    if ((ranges & (extended ? kExtendedRange : kBaseRange)) == 0) continue;
    const int found = ChannelFor(sink, RangeOf(extended), code, at);
    if (found < 0) continue;
    const auto channel = static_cast<std::uint32_t>(found);
    if (number == kPitchBendController) {
      const std::uint32_t bend = PitchBendValue(value);
      sink.Insert(at, MidiWord(0xE0u | channel, bend & 0x7F, bend >> 7));
      continue;
    }
    // Split as 8.8: value 100 * 256 + 64 on number 7 sends 100 on controller 7 and 64 on
    // controller 39, and MidiWord keeps the low 7 bits of each.
    const std::uint32_t controller = number & 31;
    sink.Insert(at, MidiWord(0xB0u | channel, controller, static_cast<std::uint32_t>(value) >> 8));
    sink.Insert(at, MidiWord(0xB0u | channel, controller + 32, static_cast<std::uint32_t>(value) & 0xFF));
  }
}

}  // namespace cincore::music
