#include "audio/drivers/feeder_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/drivers/drivers_test_hooks.h"
#include "audio/drivers/feeder_thread.h"
#include "platform/lock_order.h"

namespace vorlak::audio::drivers {
namespace {

struct Feeders {
  platform::RankedMutex mutex{platform::LockRank::kEngineFeeders};
  std::vector<FeederThread*> alive;
};

Feeders& TheFeeders() {
  // Never destroyed: a program that exits with a device still open ends its
  // feeders from the mixer's own static state, after this would be gone.
  static Feeders* feeders = new Feeders;
  return *feeders;
}

}  // namespace

void FeederRegistry::Add(FeederThread* feeder) {
  Feeders& feeders = TheFeeders();
  std::lock_guard lock(feeders.mutex);
  feeders.alive.push_back(feeder);
}

void FeederRegistry::Remove(FeederThread* feeder) {
  Feeders& feeders = TheFeeders();
  std::lock_guard lock(feeders.mutex);
  std::erase(feeders.alive, feeder);
}

void FeederRegistry::RunEveryFeederOnce() {
  std::vector<FeederThread*> alive;
  {
    Feeders& feeders = TheFeeders();
    std::lock_guard lock(feeders.mutex);
    alive = feeders.alive;
  }
  // Feeders are made and ended by the thread that calls this.
  for (FeederThread* feeder : alive) feeder->RunOneTurn();
}

namespace test_hooks {

void RunOutputFeedersOnce() { FeederRegistry::RunEveryFeederOnce(); }

void HoldOutputFeeders(bool hold) {
  FeederThread::Hold(hold);
  if (hold) return;
  // Asleep without end, they take up their timed sleeps again.
  Feeders& feeders = TheFeeders();
  std::lock_guard lock(feeders.mutex);
  for (FeederThread* feeder : feeders.alive) feeder->Nudge();
}

std::optional<FeederSleep> OnlyOutputFeederSleep() {
  Feeders& feeders = TheFeeders();
  std::lock_guard lock(feeders.mutex);
  if (feeders.alive.size() != 1) return std::nullopt;
  const FeederThread& feeder = *feeders.alive.front();
  return FeederSleep{feeder.LastWaitMs(), feeder.WakeAsked(), feeder.Passes()};
}

}  // namespace test_hooks
}  // namespace vorlak::audio::drivers
