// The music event ring under load: 20,000 stamped words inserted out of
// order into a medium's pending list, moved into the ring as far as it has
// room and sent from it by the ring's task, again and again until all are
// out; against sorting the same words and copying them out.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/music_channels.h"
#include "music/music_output.h"
#include "platform/testing/clock.h"
#include "ratio_reporter.h"

namespace {

using namespace cincore::music;

constexpr std::uint32_t kWords = 20000;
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

// Clock times spread over ten seconds, out of order, as passes of notes give them.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Events() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
  for (std::uint32_t i = 0; i < kWords; ++i) events.emplace_back((i * 7919) % 10000, 0x90 | (i % 128) << 8);
  return events;
}

void BM_MusicRing(benchmark::State& state) {
  platform::test_hooks::UseManualClock(20000);
  UseMusicMidiCalls(&kCounting);
  MusicEventRing* ring = TakeMusicRing();
  const auto events = Events();
  for (auto _ : state) {
    PendingMusicEvents pending;
    for (const auto& [time, word] : events) pending.Insert(time, word);
    while (pending.Size() > 0 || !ring->Empty()) {
      pending.FlushInto(*ring, 20000);
      MusicTimerCallback(0, 0, kRingTaskOwner, nullptr, 0);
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
