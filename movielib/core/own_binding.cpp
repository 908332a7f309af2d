/*
 * Holds two atomic entry pointers that start at Unbound, which answers CIN_CORE_UNBOUND.
 * BindOwnEntries swaps in the `_EntryPoint` of modules already loaded, and each call goes through
 * whichever pointer is current.
 */
#include "own_binding.h"

#include <atomic>

#include "cincore/core_calls.h"
#include "win/kernel.h"

namespace cincore {
namespace {

std::int32_t Unbound(std::uint16_t, std::int16_t, void*) { return CIN_CORE_UNBOUND; }

std::atomic<CinEntryProc> gCore{Unbound};
std::atomic<CinEntryProc> gRegistry{Unbound};

CinEntryProc EntryOf(const char* moduleName) {
  const HMODULE module = GetModuleHandleA(moduleName);
  const FARPROC entry = module != nullptr ? GetProcAddress(module, "_EntryPoint") : nullptr;
  // A module that is not loaded, or that lacks the export, leaves Unbound in place, so a call
  // never goes through null.
  return entry != nullptr ? reinterpret_cast<CinEntryProc>(entry) : Unbound;
}

}  // namespace

void BindOwnEntries() {
  gRegistry = EntryOf("CINREG");
  gCore = EntryOf("CINCORE");
}

void UnbindOwnEntries() {
  gRegistry = Unbound;
  gCore = Unbound;
}

std::int32_t CallCore(std::int16_t selector, void* args) { return gCore.load()(0, selector, args); }

// A null entry becomes Unbound, so later calls still answer unbound.
CinEntryProc ReplaceRegistryEntry(CinEntryProc entry) { return gRegistry.exchange(entry != nullptr ? entry : Unbound); }

std::int32_t CallRegistry(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  return gRegistry.load()(interfaceCode, selector, args);
}

}  // namespace cincore
