// The music event ring under load: 20,000 stamped words through a
// medium's pending list, in passes of 400 as the generation makes them
// (each pass's words out of order within its half second), each pass moved
// into the ring and sent from it by the ring's task; against sorting the
// same words and copying them out.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/music_channels.h"
#include "music/music_output.h"
#include "music/pending_music_events.h"
#include "platform/testing/clock.h"
#include "ratio_reporter.h"

namespace {

using namespace cincore::music;

constexpr std::uint32_t kWords = 20000;
constexpr std::uint32_t kWordsAPass = 400;
constexpr std::uint32_t kPassMs = 500;
std::uint64_t gSent = 0;

const MusicMidiCalls kCounting{
    [](LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, DWORD word) -> MMRESULT {
      gSent += word;
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, LPDWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](HMIDIOUT, DWORD) -> MMRESULT { return MMSYSERR_NOERROR; },
    [](UINT_PTR, LPMIDIOUTCAPSA, UINT) -> MMRESULT { return MMSYSERR_NOERROR; }};

// Clock times pass by pass, out of order within each pass's half second, as
// notes and their ends give them.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Events() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
  for (std::uint32_t i = 0; i < kWords; ++i) {
    const std::uint32_t pass = i / kWordsAPass;
    events.emplace_back(pass * kPassMs + (i * 7919) % kPassMs, 0x90 | (i % 128) << 8);
  }
  return events;
}

void BM_MusicRing(benchmark::State& state) {
  platform::test_hooks::UseManualClock(20000);
  UseMusicMidiCalls(&kCounting);
  MusicEventRing* ring = TakeMusicRing();
  const auto events = Events();
  PendingMusicEvents pending;
  pending.MakeBlock();
  for (auto _ : state) {
    for (std::uint32_t first = 0; first < kWords; first += kWordsAPass) {
      for (std::uint32_t i = first; i < first + kWordsAPass; ++i) pending.Insert(events[i].first, events[i].second);
      const std::uint32_t passEnd = (first / kWordsAPass + 1) * kPassMs;
      while (pending.Size() > 0 || !ring->Empty()) {
        pending.FlushInto(*ring, passEnd);
        MusicTimerCallback(0, 0, kRingTaskOwner, nullptr, 0);
      }
    }
    benchmark::DoNotOptimize(gSent);
  }
  ReleaseMusicRing();
  UseMusicMidiCalls(nullptr);
  platform::test_hooks::UseRealClock();
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_MusicRing);

void BM_SortAndCopy(benchmark::State& state) {
  const auto events = Events();
  std::vector<std::uint32_t> out(kWords);
  for (auto _ : state) {
    auto sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::uint32_t i = 0; i < kWords; ++i) out[i] = sorted[i].second;
    for (const std::uint32_t word : out) gSent += word;
    benchmark::DoNotOptimize(gSent);
  }
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_SortAndCopy);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_MusicRing", "BM_SortAndCopy"}});
}
