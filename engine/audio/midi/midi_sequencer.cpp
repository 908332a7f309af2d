/*
 * Walks the tracks tick by tick on a millisecond clock. Step turns each millisecond into 1000 ×
 * division units of 1/tempo of a tick, keeps the whole ticks and carries the rest in remainder_.
 * It then subtracts those ticks from each track's delta and lets ProcessTrack decode and send
 * every event that has come due. MsToNextEvent and MsToReachNextEvent turn the smallest pending
 * delta back into the caller's next wait. Seek and SeekToCue rebuild a position by rewinding and
 * stepping silently, and Meta and Marker run whether or not anything is sent, so tempo and markers
 * read along the way still take effect. Tempo, remainder_, nextEvent_ and each track's read
 * position change on every step, so every change of position goes through Rewind and Step.
 */
#include "audio/midi/midi_sequencer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/byte_fields.h"

namespace vorlak::audio::midi {
namespace {

// The most ms of ticks one timer wait may cover; SetTempo turns it into tickStepLimit_, e.g. at 96
// ticks and 500000 us: 32767 × 96000 / 500000 = 6291 ticks.
constexpr std::uint32_t kStepLimit = 32767;
// The longest wait MsToNextEvent returns, the most 16 bits hold.
constexpr std::uint32_t kMaxWaitMs = 0xFFFF;
// A pass count that never runs down: Step leaves passesLeft alone at this value, and LoopCountOf
// gives it for a loop end without a #.
constexpr std::uint16_t kEndlessPasses = 0xFFFF;
// Standard MIDI File meta types the sequencer acts on; Meta skips every other type.
constexpr std::uint8_t kMetaMarker = 0x06;
constexpr std::uint8_t kMetaCuePoint = 0x07;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
// A variable-length number has at most four bytes of seven bits each, so it stays below 2^28.
constexpr int kMaxNumberBytes = 4;
// The last millisecond music time can name; kSequencerToTheEnd lies beyond it.
constexpr std::uint64_t kMostMs = 0xFFFFFFFEu;

// Case-blind prefix test: the text needs at least length bytes and only those are compared, so
// "loop end #3" begins with "loop end".
bool BeginsWith(std::span<const std::uint8_t> text, const char* word, std::size_t length) {
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(text[i]) != std::tolower(static_cast<unsigned char>(word[i]))) return false;
  }
  return true;
}

// Status 0xC0 to 0xDF (program change, channel pressure) carries one data byte; every other
// channel message carries two.
int DataBytesOf(std::uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

// Deltas are int32 and may go negative within a step; values outside that range are pinned at its
// ends instead of wrapping.
std::int32_t ClampedDelta(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The loop count a "loop end" marker gives: the number after its #, 0 for
// a # with nothing after it, endless without one.
std::uint16_t LoopCountOf(std::span<const std::uint8_t> text) {
  // Examples: "loop end #3" gives 3, "loop end #" gives 0, "loop end" gives endless; reading stops
  // at the first non-digit.
  const auto hash = std::find(text.begin(), text.end(), '#');
  if (hash == text.end()) return kEndlessPasses;
  std::uint32_t count = 0;
  for (auto at = hash + 1; at != text.end() && std::isdigit(*at); ++at) {
    // Saturates at 65535, so a count of 65535 or more reads as endless.
    count = std::min<std::uint32_t>(count * 10 + (*at - '0'), kEndlessPasses);
  }
  return static_cast<std::uint16_t>(count);
}

}  // namespace

// Keeps only spans into the caller's bytes, which must outlive the sequencer; Rewind then sets the
// tempo, tickStepLimit_ and every track's first delta.
Sequencer::Sequencer(std::uint16_t division, std::vector<std::span<const std::uint8_t>> tracks)
    : division_(division) {
  tracks_.reserve(tracks.size());
  for (const auto& bytes : tracks) tracks_.push_back(Track{bytes});
  Rewind();
}

void Sequencer::SetTempo(std::uint32_t tempo) {
  if (tempo == 0) return;  // would stop time; the last good tempo holds
  // The part of a tick already gone stays that part at the new tempo.
  remainder_ = static_cast<std::uint32_t>(std::uint64_t{remainder_} * tempo / tempo_);
  tempo_ = tempo;
  // Ticks in kStepLimit ms at the new tempo, kept between 1 and kStepLimit.
  tickStepLimit_ = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(std::uint64_t{kStepLimit} * TickUnitsPerMs() / tempo, 1, kStepLimit));
}

std::uint32_t Sequencer::TickRate() const {
  // E.g. 96 ticks a quarter at 500000 us gives 192 ticks a second.
  return static_cast<std::uint32_t>(std::uint64_t{1000000} * division_ / tempo_);
}

void Sequencer::Rewind() {
  // SetTempo comes first because it scales remainder_ by the old tempo; the next lines then zero
  // the counters.
  SetTempo(kDefaultTempo);
  time_ = 0;
  remainder_ = 0;
  // Zeroed before the loop: a track whose first delta cannot be read is ended, and counted, inside
  // ReadNumber.
  endedTracks_ = 0;
  nextEvent_ = kSequencerNoEvent;
  for (Track& track : tracks_) {
    track.at = 0;
    track.running = 0;
    track.ended = false;
    track.delta = 0;
    std::uint32_t delta = 0;
    if (!ReadNumber(track, delta)) continue;
    track.delta = ClampedDelta(delta);
    // The smallest first delta; 0 when some track has an event at tick 0, which makes
    // MsToNextEvent return 0.
    nextEvent_ = std::min<std::uint32_t>(nextEvent_, delta);
  }
}

// Each track is counted once; length_ keeps the latest time any track ended, and Rewind never
// lowers it.
void Sequencer::EndTrack(Track& track) {
  if (track.ended) return;
  track.ended = true;
  ++endedTracks_;
  length_ = std::max(length_, time_);
}

bool Sequencer::ReadNumber(Track& track, std::uint32_t& value) {
  if (track.at < track.bytes.size() && track.bytes[track.at] < 0x80) {
    value = track.bytes[track.at++];  // most deltas and lengths take one byte
    return true;
  }
  value = 0;
  // High seven bits come first; a byte without 0x80 set closes the number.
  for (int count = 0; count < kMaxNumberBytes; ++count) {
    if (track.at >= track.bytes.size()) break;
    const std::uint8_t byte = track.bytes[track.at++];
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  // Either the bytes ran out or four bytes all had 0x80 set: the track ends and the caller must
  // stop reading it.
  EndTrack(track);
  return false;
}

// E.g. 96 ticks at 500000 us are 48000000 units; at 96000 units a ms that gives 500, plus 1: 501.
// The overshoot stays in remainder_ and is subtracted from the next wait, so it never adds up.
std::uint64_t Sequencer::MsFor(std::uint64_t distance) const { return distance / TickUnitsPerMs() + 1; }

std::uint32_t Sequencer::MsToNextEvent() const {
  // An event is already due: no wait.
  if (nextEvent_ == 0) return 0;
  // Beyond tickStepLimit_ ticks (kSequencerNoEvent included), the wait covers only that many and
  // stops short of the event; the next wait goes on from there.
  const std::uint64_t distance = nextEvent_ > tickStepLimit_ ? std::uint64_t{tickStepLimit_} * tempo_
                                                             : std::uint64_t{nextEvent_} * tempo_ - remainder_;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(MsFor(distance), kMaxWaitMs));
}

// Without the timer's limits: a silent walk goes from event to event
// however far apart they lie.
std::uint64_t Sequencer::MsToReachNextEvent() const {
  if (nextEvent_ == 0) return 0;
  // With no event left, this is the ms to kSequencerNoEvent ticks, pinned at kMostMs.
  return std::min<std::uint64_t>(MsFor(std::uint64_t{nextEvent_} * tempo_ - remainder_), kMostMs);
}

void Sequencer::Advance(std::uint32_t ms, bool send, bool loop) { Step(ms, send, loop, false); }

void Sequencer::Step(std::uint32_t ms, bool send, bool loop, bool holdDue) {
  // Music time stops short of the end of its range rather than wrapping.
  time_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{time_} + ms, kMostMs));
  // At most 2^32 ms times 1000 x 65535: 64 bits hold it.
  const std::uint64_t gained = remainder_ + std::uint64_t{ms} * TickUnitsPerMs();
  // Whole ticks, capped at the deltas' int32 range; the remainder keeps the fraction of a tick for
  // the next step.
  std::uint64_t ticks = std::min<std::uint64_t>(gained / tempo_, std::numeric_limits<std::int32_t>::max());
  remainder_ = static_cast<std::uint32_t>(gained % tempo_);
  // nextEvent_ > 0 keeps ticks from becoming −1. E.g. 500 ms at 96 ticks and 500000 us reach tick
  // 96, so this leaves 95 ticks with remainder_ tempo − 1; the delta left is 1, and MsToNextEvent
  // then gives 1 ms.
  if (holdDue && nextEvent_ != kSequencerNoEvent && nextEvent_ > 0 && ticks >= nextEvent_) {
    // Just short of the next event, which the next step plays.
    ticks = nextEvent_ - 1;
    remainder_ = tempo_ - 1;
  }
  // Rebuilt from every track still playing after this step.
  nextEvent_ = kSequencerNoEvent;
  for (Track& track : tracks_) {
    if (track.ended) continue;
    // A delta below 0 keeps the ticks overshot, so the next event is timed from its own tick, not
    // from the step's end.
    track.delta = ClampedDelta(std::int64_t{track.delta} - static_cast<std::int64_t>(ticks));
    if (track.delta < 1) ProcessTrack(track, send);
    // ProcessTrack leaves a track ended or with a delta above 0, so after a step nextEvent_ is at
    // least 1.
    if (!track.ended) nextEvent_ = std::min<std::uint32_t>(nextEvent_, static_cast<std::uint32_t>(track.delta));
  }
  // Checked after the step's events, so those reached at the loop end are sent before the jump. It
  // needs passes left and a loop of some length.
  if (loop && looping && !loopBroken && passesLeft > 0 && loopEnd > loopStart && time_ >= loopEnd) {
    // A silent seek with loop off, so it cannot jump again inside; events at loopStart stay due.
    Seek(loopStart, false);
    Advance(0, send, false);
    if (passesLeft != kEndlessPasses) --passesLeft;
  }
}

void Sequencer::ProcessTrack(Track& track, bool send) {
  const auto bytes = track.bytes;
  // Runs every event at this tick: a delta of 0 after an event keeps the loop going.
  while (!track.ended && track.delta <= 0) {
    if (track.at >= bytes.size()) {
      EndTrack(track);  // no end-of-track event: the track ends with its bytes
      return;
    }
    const std::uint8_t lead = bytes[track.at];
    if (lead == 0xFF) {
      // Meta and system-exclusive events clear running status, so a data byte right after one ends
      // the track.
      track.running = 0;
      ++track.at;
      if (track.at >= bytes.size()) return EndTrack(track);
      const std::uint8_t type = bytes[track.at++];
      std::uint32_t length = 0;
      if (!ReadNumber(track, length)) return;
      // A length past the remaining bytes ends the track before any of it is used.
      if (length > bytes.size() - track.at) return EndTrack(track);
      const auto data = bytes.subspan(track.at, length);
      track.at += length;
      Meta(type, data, send);
      if (type == kMetaEndOfTrack) return EndTrack(track);
    } else if (lead == 0xF0 || lead == 0xF7) {
      track.running = 0;
      ++track.at;
      std::uint32_t length = 0;
      if (!ReadNumber(track, length)) return;
      if (length > bytes.size() - track.at) return EndTrack(track);
      const auto data = bytes.subspan(track.at, length);
      track.at += length;
      if (send && sink_ != nullptr) {
        // An 0xF7 escape goes out as its bytes alone, with no lead byte.
        if (lead == 0xF7) {
          if (!data.empty()) sink_->LongMessage(data.data(), length);
        } else if (!data.empty() && data.back() == 0xF7) {
          // Sent with its leading 0xF0, from a copy: the resource stays untouched.
          scratch_.assign(1, 0xF0);
          scratch_.insert(scratch_.end(), data.begin(), data.end());
          sink_->LongMessage(scratch_.data(), static_cast<std::uint32_t>(scratch_.size()));
        }
      }
    } else if (lead > 0xF0) {
      return EndTrack(track);
    } else {
      std::uint8_t status = lead;
      if (lead < 0x80) {
        // A data byte first reuses the last status; with none to reuse, the track ends.
        if (track.running == 0) return EndTrack(track);
        status = track.running;
      } else {
        ++track.at;
        track.running = status;
      }
      const int count = DataBytesOf(status);
      if (bytes.size() - track.at < static_cast<std::size_t>(count)) return EndTrack(track);
      // Packed low byte first, data masked to 7 bits: 0x90, 0x3C, 0x64 makes 0x643C90.
      DWORD message = status | (static_cast<DWORD>(bytes[track.at] & 0x7F) << 8);
      if (count == 2) message |= static_cast<DWORD>(bytes[track.at + 1] & 0x7F) << 16;
      track.at += static_cast<std::size_t>(count);
      if (send && sink_ != nullptr) sink_->ShortMessage(message);
    }
    // No delta after the event: the track ends with its bytes.
    if (track.at >= bytes.size()) return EndTrack(track);
    std::uint32_t delta = 0;
    if (!ReadNumber(track, delta)) return;
    // Added to what is left of the delta, which may be negative after an overshoot.
    track.delta = ClampedDelta(std::int64_t{track.delta} + delta);
  }
}

void Sequencer::Meta(std::uint8_t type, std::span<const std::uint8_t> data, bool send) {
  switch (type) {
    case kMetaMarker:
      Marker(data, send);
      break;
    case kMetaCuePoint: {
      // The text goes by pointer and length, with no terminator, cut at 65535 bytes.
      const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF));
      const char* text = reinterpret_cast<const char*>(data.data());
      if (send && sink_ != nullptr) sink_->CuePoint(text, length);
      // The search runs even when nothing is sent, so SeekToCue's silent walk finds it.
      if (cueName_ != nullptr && BeginsWith(data, cueName_, cueLength_)) cueFound_ = true;
      break;
    }
    case kMetaTempo:
      // Microseconds per quarter from the first three data bytes; shorter tempo events are
      // skipped, and SetTempo refuses 0.
      if (data.size() >= 3) SetTempo(platform::LoadField(data.data(), 3));
      break;
    default:
      break;
  }
}

void Sequencer::Marker(std::span<const std::uint8_t> text, bool send) {
  if (BeginsWith(text, "setup end", 9)) {
    // Recorded on every pass over the marker; setupSent only when it is passed while sending.
    setupEnd = time_;
    if (send) setupSent = true;
  } else if (BeginsWith(text, "loop start", 10)) {
    // Loop points are taken only while loopCount is 0, so the first loop end with a count fixes
    // the loop; "#0" leaves them open to later markers.
    if (loopCount == 0) loopStart = time_;
  } else if (BeginsWith(text, "loop end", 8)) {
    if (loopCount == 0) {
      loopEnd = time_;
      loopCount = LoopCountOf(text);
    }
  }
}

bool Sequencer::Seek(std::uint32_t ms, bool send) {
  // A target behind the current time cannot be reached going forward, so the walk starts over.
  if (ms == 0 || ms < time_) Rewind();
  while (time_ < ms && !AllEnded()) {
    const std::uint64_t reach = MsToReachNextEvent();
    if (ms == kSequencerToTheEnd) {
      // From event to event: music time that stopped at the end of its
      // range must not slow the walk to a millisecond a step.
      Step(static_cast<std::uint32_t>(std::min(reach, kMostMs)), send, false, false);
      continue;
    }
    // What remains to the target; the step never passes it.
    const std::uint64_t left = ms - time_;
    // Events due as the target is reached stay due, to be played from there.
    Step(static_cast<std::uint32_t>(std::min(reach, left)), send, false, ms != kSequencerToTheEnd && reach >= left);
  }
  // time_ never exceeds kMostMs, so for kSequencerToTheEnd the walk stops only when every track
  // has ended, and the result is true.
  return ms == kSequencerToTheEnd || !(AllEnded() && time_ < ms);
}

bool Sequencer::SeekToCue(const char* name, std::uint16_t length) {
  // Where to go back to when no cue matches.
  const std::uint32_t was = time_;
  // Held only during this call; Meta compares each cue text with it.
  cueName_ = name;
  cueLength_ = length;
  cueFound_ = false;
  Rewind();
  while (!cueFound_ && !AllEnded()) {
    // Event to event, sending nothing and not looping; the walk stops after the step whose events
    // hold the match, just after that cue.
    Advance(static_cast<std::uint32_t>(std::min<std::uint64_t>(MsToReachNextEvent(), kMostMs)), false, false);
  }
  cueName_ = nullptr;
  if (cueFound_) return true;
  // Rewinds, since the walk ended past was, and walks back to was silently.
  Seek(was, false);
  return false;
}

}  // namespace vorlak::audio::midi
