// A call on a component instance through the registry's entry point against
// the same component entry called straight through a function pointer: the
// difference is what the registry adds to every call (goal: under 30 ns).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cinreg/registry_calls.h"
#include "ratio_reporter.h"
#include "registry.h"

namespace {

struct AddArgs {
  ComponentInstance instance;
  std::int32_t a;
  std::int32_t b;
};

std::int32_t Add(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  if (selector < 0) return 0;  // open, close: nothing to do
  const auto* add = static_cast<const AddArgs*>(args);
  return add->a + add->b + static_cast<std::int32_t>(target & 1);
}

// Opens one instance of a component registered for the run.
class OpenInstance {
 public:
  OpenInstance() {
    ComponentDescriptor descriptor{};
    descriptor.type = CIN_FOUR_CC('b', 'n', 'c', 'h');
    descriptor.entry = &Add;
    CinRegisterArgs registration{&descriptor, kCinForEveryone, nullptr, nullptr};
    CinComponentRef component{
        static_cast<std::uint32_t>(cinreg::_EntryPoint(kCinRegistry, kCMgrRegisterComponent, &registration))};
    instance_ = static_cast<ComponentInstance>(cinreg::_EntryPoint(kCinRegistry, kCMgrOpen, &component));
  }
  ~OpenInstance() { cinreg::TheRegistry().TerminateAll(); }
  ComponentInstance instance() const { return instance_; }

 private:
  ComponentInstance instance_ = 0;
};

void BM_RegistryInstanceCall(benchmark::State& state) {
  const OpenInstance open;
  if (open.instance() == 0) state.SkipWithError("no instance");
  AddArgs args{open.instance(), 1, 2};
  for (auto _ : state) {
    benchmark::DoNotOptimize(args);
    benchmark::DoNotOptimize(cinreg::_EntryPoint(kCinDataHandler, 0, &args));
  }
}
BENCHMARK(BM_RegistryInstanceCall);

void BM_DirectEntryCall(benchmark::State& state) {
  AddArgs args{0, 1, 2};
  ComponentEntryProc entry = &Add;
  for (auto _ : state) {
    benchmark::DoNotOptimize(entry);  // a call through a pointer, as a caller holding it would make
    benchmark::DoNotOptimize(args);
    benchmark::DoNotOptimize(entry(kCinDataHandler, 0, 0, &args));
  }
}
BENCHMARK(BM_DirectEntryCall);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_RegistryInstanceCall", "BM_DirectEntryCall"}});
}
