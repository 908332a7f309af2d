// One pass of the game's sound thread with sixteen background sounds
// playing and every one still ramping, against a pass that finds nothing
// to ramp. The goal: a ramping pass well under 1% of the thread's 50 ms
// period (500 microseconds).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "platform/testing/audio.h"
#include "ratio_reporter.h"
#include "res/res.h"
#include "session/engine_session.h"
#include "sine_tone.h"
#include "sound/sound_manager.h"
#include "sound_writer.h"
#include "world.h"

namespace {

constexpr int kSounds = 16;
constexpr std::uint32_t kRate = 22050;

// Sixteen looping tones in an archive of a folder of its own, playing as
// one set on the null device.
class PlayingSet {
 public:
  PlayingSet() {
    char pattern[] = "/tmp/sound_ramp_bench.XXXXXX";
    folder_ = mkdtemp(pattern) != nullptr ? pattern : "";
    platform::test_hooks::UseWaveOutputs({});
    audioInit();
    worldw::World world;
    worldw::WorldArchive archive{"sounds.vlk", {}};
    for (int i = 0; i < kSounds; ++i) {
      const auto samples = worldw::SineTone(200.0 + 20 * i, kRate, kRate, 6000.0);
      archive.resources.push_back(worldw::WorldResource{game::kSoundResourceType, static_cast<std::uint16_t>(i + 1),
                                                        "", *sndw::WriteWave(sndw::Pcm16Sound(kRate, 1, samples))});
      ids_.push_back(static_cast<std::int16_t>(i + 1));
    }
    world.archives.push_back(archive);
    worldw::WriteWorld(world, folder_);
    archive_ = resOpenArchive(FileSpec((folder_ + "/sounds.vlk").c_str()), 1);
    manager_ = std::make_unique<game::ASoundManager>(game::SoundSettings{});
    volumes_.assign(kSounds, 0);
    balances_.assign(kSounds, 0);
    Play(0);
  }
  ~PlayingSet() {
    manager_.reset();
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
    audioTerm();
    platform::test_hooks::UseDesktopWaveOutputs();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // The same set at another volume: every sound ramps toward it.
  void Play(std::int16_t volume) {
    volumes_.assign(kSounds, volume);
    balances_.assign(kSounds, volume == 0 ? 256 : -256);
    manager_->PlaySoundSet(0, kSounds, ids_.data(), 1, 256, volumes_.data(), balances_.data(), 0);
  }
  game::ASoundManager& manager() { return *manager_; }

 private:
  std::string folder_;
  ResArchive archive_ = 0;
  std::vector<std::int16_t> ids_, volumes_, balances_;
  std::unique_ptr<game::ASoundManager> manager_;
};

PlayingSet* gSet = nullptr;

void BM_RampPassSixteenSounds(benchmark::State& state) {
  std::int16_t volume = 30000;
  gSet->Play(volume);
  for (auto _ : state) {
    if (!gSet->manager().IsRampPending()) {
      state.PauseTiming();
      volume = volume == 0 ? 30000 : 0;
      gSet->Play(volume);
      state.ResumeTiming();
    }
    gSet->manager().RampStep();
  }
}
BENCHMARK(BM_RampPassSixteenSounds);

void BM_RampPassNothingToRamp(benchmark::State& state) {
  gSet->Play(256);
  while (gSet->manager().IsRampPending()) gSet->manager().RampStep();
  for (auto _ : state) gSet->manager().RampStep();
}
BENCHMARK(BM_RampPassNothingToRamp);

}  // namespace

int main(int argc, char** argv) {
  vorlak::EngineSession session;
  PlayingSet set;
  gSet = &set;
  // Goal: the ramping pass under 500 microseconds (1% of the 50 ms period).
  const int result = velmor::bench::RunWithRatios(argc, argv, {{"BM_RampPassSixteenSounds", "BM_RampPassNothingToRamp"}});
  gSet = nullptr;
  return result;
}
