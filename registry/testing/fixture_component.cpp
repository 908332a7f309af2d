// A component file for the registry's tests. What it declares comes from a
// table made by the fixture builder (fixture_components.cmake, the
// "fixture_table.inc" of each file's own include folder): one line per
// component with its codes, flags, version and behaviour, and the way the
// file answers identification.
#include <array>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <utility>

#include "cinreg/component_declaration.h"
#include "cinreg/registry_calls.h"
#include "fixture_calls.h"

// How the file answers identification (FIXTURE_IDENTIFY is one of these).
#define FIXTURE_NORMAL 0
#define FIXTURE_WRONG_ANSWER 1
#define FIXTURE_NO_EXPORT 2
#define FIXTURE_COUNT_BEYOND 3
#define FIXTURE_VERSION_NEWER 4
#define FIXTURE_OLD_NAME 5
#define FIXTURE_IDENTIFY_THROWS 6
#define FIXTURE_SHRINKS 7
#define FIXTURE_FOREIGN_RECORD 8

namespace {

using cinreg::test_support::FixtureEvents;

enum Behaviour { kOpens, kFailsOpen, kThrows };

struct Declared {
  const char* codes[3];
  std::uint32_t flags;
  std::int32_t version;
  Behaviour behaviour;
};

constexpr Declared kDeclared[] = {
#include "fixture_table.inc"
};
constexpr std::size_t kCount = sizeof kDeclared / sizeof kDeclared[0];

FixtureEvents events{};
CinEntryProc registry = nullptr;

FourCharCode Code(const char* text) { return CIN_FOUR_CC(text[0], text[1], text[2], text[3]); }

struct InstanceRecord {
  ComponentInstance self;
};

template <std::size_t N>
std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  const Declared& declared = kDeclared[N];
  switch (selector) {
    case kCinOpen: {
      if (declared.behaviour != kFailsOpen) ++events.opens;
      auto* record = new InstanceRecord{static_cast<ComponentInstance>(target)};
      CinStorageArgs storage{static_cast<ComponentInstance>(target), reinterpret_cast<std::uintptr_t>(record)};
      const std::int32_t stored = registry != nullptr ? registry(kCinRegistry, kCMgrSetInstanceStorage, &storage) : 0;
      // A failing open fails after taking its record, as a real component's
      // may: only the close that follows frees it.
      return declared.behaviour == kFailsOpen ? -50 : stored;
    }
    case kCinClose: {
      ++events.closes;
      CinStorageArgs storage{static_cast<ComponentInstance>(target), 0};
      if (registry != nullptr) registry(kCinRegistry, kCMgrGetInstanceStorage, &storage);
      delete reinterpret_cast<InstanceRecord*>(storage.storage);
      if (declared.behaviour == kThrows) throw std::runtime_error("close");
      return 0;
    }
    case kCinCanDo:
      events.lastCanDoTarget = target;
      return static_cast<const CinCanDoArgs*>(args)->selector >= 0 &&
             static_cast<const CinCanDoArgs*>(args)->selector <= cinreg::test_support::kFixtureThrow;
    case kCinVersion:
      return declared.version;
    case cinreg::test_support::kFixtureAdd: {
      const auto* add = static_cast<const cinreg::test_support::FixtureAddArgs*>(args);
      return add->a + add->b;
    }
    case cinreg::test_support::kFixtureTarget:
      static_cast<cinreg::test_support::FixtureTargetArgs*>(args)->target = target;
      return 0;
    case cinreg::test_support::kFixtureWhoAmI:
      return static_cast<std::int32_t>(reinterpret_cast<const InstanceRecord*>(target)->self);
    case cinreg::test_support::kFixtureThrow:
      throw std::runtime_error("asked to");
    default:
      if (declared.behaviour == kThrows) throw std::logic_error("unknown selector");
      return -1;
  }
}

template <std::size_t... N>
constexpr auto Entries(std::index_sequence<N...>) {
  return std::array<ComponentEntryProc, sizeof...(N)>{&Entry<N>...};
}
constexpr auto kEntries = Entries(std::make_index_sequence<kCount>());

void ReceiveCore(CinEntryProc entry) { events.coreEntriesReceived += entry != nullptr; }
void ReceiveRegistry(CinEntryProc entry) {
  events.registryEntriesReceived += entry != nullptr;
  registry = entry;
}

std::array<ComponentDescriptor, kCount> Table() {
  std::array<ComponentDescriptor, kCount> table{};
  for (std::size_t i = 0; i < kCount; ++i) {
    table[i] = ComponentDescriptor{Code(kDeclared[i].codes[0]),
                                   Code(kDeclared[i].codes[1]),
                                   Code(kDeclared[i].codes[2]),
                                   kDeclared[i].flags,
                                   0,
                                   kEntries[i],
                                   {}};
  }
  return table;
}

[[maybe_unused]] std::uint32_t Identify(ComponentIdentifyRecord** record) {
  ++events.identifications;
  const auto table = Table();
  std::span<const ComponentDescriptor> declared(table);
  // A file that declares fewer components once it has been replaced (the
  // tests say when).
  if (FIXTURE_IDENTIFY == FIXTURE_SHRINKS && std::getenv("VELMOR_FIXTURE_SHRUNK") != nullptr) {
    declared = declared.first(declared.size() / 2);
  }
  if (FIXTURE_IDENTIFY == FIXTURE_IDENTIFY_THROWS) throw std::runtime_error("identify");
  const std::uint32_t answer = cinreg::IdentifyFromTable(declared, &ReceiveCore, &ReceiveRegistry, record);
  if (answer != CIN_IDENTIFY_ANSWER) return answer;
  switch (FIXTURE_IDENTIFY) {
    case FIXTURE_FOREIGN_RECORD: {
      // A record in the file's own memory, not in a block the registry can
      // size: it must not be read (or freed).
      static ComponentIdentifyRecord foreign;
      foreign = **record;
      foreign.count = 1000;
      HGLOBAL block = GlobalHandle(*record);
      GlobalUnlock(block);
      GlobalFree(block);
      *record = &foreign;
      return answer;
    }
    case FIXTURE_WRONG_ANSWER:
      return CIN_FOUR_CC('t', 'h', 'n', 'x');
    case FIXTURE_COUNT_BEYOND:
      (*record)->count = 1000;
      break;
    case FIXTURE_VERSION_NEWER:
      (*record)->version = CIN_IDENTIFY_VERSION + 1;
      break;
    default:
      break;
  }
  return answer;
}

}  // namespace

#if FIXTURE_IDENTIFY == FIXTURE_OLD_NAME
extern "C" CIN_EXPORT std::uint32_t THNGIDENTIFY(ComponentIdentifyRecord** record) { return Identify(record); }
#elif FIXTURE_IDENTIFY != FIXTURE_NO_EXPORT
extern "C" CIN_EXPORT std::uint32_t THNGIDENTIFY2(ComponentIdentifyRecord** record) { return Identify(record); }
#endif

extern "C" CIN_EXPORT FixtureEvents* FixtureEventCounts() { return &events; }
