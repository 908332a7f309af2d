// The registry's state for its process and the operations its entry point
// and its start and stop functions are made of. One lock guards the tables
// (the movie library opens instances from its own threads); calls on an
// instance do not take it, only the instance table's own (instance_table.h).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "cinreg/registry_calls.h"
#include "component_table.h"
#include "instance_table.h"
#include "library_table.h"
#include "platform/lock_order.h"

namespace cinreg {

struct TaskSlot {
  std::uint32_t thread = 0;  // 0: free
  std::uint32_t uses = 0;
};

class Registry {
 public:
  using Lock = std::unique_lock<platform::RankedRecursiveMutex>;
  Lock Hold() { return Lock(mutex_); }

  // Registration (the lock is taken inside).
  std::uint32_t RegisterComponent(const ComponentDescriptor& descriptor, std::uint16_t flags,
                                  CinReceiveEntryProc receiveCore, CinReceiveEntryProc receiveRegistry);
  std::int32_t RegisterFile(const char* path, std::uint16_t flags);
  std::int32_t Unregister(std::uint32_t component);

  // Instances.
  ComponentInstance Open(std::uint32_t component);
  std::int32_t Close(ComponentInstance instance);
  ComponentInstance OpenFirstMatching(FourCharCode type, FourCharCode subtype);
  std::int32_t LoadLibraryOf(std::uint32_t component);
  std::int32_t ReleaseLibrary(int number);
  std::int32_t LibraryModule(int number);

  // Questions and small changes.
  std::int32_t Hide(std::uint32_t component, std::uint32_t witness);
  std::int32_t Unhide(std::uint32_t component);
  std::int32_t MakeDefault(std::uint32_t component, std::uint16_t flags);
  std::int32_t OpenCount(std::uint32_t component);
  std::int32_t CountMatching(const ComponentDescriptor* pattern);
  std::uint32_t FindNext(std::uint32_t after, const ComponentDescriptor* pattern);
  std::int32_t Describe(std::uint32_t component, ComponentDescriptor* description);
  std::int32_t TakeInstanceError(ComponentInstance instance);
  std::int32_t SetInstanceError(ComponentInstance instance, std::int16_t error);
  std::int32_t InstanceStorage(ComponentInstance instance, std::uintptr_t* storage);
  std::int32_t SetInstanceStorage(ComponentInstance instance, std::uintptr_t storage);
  std::int32_t RefValue(std::uint32_t component);
  std::int32_t SetRefValue(std::uint32_t component, std::uint32_t value);
  std::uint32_t ChangeCount();

  // Life cycle (life_cycle.cpp, discovery.cpp).
  std::int32_t StartTask();
  void StopTask();
  void StopTaskWholly();
  void TerminateAll();
  void Discover();
  void ScanDirectory(const char* directory);

  // The load-time setting: component files stay loaded for the registry's life.
  void SetDebugging(bool debugging);
  bool debugging();
  // The module whose entry components receive as the movie library's; tests
  // stand another in for it.
  void SetCoreModuleName(const char* name);

 private:
  // A component id or an instance's component: the record index, or kNone.
  int ResolveComponent(std::uint32_t value);
  // Loads a component's file and takes its entry and receivers afresh.
  bool LoadForUse(int index, int* libraryNumber);
  CinEntryProc CoreEntry();
  void ReleaseComponentUse(int index);
  // Of two "vhdw" components with one key, the one with the lower version goes.
  std::uint32_t KeepNewerVideoHardware(int added);
  void StopTaskLocked(std::size_t slot);

  platform::RankedRecursiveMutex mutex_{platform::LockRank::kComponentRegistry};
  ComponentTable components_;
  InstanceTable instances_;
  LibraryTable libraries_;
  std::uint32_t changeCount_ = 0;
  CinEntryProc coreEntry_ = nullptr;
  const char* coreModuleName_ = "CINCORE";
  int registeringLibrary_ = kNone;
  int registeringIndex_ = kNone;
  bool debugging_ = false;
  std::array<TaskSlot, 16> tasks_{};
  int taskCount_ = 0;

  friend std::int32_t CallInstance(std::uint16_t, std::int16_t, void*);
};

Registry& TheRegistry();

// The instance path of the entry point: resolves the instance without the
// lock and passes the call on to the component.
std::int32_t CallInstance(std::uint16_t interfaceCode, std::int16_t selector, void* args);

// The registry's entry. Components receive this one, not the exported
// name, so another module's `_EntryPoint` (the movie library has one) can
// never stand in for it.
std::int32_t RegistryEntry(std::uint16_t interfaceCode, std::int16_t selector, void* args);
// The export that the program and the movie library look up by name.
extern "C" CIN_EXPORT std::int32_t _EntryPoint(std::uint16_t interfaceCode, std::int16_t selector, void* args);

// The start and stop exports.
extern "C" CIN_EXPORT std::int32_t _CMgrInitialize();
extern "C" CIN_EXPORT void _CMgrTerminate();
extern "C" CIN_EXPORT void _CMgrTerminateTask();

// Reads the load-time setting from CVW.INI.
void ReadLoadTimeSettings();

}  // namespace cinreg
