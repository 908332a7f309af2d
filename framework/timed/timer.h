// TTimer: messages delivered after a delay. An entity asks for an event
// code to be posted to an entity so many milliseconds from now; the run
// loop calls Process once per pass, which posts every message that has come
// due into the message queue at priority 3, in order of due time and, at
// equal times, in the order scheduled. The timer's clock stands still while
// the application is paused (in the background), so delays do not run out
// there.
//
// Time is the OS manager's millisecond clock minus the time spent paused.
// It is kept in 64 bits, so a delay that reaches past the 32-bit clock's
// wrap still waits its whole length.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class TEntity;
struct TTimerDue;
struct TTimerNode;

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // Room for nodeCount pending messages; drops any pending ones. 1 (with
  // the error reported) when memory ran out.
  std::int16_t Init(std::uint32_t nodeCount);
  // Posts code to target after delay ms; the sender defaults to the
  // application. 1 (nothing scheduled) for a null target or when every
  // node is in use.
  std::int16_t Schedule(TEntity* target, std::uint32_t delayMs, std::int16_t shortParameter, std::int16_t code,
                        std::int16_t flags, TEntity* sender);
  // Unless paused, posts every message due strictly before now.
  void Process();
  // How long until Process would post the first pending message: 0 when
  // one is due; none while paused or with nothing pending.
  std::optional<std::uint32_t> TimeToNextDue();
  // Nested: as many Resume calls as Pause calls restart the clock.
  void Pause();
  void Resume();
  // The timer's time in ms (frozen while paused).
  std::uint32_t Now();
  // Cancels every pending message for the entity; those it sent to others
  // still arrive, with no sender: none reaches or names an entity that is
  // gone.
  void RemoveEntity(const TEntity* entity);

  std::uint32_t Pending() const;
  std::uint32_t Capacity() const;
  bool IsPaused() const { return pauseCount_ != 0; }

 private:
  std::uint64_t Clock();
  std::uint64_t Elapsed();
  void TakeFirst();

  std::vector<TTimerNode> pool_;
  std::vector<std::uint32_t> free_;  // free nodes of the pool
  std::vector<TTimerDue> due_;       // pending nodes, a heap ordered by due time, then by scheduling order
  std::uint64_t scheduled_ = 0;      // scheduling order of the next node
  std::uint32_t pauseCount_ = 0;
  std::uint64_t frozenTime_ = 0;   // the elapsed time at the first Pause
  std::uint64_t pauseStart_ = 0;   // the clock at the first Pause
  std::uint64_t pausedTotal_ = 0;  // time spent paused, taken off the clock
  std::uint64_t currentTime_ = 0;  // the elapsed time at the start of Process
  std::uint32_t lastClockReading_ = 0;
  std::uint64_t clock_ = 0;  // the OS clock carried past its 32-bit wrap
  bool clockStarted_ = false;
};

// The program's timer while it exists (the application makes it).
extern TTimer* gTimer;
