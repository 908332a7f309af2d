// Music resources through the sequencer: every delta, length and running
// status comes from the data; the walk must stay inside each track, send
// only whole messages and always come to an end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/container/midi_container.h"
#include "audio/midi/midi_sequencer.h"

namespace {

using vorlak::audio::midi::Sequencer;

// Larger inputs only repeat what smaller ones reach, ever more slowly.
constexpr std::size_t kMostBytes = 16384;
constexpr int kMostSteps = 20000;

class CheckingSink final : public vorlak::audio::midi::SequencerSink {
 public:
  void ShortMessage(DWORD message) override {
    const DWORD status = message & 0xFF;
    if (status < 0x80 || status >= 0xF0 || (message & 0x8080'0000u) != 0 || (message & 0x8000) != 0) __builtin_trap();
  }
  // An escape's bytes go as they stand (one may begin with 0xF0 and run on
  // in the next); a system-exclusive event goes only whole.
  void LongMessage(const std::uint8_t* bytes, std::uint32_t length) override {
    if (length == 0) __builtin_trap();
    checksum += bytes[0] + bytes[length - 1];
  }
  std::uint32_t checksum = 0;
  void CuePoint(const char* text, std::uint16_t length) override {
    if (length > 0 && text == nullptr) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMostBytes) return 0;
  vorlak::audio::container::MidiContainer midi;
  if (vorlak::audio::container::ReadMidiContainer({data, size}, midi) != 0 || midi.division == 0) return 0;
  CheckingSink sink;
  Sequencer sequencer(midi.division, midi.tracks);
  sequencer.SetSink(&sink);
  sequencer.Seek(vorlak::audio::midi::kSequencerToTheEnd, false);
  if (!sequencer.AllEnded()) __builtin_trap();
  sequencer.loopCount = 2;
  sequencer.loopStart = sequencer.Length() / 3;
  sequencer.loopEnd = sequencer.Length() / 2;
  sequencer.passesLeft = 2;
  sequencer.looping = true;
  sequencer.Seek(0, true);
  sequencer.Advance(0, true, true);
  for (int step = 0; step < kMostSteps && !sequencer.AllEnded(); ++step) {
    sequencer.Advance(sequencer.MsToNextEvent(), true, true);
  }
  sequencer.SeekToCue("a", 1);
  return 0;
}
