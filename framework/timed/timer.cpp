/*
 * Holds delayed messages in a fixed pool of nodes, a stack of free pool indices, and a min-heap of
 * due entries that refer to the nodes by index. Schedule takes a free index, fills the node and
 * pushes an entry stamped with the elapsed time plus the delay and a rising order number. Process
 * pops every entry due strictly before the current elapsed time, returns its index to the free
 * stack and posts the message to gMessageQueue. Elapsed time is the OS clock widened to 64 bits,
 * minus the time spent paused, and it is frozen while paused. Init must run first: with an empty
 * pool, Schedule fails.
 */
#include "timed/timer.h"

#include <algorithm>
#include <functional>
#include <new>

#include "entity/entity.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "support/report_error.h"
#include "timed/timer_node.h"

TTimer* gTimer = nullptr;

namespace {

// A step of the OS clock this large is the clock set back, not a wrap.
constexpr std::uint32_t kClockSetBack = 0x80000000u;

}  // namespace

TTimer::TTimer() = default;
TTimer::~TTimer() = default;

// Each container is built in a local and moved in only once every allocation has succeeded, so a
// bad_alloc leaves the timer as it was.
std::int16_t TTimer::Init(std::uint32_t nodeCount) {
  try {
    std::vector<TTimerNode> pool(nodeCount);
    std::vector<std::uint32_t> free;
    free.reserve(nodeCount);
    // The indices are pushed from nodeCount - 1 down to 0, so back() hands out 0 first. For
    // example, 3 nodes give {2,1,0}. A count of 0 runs no iterations.
    for (std::uint32_t i = nodeCount; i-- > 0;) free.push_back(i);
    std::vector<TTimerDue> due;
    // Each due entry holds a distinct node, so due_ never outgrows this reservation and push_back
    // in Schedule does not reallocate.
    due.reserve(nodeCount);
    pool_ = std::move(pool);
    free_ = std::move(free);
    due_ = std::move(due);
  } catch (const std::bad_alloc&) {
    ReportError("TTimer::Init", 1, 0, "Failed to allocate timer nodes");
    return 1;
  }
  return 0;
}

std::int16_t TTimer::Schedule(TEntity* target, std::uint32_t delayMs, std::int16_t shortParameter, std::int16_t code,
                              std::int16_t flags, TEntity* sender) {
  if (target == nullptr) return 1;
  if (free_.empty()) {
    ReportError("TTimer::Schedule", 0, 0, "No free timer node");
    return 1;
  }
  const std::uint32_t index = free_.back();
  free_.pop_back();
  TTimerNode& node = pool_[index];
  node.flags = flags;
  node.target = target;
  node.sender = sender != nullptr ? sender : gApplication;
  node.shortParameter = shortParameter;
  node.code = code;
  // scheduled_ keeps rising across calls, so two entries due at the same time leave in the order
  // they were scheduled. std::greater makes the heap's front the earliest entry.
  due_.push_back(TTimerDue{Elapsed() + delayMs, scheduled_++, index});
  std::push_heap(due_.begin(), due_.end(), std::greater<>());
  return 0;
}

void TTimer::Process() {
  if (pauseCount_ != 0 || gMessageQueue == nullptr) return;
  // With nothing pending there is nothing to post, and the clock (a real
  // cost on an idle pass) stays unread.
  if (due_.empty()) return;
  // Read once per pass, so the cut-off stays fixed while the loop drains.
  currentTime_ = Elapsed();
  while (!due_.empty() && due_.front().due < currentTime_) {
    // The node is copied before TakeFirst puts its index back on the free stack.
    const TTimerNode node = pool_[due_.front().node];
    TakeFirst();
    gMessageQueue->Post(node.sender, node.target, node.code, 0, node.shortParameter, Point{0, 0}, 0, 0, kPriorityTimed,
                        0, 0, 0);
  }
}

std::optional<std::uint32_t> TTimer::TimeToNextDue() {
  if (pauseCount_ != 0 || due_.empty()) return std::nullopt;
  // Process posts a message once the time is past its due time.
  const std::uint64_t now = Elapsed();
  const std::uint64_t due = due_.front().due;
  if (due < now) return 0;
  // Process needs due < now, so the wait runs one past the due time. With due 110 and now 100, the
  // result is 11. At now 110 it is 1, and from 111 on it is 0.
  const std::uint64_t wait = due - now + 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, UINT32_MAX));
}

void TTimer::TakeFirst() {
  // pop_heap moves the earliest entry to the back, where its index can be freed and the entry
  // dropped.
  std::pop_heap(due_.begin(), due_.end(), std::greater<>());
  free_.push_back(due_.back().node);
  due_.pop_back();
}

void TTimer::Pause() {
  if (pauseCount_ == 0) {
    // Only the outermost Pause records. frozenTime_ equals what Elapsed would have returned at
    // this moment.
    pauseStart_ = Clock();
    frozenTime_ = pauseStart_ - pausedTotal_;
  }
  ++pauseCount_;
}

void TTimer::Resume() {
  // Not paused: there is no pause to end, and no pause start to take the
  // time spent paused from.
  if (pauseCount_ == 0) return;
  if (pauseCount_ > 1) {
    --pauseCount_;
    return;
  }
  // The whole paused span is added at once. Nested Pause and Resume pairs inside it changed only
  // the count.
  pausedTotal_ += Clock() - pauseStart_;
  pauseStart_ = 0;
  pauseCount_ = 0;
}

std::uint32_t TTimer::Pending() const { return static_cast<std::uint32_t>(due_.size()); }

std::uint32_t TTimer::Capacity() const { return static_cast<std::uint32_t>(pool_.size()); }

std::uint32_t TTimer::Now() { return static_cast<std::uint32_t>(Elapsed()); }

void TTimer::RemoveEntity(const TEntity* entity) {
  // Every entry is visited, including kept ones, so the entity is cleared as sender everywhere.
  // Each removed entry's node goes back to the free stack.
  const auto gone = std::remove_if(due_.begin(), due_.end(), [&](const TTimerDue& pending) {
    TTimerNode& node = pool_[pending.node];
    // What it sent to others still arrives, from no one.
    if (node.sender == entity) node.sender = nullptr;
    if (node.target != entity) return false;
    free_.push_back(pending.node);
    return true;
  });
  // When nothing was removed, only senders changed, which leaves the heap order intact.
  if (gone == due_.end()) return;
  due_.erase(gone, due_.end());
  // remove_if compacts the entries without keeping heap order, so the heap is rebuilt.
  std::make_heap(due_.begin(), due_.end(), std::greater<>());
}

std::uint64_t TTimer::Clock() {
  const std::uint32_t reading = osGetTime();
  if (!clockStarted_) {
    clockStarted_ = true;
    clock_ = reading;
  } else if (const std::uint32_t step = reading - lastClockReading_; step < kClockSetBack) {
    clock_ += step;
  }
  lastClockReading_ = reading;
  return clock_;
}

std::uint64_t TTimer::Elapsed() { return pauseCount_ != 0 ? frozenTime_ : Clock() - pausedTotal_; }
