/*
 * Registers component files and single components, opens and closes their instances, and keeps the
 * files loaded only while something uses them. RegisterFile loads a file, asks its identification
 * export for descriptors, records the file in libraries_ and registers each descriptor with
 * registeringLibrary_ and registeringIndex_ set so the record remembers where it came from; the
 * file is then freed unless debugging is on. A component's first Open reloads its file through
 * LoadForUse and takes its entry afresh, its last Close drops that file reference, and every call
 * into a component goes through CallInstance. Each public method takes the lock, and nested calls
 * such as Open inside RegisterComponent take it again on the same thread.
 */
#include "registry.h"

#include <cstring>

#include "declaration_reader.h"
#include "win/kernel.h"

namespace cinreg {

namespace {

// Only components of this type have a duplicate key resolved by comparing versions in
// RegisterComponent.
constexpr FourCharCode kVideoHardware = CIN_FOUR_CC('v', 'h', 'd', 'w');

// A component call the registry makes itself, on the instance path, so a
// bad instance answers as it would to any caller.
std::int32_t CallComponent(ComponentInstance instance, std::int16_t selector) {
  CinComponentArgs args{instance, instance};
  // Any interface code but the movie controller's makes a bad instance answer CIN_BAD_INSTANCE
  // rather than 0, so callers here can treat every non-zero answer as failure.
  return CallInstance(kCinImageCodec, selector, &args);
}

}  // namespace

// Built at its first call; every entry point in this module shares this one registry.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::int32_t CallInstance(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  const auto* head = static_cast<const CinInstanceArgs*>(args);
  ComponentEntryProc entry = nullptr;
  std::uintptr_t storage = 0;
  if (head == nullptr || !TheRegistry().instances_.Lookup(head->instance, &entry, &storage) || entry == nullptr) {
    // A dead or unknown instance gets no call: movie controller calls answer 0, all others
    // CIN_BAD_INSTANCE.
    return interfaceCode == kCinMovieController ? 0 : CIN_BAD_INSTANCE;
  }
  // Selectors of 0 and above receive the instance's storage; negative ones receive the instance
  // handle itself.
  const std::uintptr_t target = selector >= 0 ? storage : head->instance;
  try {
    return entry(interfaceCode, selector, target, args);
  } catch (...) {
    // The caller may be C: nothing thrown by a component goes past here.
    return CIN_COMPONENT_FAILED;
  }
}

// Accepts either a component id or an open instance, which names its component; kNone when the
// value is neither.
int Registry::ResolveComponent(std::uint32_t value) {
  const int index = components_.Resolve(value);
  if (index != kNone) return index;
  const InstanceRecord* opened = instances_.Resolve(value);
  return opened != nullptr ? opened->component : kNone;
}

// ---- Registration ----------------------------------------------------------

std::uint32_t Registry::RegisterComponent(const ComponentDescriptor& descriptor, std::uint16_t flags,
                                          CinReceiveEntryProc receiveCore, CinReceiveEntryProc receiveRegistry) {
  Lock lock = Hold();
  bool sameKey = false;
  // sameKey reports whether a record with the same key was already listed; kCinAfterItsType places
  // the new one after those of its type.
  const int index = components_.Add(descriptor, (flags & kCinAfterItsType) != 0, &sameKey);
  if (index == kNone) return 0;
  ++changeCount_;
  ComponentRecord& record = components_.at(index);
  record.receiveCoreEntry = receiveCore;
  record.receiveRegistryEntry = receiveRegistry;
  // Owner 0 belongs to no thread, so StopTaskLocked, which removes only records owned by the
  // stopping thread, leaves it in place.
  record.ownerThread = (flags & kCinForEveryone) != 0 ? 0 : GetCurrentThreadId();
  // kNone for a direct registration; inside RegisterFile these name the file and the descriptor's
  // position so LoadForUse can fetch the entry again later.
  record.libraryIndex = registeringLibrary_;
  record.indexInLibrary = registeringIndex_;
  if (descriptor.type == kVideoHardware && sameKey) return KeepNewerVideoHardware(index);
  return components_.IdOf(index);
}

std::uint32_t Registry::KeepNewerVideoHardware(int added) {
  const ComponentDescriptor key = components_.at(added).descriptor;
  int older = kNone;
  for (int i = components_.First(); i != kNone; i = components_.Next(i)) {
    const ComponentDescriptor& d = components_.at(i).descriptor;
    // Takes the first other record with the same type, subtype and manufacturer; flags play no
    // part in this match.
    if (i != added && d.type == key.type && d.subtype == key.subtype && d.manufacturer == key.manufacturer) {
      older = i;
      break;
    }
  }
  const std::uint32_t addedId = components_.IdOf(added);
  if (older == kNone) return addedId;
  const std::uint32_t olderId = components_.IdOf(older);
  // A component that cannot be opened answers as a bad instance, which loses
  // every comparison.
  auto versionOf = [this](std::uint32_t id) {
    const ComponentInstance instance = Open(id);
    const std::int32_t version = CallComponent(instance, kCinVersion);
    if (instance != 0) Close(instance);
    return version;
  };
  // Example: an existing one answering 9 and a new one answering 2 gives 2 < 9, so the new one is
  // unregistered and 0 returned; 9 against 9 removes the older one.
  const std::int32_t olderVersion = versionOf(olderId);
  const std::int32_t addedVersion = versionOf(addedId);
  // On equal versions the one registered earlier goes. Unregistering fails
  // (and both stay) while the loser is open elsewhere.
  if (addedVersion < olderVersion) {
    Unregister(addedId);
    // The added id stays valid only if its unregistering was refused because it was open.
    return components_.Resolve(addedId) == kNone ? 0 : addedId;
  }
  Unregister(olderId);
  return addedId;
}

std::int32_t Registry::RegisterFile(const char* path, std::uint16_t flags) {
  if (path == nullptr) return -1;
  Lock lock = Hold();
  // A path already in the table, in any letter case, answers -1 without loading the file.
  if (libraries_.Find(path) >= 0) return -1;
  const HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return -1;
  bool added = false;
  auto identify = reinterpret_cast<ComponentIdentifyProc>(GetProcAddress(module, "THNGIDENTIFY2"));
  // The newer export name is preferred; the older one is still accepted.
  if (identify == nullptr) identify = reinterpret_cast<ComponentIdentifyProc>(GetProcAddress(module, "THNGIDENTIFY"));
  if (identify != nullptr) {
    if (std::optional<Declaration> declaration = IdentifyComponents(identify)) {
      // The file enters the table only when its declaration is usable, so a file that declared
      // nothing usable can be tried again, while a valid empty one is answered -1 next time.
      const int library = libraries_.Add(path);
      if (library < 0) {
        FreeLibrary(module);
        return kCinNoMemory;
      }
      added = true;
      for (std::size_t i = 0; i < declaration->descriptors.size(); ++i) {
        // Set again before each descriptor, since RegisterComponent may open and close components,
        // which can run code, before the next one.
        registeringLibrary_ = library;
        registeringIndex_ = static_cast<int>(i);
        RegisterComponent(declaration->descriptors[i], flags, nullptr, nullptr);
      }
      // Reset so later direct registrations are not tied to this file.
      registeringLibrary_ = kNone;
      registeringIndex_ = kNone;
    }
  }
  if (debugging_ && added) {
    // Add appends, so the last entry is this file; holding a count of 1 keeps it loaded until
    // LibraryTable::Clear frees it regardless of count.
    LibraryEntry& entry = libraries_.at(libraries_.size() - 1);
    entry.module = module;
    entry.refCount = 1;
  } else {
    FreeLibrary(module);
  }
  // 0 even when the file declared nothing usable; only an unknown path, a failed load or a full
  // table differ.
  return 0;
}

std::int32_t Registry::Unregister(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return kCinBadComponent;
  if (components_.at(index).openCount != 0) return kCinStillOpen;
  // After removal the id no longer resolves, so a second Unregister answers kCinBadComponent.
  components_.Remove(index);
  ++changeCount_;
  return 0;
}

// ---- Libraries -------------------------------------------------------------

std::int32_t Registry::LoadLibraryOf(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return kCinBadComponent;
  const int library = components_.at(index).libraryIndex;
  // Reference loads the file if no one holds it and answers index + 1; the caller gives it back
  // through ReleaseLibrary.
  const int number = library == kNone ? 0 : libraries_.Reference(library);
  // Directly registered components and files that fail to load both answer 0xFFFF.
  return number == 0 ? 0xFFFF : number;
}

std::int32_t Registry::ReleaseLibrary(int number) {
  Lock lock = Hold();
  return libraries_.Release(number) ? 0 : -1;
}

std::int32_t Registry::LibraryModule(int number) {
  Lock lock = Hold();
  const LibraryEntry* entry = libraries_.ByNumber(number);
  // No module is answered as 0, never as a small number a caller could take
  // for a module handle.
  if (entry == nullptr || entry->refCount == 0) return 0;
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(entry->module));
}

CinEntryProc Registry::CoreEntry() {
  // Looked for again while not found: the movie library may be loaded after
  // the registry started.
  if (coreEntry_ == nullptr) {
    // GetModuleHandleA only finds a module already loaded; it never loads the core library itself.
    if (HMODULE core = GetModuleHandleA(coreModuleName_)) {
      coreEntry_ = reinterpret_cast<CinEntryProc>(GetProcAddress(core, "_EntryPoint"));
    }
  }
  return coreEntry_;
}

bool Registry::LoadForUse(int index, int* libraryNumber) {
  *libraryNumber = 0;
  const int library = components_.at(index).libraryIndex;
  // A direct registration has no file to load and is usable only with an entry.
  if (library == kNone) return components_.at(index).descriptor.entry != nullptr;  // registered directly
  const int number = libraries_.Reference(library);
  if (number <= 0) return false;
  *libraryNumber = number;
  const HMODULE module = libraries_.at(static_cast<std::size_t>(library)).module;
  // The file is identified again because the entry saved at registration pointed into a copy that
  // has since been freed and may load at another address.
  auto identify = reinterpret_cast<ComponentIdentifyProc>(GetProcAddress(module, "THNGIDENTIFY2"));
  if (identify == nullptr) identify = reinterpret_cast<ComponentIdentifyProc>(GetProcAddress(module, "THNGIDENTIFY"));
  ComponentRecord& record = components_.at(index);
  // Cleared first so a failed reload leaves no pointers from an earlier load of the file.
  record.receiveCoreEntry = nullptr;
  record.receiveRegistryEntry = nullptr;
  const std::optional<Declaration> declaration =
      identify != nullptr ? IdentifyComponents(identify) : std::optional<Declaration>();
  // The file may have changed since it was registered: its index must still
  // name a descriptor, and that descriptor an entry.
  if (!declaration || record.indexInLibrary < 0 ||
      static_cast<std::size_t>(record.indexInLibrary) >= declaration->descriptors.size() ||
      declaration->descriptors[static_cast<std::size_t>(record.indexInLibrary)].entry == nullptr) {
    return false;
  }
  record.descriptor.entry = declaration->descriptors[static_cast<std::size_t>(record.indexInLibrary)].entry;
  record.receiveCoreEntry = declaration->receiveCoreEntry;
  record.receiveRegistryEntry = declaration->receiveRegistryEntry;
  const CinReceiveEntryProc receiveCore = record.receiveCoreEntry;
  const CinReceiveEntryProc receiveRegistry = record.receiveRegistryEntry;
  try {
    // Both entries are handed over before the first instance opens; anything thrown makes the open
    // fail.
    if (receiveCore != nullptr) receiveCore(CoreEntry());
    if (receiveRegistry != nullptr) receiveRegistry(&RegistryEntry);
  } catch (...) {
    return false;
  }
  return true;
}

void Registry::ReleaseComponentUse(int index) {
  ComponentRecord& record = components_.at(index);
  if (record.openCount > 0) --record.openCount;
  // A component holds a single file reference while any instance is open; library number is index
  // + 1, so index 0 releases number 1.
  if (record.openCount == 0 && record.libraryIndex != kNone) libraries_.Release(record.libraryIndex + 1);
}

// ---- Instances -------------------------------------------------------------

ComponentInstance Registry::Open(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return 0;
  // Already open: the file is referenced already, so only the count rises, capped at INT16_MAX.
  if (components_.at(index).openCount > 0) {
    if (components_.at(index).openCount == INT16_MAX) return 0;
    ++components_.at(index).openCount;
  } else {
    int libraryNumber = 0;
    if (!LoadForUse(index, &libraryNumber)) {
      if (libraryNumber > 0) libraries_.Release(libraryNumber);
      return 0;
    }
    components_.at(index).openCount = 1;
  }
  const ComponentRecord& record = components_.at(index);
  // Example: descriptor flags 0x05000000 give tag 0x85.
  const auto tag = static_cast<std::uint8_t>(0x80 | (record.descriptor.flags >> 24));
  const ComponentInstance instance = instances_.Take(index, record.descriptor.entry, tag, GetCurrentThreadId());
  if (instance == 0) {
    // No free instance slot: the use just taken is given back, which may free the file.
    ReleaseComponentUse(index);
    return 0;
  }
  if (CallComponent(instance, kCinOpen) != 0) {
    // The component did not open, but its open may have taken something
    // before it failed: its close gives that back, and the registry's side
    // with it.
    Close(instance);
    return 0;
  }
  return instance;
}

std::int32_t Registry::Close(ComponentInstance instance) {
  Lock lock = Hold();
  // The component's close runs while the instance still resolves, so it can still reach its
  // storage.
  if (instances_.Resolve(instance) == nullptr) return kCinBadComponent;
  const std::int32_t result = CallComponent(instance, kCinClose);
  // The component's close may have closed it already (through the registry).
  const InstanceRecord* opened = instances_.Resolve(instance);
  if (opened == nullptr) return result;
  const int index = opened->component;
  // The slot goes before the use is dropped, so no live instance remains when the file may be
  // freed.
  instances_.Release(instance);
  ReleaseComponentUse(index);
  return result;
}

ComponentInstance Registry::OpenFirstMatching(FourCharCode type, FourCharCode subtype) {
  Lock lock = Hold();
  ComponentDescriptor pattern{};
  pattern.type = type;
  pattern.subtype = subtype;
  for (int i = components_.FindMatching(pattern, components_.First()); i != kNone;) {
    const std::uint32_t id = components_.IdOf(i);
    if (const ComponentInstance instance = Open(id)) return instance;
    // An open may have changed the list; go on from the record if it is
    // still there, else from the start.
    const int still = components_.Resolve(id);
    // Example: if opening record 4 unregistered record 3 but record 4 remains, the search
    // continues after record 4.
    i = components_.FindMatching(pattern, still == kNone ? components_.First() : components_.Next(still));
  }
  return 0;
}

// ---- Questions and small changes ---------------------------------------------

std::int32_t Registry::Hide(std::uint32_t component, std::uint32_t witness) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  // The witness only has to resolve; nothing else is done with it.
  if (index == kNone || ResolveComponent(witness) == kNone) return kCinBadComponent;
  ComponentRecord& record = components_.at(index);
  // Hiding what is already hidden answers 0 and leaves the change count alone.
  if ((record.hidden & 1) != 0) return 0;
  record.hidden |= 1;
  ++changeCount_;
  // Answers the value as given, which may be an instance rather than an id.
  return static_cast<std::int32_t>(component);
}

std::int32_t Registry::Unhide(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return kCinBadComponent;
  ComponentRecord& record = components_.at(index);
  if ((record.hidden & 1) == 0) return kCinNotHidden;
  record.hidden &= static_cast<std::uint8_t>(~1u);
  ++changeCount_;
  return 0;
}

std::int32_t Registry::MakeDefault(std::uint32_t component, std::uint16_t flags) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return kCinBadComponent;
  ComponentDescriptor key = components_.at(index).descriptor;
  // Each flag clears one field of the key, widening the group the record is placed before when
  // Relink moves it.
  if ((flags & kCinDefaultAnySubtype) != 0) key.subtype = 0;
  if ((flags & kCinDefaultAnyManufacturer) != 0) key.manufacturer = 0;
  if ((flags & kCinDefaultAnyFlags) != 0) key.flags = 0;
  // flagsMask holds the reference value in records, so it is kept out of the key.
  key.flagsMask = 0;
  components_.Relink(index, key);
  return 0;
}

std::int32_t Registry::OpenCount(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  return index == kNone ? 0 : components_.at(index).openCount;
}

std::int32_t Registry::CountMatching(const ComponentDescriptor* pattern) {
  if (pattern == nullptr) return 0;
  Lock lock = Hold();
  std::int32_t count = 0;
  for (int i = components_.FindMatching(*pattern, components_.First()); i != kNone;
       i = components_.FindMatching(*pattern, components_.Next(i))) {
    ++count;
  }
  return count;
}

std::uint32_t Registry::FindNext(std::uint32_t after, const ComponentDescriptor* pattern) {
  if (pattern == nullptr) return 0;
  Lock lock = Hold();
  const int from = ResolveComponent(after);
  // A value that resolves to nothing, such as 0, starts the search from the first record.
  const int start = from == kNone ? components_.First() : components_.Next(from);
  const int found = components_.FindMatching(*pattern, start);
  return found == kNone ? 0 : components_.IdOf(found);
}

std::int32_t Registry::Describe(std::uint32_t component, ComponentDescriptor* description) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index == kNone) return kCinBadComponent;
  if (description != nullptr) {
    *description = components_.at(index).descriptor;
    // The copy carries the id in flagsMask in place of the stored reference value.
    description->flagsMask = components_.IdOf(index);
  }
  return 0;
}

std::int32_t Registry::TakeInstanceError(ComponentInstance instance) {
  Lock lock = Hold();
  InstanceRecord* opened = instances_.Resolve(instance);
  if (opened == nullptr) return kCinBadComponent;
  // Read and cleared in one step, widened as unsigned: an error of -50 answers 65486.
  const auto error = static_cast<std::uint16_t>(opened->error);
  opened->error = 0;
  return error;
}

std::int32_t Registry::SetInstanceError(ComponentInstance instance, std::int16_t error) {
  Lock lock = Hold();
  // An unknown instance is ignored and still answers 0.
  if (InstanceRecord* opened = instances_.Resolve(instance)) opened->error = error;
  return 0;
}

std::int32_t Registry::InstanceStorage(ComponentInstance instance, std::uintptr_t* storage) {
  Lock lock = Hold();
  const InstanceRecord* opened = instances_.Resolve(instance);
  *storage = opened != nullptr ? opened->storage.load(std::memory_order_relaxed) : 0;
  return opened != nullptr ? 0 : kCinBadComponent;
}

std::int32_t Registry::SetInstanceStorage(ComponentInstance instance, std::uintptr_t storage) {
  Lock lock = Hold();
  InstanceRecord* opened = instances_.Resolve(instance);
  if (opened == nullptr) return kCinBadComponent;
  opened->storage.store(storage, std::memory_order_relaxed);
  return 0;
}

std::int32_t Registry::RefValue(std::uint32_t component) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  // The reference value lives in the record's flagsMask field; an unknown component answers 0.
  return index == kNone ? 0 : static_cast<std::int32_t>(components_.at(index).descriptor.flagsMask);
}

std::int32_t Registry::SetRefValue(std::uint32_t component, std::uint32_t value) {
  Lock lock = Hold();
  const int index = ResolveComponent(component);
  if (index != kNone) components_.at(index).descriptor.flagsMask = value;
  return 0;
}

std::uint32_t Registry::ChangeCount() {
  Lock lock = Hold();
  return changeCount_;
}

void Registry::SetDebugging(bool debugging) {
  Lock lock = Hold();
  debugging_ = debugging;
}

void Registry::SetCoreModuleName(const char* name) {
  Lock lock = Hold();
  coreModuleName_ = name;
  // Cleared so the next CoreEntry looks for the module under the new name.
  coreEntry_ = nullptr;
}

bool Registry::debugging() {
  Lock lock = Hold();
  return debugging_;
}

void ReadLoadTimeSettings() {
  // Any non-zero Debugging value turns debugging on; a missing file or key gives 0, off.
  TheRegistry().SetDebugging(GetPrivateProfileIntA("Component Manager 32", "Debugging", 0, "CVW.INI") != 0);
}

}  // namespace cinreg
