// The sequencer's dispatch of a dense track (10,000 events, one tick
// apart) from start to end, against a plain loop that reads the same
// messages from the same bytes and hands them on.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/midi/midi_sequencer.h"
#include "midi_text.h"
#include "ratio_reporter.h"

namespace {

constexpr int kEvents = 10000;

std::vector<std::uint8_t> DenseTrack() {
  std::string text;
  for (int i = 0; i < kEvents / 2; ++i) {
    const int key = 40 + i % 40;
    text += "1 on 1 " + std::to_string(key) + " 100\n1 off 1 " + std::to_string(key) + "\n";
  }
  text += "0 end\n";
  std::string error;
  return *sndw::MidiTrackFromText(text, &error);
}

class Summing final : public vorlak::audio::midi::SequencerSink {
 public:
  void ShortMessage(DWORD message) override { sum += message; }
  void LongMessage(const std::uint8_t*, std::uint32_t) override {}
  void CuePoint(const char*, std::uint16_t) override {}
  std::uint64_t sum = 0;
};

void BM_SequencerDispatch(benchmark::State& state) {
  const std::vector<std::uint8_t> track = DenseTrack();
  vorlak::audio::midi::Sequencer sequencer(96, {std::span<const std::uint8_t>(track)});
  Summing sink;
  sequencer.SetSink(&sink);
  for (auto _ : state) {
    sequencer.Seek(0, false);
    sequencer.Advance(0, true, false);
    while (!sequencer.AllEnded()) sequencer.Advance(sequencer.MsToNextEvent(), true, false);
    benchmark::DoNotOptimize(sink.sum);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SequencerDispatch);

// The same bytes walked as simply as they can be (delta, status, two data
// bytes), each message handed to the same sink through the same interface.
void BM_PlainEventLoop(benchmark::State& state) {
  const std::vector<std::uint8_t> track = DenseTrack();
  Summing summing;
  vorlak::audio::midi::SequencerSink* sink = &summing;
  benchmark::DoNotOptimize(sink);
  for (auto _ : state) {
    std::size_t at = 0;
    for (int i = 0; i < kEvents; ++i) {
      at += 1;  // a one-byte delta
      const DWORD message = track[at] | (DWORD{track[at + 1]} << 8) | (DWORD{track[at + 2]} << 16);
      at += 3;
      sink->ShortMessage(message);
    }
    benchmark::DoNotOptimize(summing.sum);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PlainEventLoop);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_SequencerDispatch", "BM_PlainEventLoop"}});
}
