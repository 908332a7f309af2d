/*
 * Runs a driver's pass on its own Windows thread, which sleeps on an auto-reset event for as long
 * as the last pass answered, never less than the period. Make builds the object, the event and a
 * suspended thread, then registers the feeder; the destructor unregisters it, sets quit and
 * signals, and joins. While the shared held flag is set, the loop waits without a timeout and
 * wakes are only noted. Tests then drive turns through RunOneTurn, which counts turns asked under
 * turnMutex_ and waits until the loop records them done.
 */
#include "audio/drivers/feeder_thread.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "audio/drivers/feeder_registry.h"

namespace vorlak::audio::drivers {
namespace {

// Shared by every feeder, so one Hold call holds them all.
std::atomic<bool> held{false};

}  // namespace

FeederThread::FeederThread(DWORD periodMs, Pass pass) : periodMs_(periodMs), pass_(std::move(pass)) {}

std::unique_ptr<FeederThread> FeederThread::Make(int priority, DWORD periodMs, Pass pass) {
  std::unique_ptr<FeederThread> feeder(new (std::nothrow) FeederThread(periodMs, std::move(pass)));
  if (feeder == nullptr) return nullptr;
  feeder->wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (feeder->wake_ == nullptr) return nullptr;
  feeder->thread_ = CreateThread(nullptr, 0, &FeederThread::Main, feeder.get(), CREATE_SUSPENDED, nullptr);
  if (feeder->thread_ == nullptr) return nullptr;
  SetThreadPriority(feeder->thread_, priority);  // best effort
  FeederRegistry::Add(feeder.get());
  return feeder;
}

FeederThread::~FeederThread() {
  if (thread_ != nullptr) {
    FeederRegistry::Remove(this);
    quit_ = true;
    SetEvent(wake_);
    // A thread still suspended never reaches the quit check, and the wait below would not return.
    if (!started_) ResumeThread(thread_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (wake_ != nullptr) CloseHandle(wake_);
}

void FeederThread::Resume() {
  running_ = true;
  if (!started_) {
    started_ = true;
    ResumeThread(thread_);
  }
  Wake();
}

void FeederThread::Pause() { running_ = false; }

void FeederThread::Nudge() {
  if (running_) Wake();
}

void FeederThread::Wake() {
  if (held) {
    wakeAsked_ = true;
  } else {
    SetEvent(wake_);
  }
}

void FeederThread::Hold(bool hold) { held = hold; }

void FeederThread::RunOneTurn() {
  std::unique_lock lock(turnMutex_);
  const std::uint64_t asked = ++turnsAsked_;
  if (!started_) return;  // a thread never resumed has nothing to do
  SetEvent(wake_);
  // Only a guard against a wedged thread; a turn takes microseconds.
  turnDone_.wait_for(lock, std::chrono::seconds(30), [&] { return turnsDone_ >= asked; });
}

DWORD FeederThread::Main(LPVOID self) {
  static_cast<FeederThread*>(self)->Loop();
  return 0;
}

void FeederThread::Loop() {
  DWORD waitMs = periodMs_;
  for (;;) {
    // Paused or held, only a signal of the event ends the wait.
    WaitForSingleObject(wake_, running_ && !held ? waitMs : INFINITE);
    if (quit_) return;
    std::uint64_t asked = 0;
    {
      std::lock_guard lock(turnMutex_);
      // Taken before the pass, so a turn asked during the pass is not marked done until the loop
      // goes round again; its signal makes that next wait return at once.
      asked = turnsAsked_;
    }
    waitMs = periodMs_;
    if (running_) {
      wakeAsked_ = false;
      // With a 10 ms period, a pass answering 3 still sleeps 10.
      waitMs = std::max(pass_(), periodMs_);
      lastWaitMs_ = waitMs;
      ++passes_;
    }
    {
      std::lock_guard lock(turnMutex_);
      turnsDone_ = asked;
    }
    turnDone_.notify_all();
  }
}

}  // namespace vorlak::audio::drivers
