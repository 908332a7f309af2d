// The lookup every call on a component instance makes, under the instance
// table's shared lock, against the same handle-table lookup without a lock:
// the cost of the lock-free slot read the table made before it moved onto
// the layer's handle table. The lock must leave a whole call through the
// registry within its 30 ns (registry_bench).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "instance_table.h"
#include "ratio_reporter.h"

namespace {

std::int32_t LookupBenchEntry(std::uint16_t, std::int16_t, std::uintptr_t, void*) { return 0; }

void BM_InstanceLookup(benchmark::State& state) {
  cinreg::InstanceTable table;
  const ComponentInstance instance = table.Take(0, &LookupBenchEntry, 0x80, 1);
  for (auto _ : state) {
    ComponentEntryProc entry = nullptr;
    std::uintptr_t storage = 0;
    benchmark::DoNotOptimize(table.Lookup(instance, &entry, &storage));
    benchmark::DoNotOptimize(entry);
    benchmark::DoNotOptimize(storage);
  }
}
BENCHMARK(BM_InstanceLookup);

void BM_UnlockedInstanceFind(benchmark::State& state) {
  platform::HandleTable<cinreg::InstanceRecord, 0, std::unique_ptr<cinreg::InstanceRecord>, cinreg::InstanceKeys> table;
  auto record = std::make_unique<cinreg::InstanceRecord>();
  record->entry = &LookupBenchEntry;
  record->tag = 0x80;
  const std::uint64_t instance = table.Add(std::move(record));
  for (auto _ : state) {
    ComponentEntryProc entry = nullptr;
    std::uintptr_t storage = 0;
    const cinreg::InstanceRecord* found = table.Find(instance);
    if (found != nullptr) {
      entry = found->entry;
      storage = found->storage.load(std::memory_order_relaxed);
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(entry);
    benchmark::DoNotOptimize(storage);
  }
}
BENCHMARK(BM_UnlockedInstanceFind);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_InstanceLookup", "BM_UnlockedInstanceFind"}});
}
