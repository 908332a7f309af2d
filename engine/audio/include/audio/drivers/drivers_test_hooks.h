// Hooks for tests of the output drivers and of the game sounds over them.
// Production code never calls these.
#pragma once

#include <cstdint>
#include <optional>

namespace vorlak::audio::drivers::test_hooks {

// Gives every open driver's feeder thread one turn and waits for it: each
// playing driver reads its device position and feeds the mixer, on its own
// thread, as it does every period. With the manual clock standing still
// this is the only way the feeders run.
void RunOutputFeedersOnce();

// While held, a feeder runs only when a test gives it a turn: a wake asked
// for meanwhile (by its device, the mixer or the start) is noted, and its
// sleep has no end. A test then plays the device for as long as the feeder
// would have slept, or until it was asked to wake, and gives it its turn.
void HoldOutputFeeders(bool hold);

struct FeederSleep {
  std::uint32_t waitMs = 0;  // what its last pass chose to sleep
  bool wakeAsked = false;    // since that pass
  std::uint64_t passes = 0;  // since it was made
};
// The feeder of the one driver open, none while there is none or several.
std::optional<FeederSleep> OnlyOutputFeederSleep();

}  // namespace vorlak::audio::drivers::test_hooks
