// The Windows thread that keeps an output driver fed: it runs the driver's
// pass (read the device position, tell the mixer when it moved), which
// answers how long the thread may sleep before the next one: until the
// mixer next needs it, at least a period. It is made suspended with the
// driver's open, runs while the driver plays and idles, without waking,
// while it does not.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "win/kernel.h"
#include "platform/lock_order.h"

namespace vorlak::audio::drivers {

class FeederThread {
 public:
  // The pass answers the milliseconds until the next one is due.
  using Pass = std::function<DWORD()>;
  // Null when the thread or its wake event cannot be made.
  static std::unique_ptr<FeederThread> Make(int priority, DWORD periodMs, Pass pass);
  // Ends the thread and waits for it; never call it from the pass.
  ~FeederThread();
  FeederThread(const FeederThread&) = delete;
  FeederThread& operator=(const FeederThread&) = delete;

  // Passes run every period from now on.
  void Resume();
  // No pass starts after this returns, unless resumed. A pass already
  // running finishes: callers hold the driver's lock, so it is not inside it.
  void Pause();
  // A pass runs now rather than when the last one said (the mixer needs it
  // sooner); nothing while paused.
  void Nudge();

  // For tests: wakes the thread and returns once it has gone through one
  // turn that began after the call (a pass when it runs, nothing when paused).
  void RunOneTurn();
  // For tests: while held, every feeder runs only by RunOneTurn; a wake
  // asked for is noted instead (WakeAsked).
  static void Hold(bool hold);
  DWORD LastWaitMs() const { return lastWaitMs_; }
  bool WakeAsked() const { return wakeAsked_; }
  std::uint64_t Passes() const { return passes_; }

 private:
  FeederThread(DWORD periodMs, Pass pass);
  static DWORD Main(LPVOID self);
  void Loop();
  // Ends the thread's sleep now, or notes that it was asked to while held.
  void Wake();

  DWORD periodMs_;
  Pass pass_;
  HANDLE wake_ = nullptr;
  HANDLE thread_ = nullptr;
  std::atomic<bool> started_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> quit_{false};
  std::atomic<DWORD> lastWaitMs_{0};
  std::atomic<bool> wakeAsked_{false};
  std::atomic<std::uint64_t> passes_{0};

  // Turns asked for by tests and turns done since.
  platform::RankedMutex turnMutex_{platform::LockRank::kEngineFeederTurn};
  platform::ConditionVariable turnDone_;
  std::uint64_t turnsAsked_ = 0;
  std::uint64_t turnsDone_ = 0;
};

}  // namespace vorlak::audio::drivers
