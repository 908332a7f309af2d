// Locking and unlocking a memory handle, against locking and unlocking a
// plain mutex: both are the price of touching shared data safely once.
#include <mutex>

#include "ratio_reporter.h"
#include "mem/mem.h"

namespace {

void BM_MemLockUnlock(benchmark::State& state) {
  if (memInit(800, 0) != 0) {
    state.SkipWithError("memory manager did not start");
    return;
  }
  const MemHandle handle = memAllocHandle(64);
  for (auto _ : state) {
    benchmark::DoNotOptimize(memLock(handle));
    memUnlock(handle);
  }
  state.SetItemsProcessed(state.iterations());
  memFreeHandle(handle);
  memTerm();
}
BENCHMARK(BM_MemLockUnlock);

void BM_MutexLockUnlock(benchmark::State& state) {
  std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexLockUnlock);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_MemLockUnlock", "BM_MutexLockUnlock"}});
}
