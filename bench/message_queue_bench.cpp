// Posting and delivering 100,000 messages through the framework's queue
// (priority bands, first in first out within each, recycled records)
// against a std::priority_queue of the same records ordered by priority and
// posting order. Both hand every message to its target's HandleMessage.
// Two shapes: a burst (everything posted, then everything delivered) and a
// steady stream (each message delivered before the next is posted).
#include <cstdint>
#include <queue>
#include <vector>

#include "entity/entity.h"
#include "messages/message_queue.h"
#include "ratio_reporter.h"

namespace {

constexpr std::int64_t kMessages = 100000;
constexpr std::int16_t kPriorities[] = {6, 4, 3, 0, 6, 3};

class Counter : public TEntity {
 public:
  std::int16_t HandleMessage(TMessage* message) override {
    sum_ += message->code;
    return 0;
  }
  std::int64_t sum_ = 0;
};

std::int16_t PriorityOf(std::int64_t i) { return kPriorities[i % 6]; }

// The baseline's record: the same fields, plus the posting order that a
// heap needs to keep equal priorities first in, first out.
struct Entry {
  TMessage message;
  std::uint64_t order;
};
struct DeliveredLater {
  bool operator()(const Entry& a, const Entry& b) const {
    return a.message.priority != b.message.priority ? a.message.priority < b.message.priority : a.order > b.order;
  }
};
using BaselineQueue = std::priority_queue<Entry, std::vector<Entry>, DeliveredLater>;

BaselineQueue ReservedBaseline() {
  std::vector<Entry> storage;
  storage.reserve(kMessages);
  return BaselineQueue(DeliveredLater{}, std::move(storage));
}

void PostToBaseline(BaselineQueue& queue, Counter& target, std::int64_t i, std::uint64_t order) {
  Entry entry{};
  entry.message.target = &target;
  entry.message.code = static_cast<std::int16_t>(i & 0x3FF);
  entry.message.priority = PriorityOf(i);
  entry.order = order;
  queue.push(entry);
}

void DeliverFromBaseline(BaselineQueue& queue) {
  Entry entry = queue.top();
  queue.pop();
  entry.message.target->HandleMessage(&entry.message);
}

void BM_QueueBurst(benchmark::State& state) {
  TMessageQueue queue;
  queue.InitCache(0);
  Counter target;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kMessages; ++i)
      queue.Post(nullptr, &target, static_cast<std::int16_t>(i & 0x3FF), 0, 0, Point{0, 0}, 0, 0, PriorityOf(i), 0, 0,
                 0);
    queue.DispatchAll();
  }
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueueBurst)->Unit(benchmark::kMillisecond);

void BM_PriorityQueueBurst(benchmark::State& state) {
  BaselineQueue queue = ReservedBaseline();
  Counter target;
  std::uint64_t order = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kMessages; ++i) PostToBaseline(queue, target, i, order++);
    while (!queue.empty()) DeliverFromBaseline(queue);
  }
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PriorityQueueBurst)->Unit(benchmark::kMillisecond);

void BM_QueueSteady(benchmark::State& state) {
  TMessageQueue queue;
  queue.InitCache(0);
  Counter target;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kMessages; ++i) {
      queue.Post(nullptr, &target, static_cast<std::int16_t>(i & 0x3FF), 0, 0, Point{0, 0}, 0, 0, PriorityOf(i), 0, 0,
                 0);
      queue.DispatchAll();
    }
  }
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueueSteady)->Unit(benchmark::kMillisecond);

void BM_PriorityQueueSteady(benchmark::State& state) {
  BaselineQueue queue = ReservedBaseline();
  Counter target;
  std::uint64_t order = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kMessages; ++i) {
      PostToBaseline(queue, target, i, order++);
      while (!queue.empty()) DeliverFromBaseline(queue);
    }
  }
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PriorityQueueSteady)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(
      argc, argv, {{"BM_QueueBurst", "BM_PriorityQueueBurst"}, {"BM_QueueSteady", "BM_PriorityQueueSteady"}});
}
