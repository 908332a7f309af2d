// Data handlers for the layer's tests, one file each, built from this
// source with: FIXTURE_SUBTYPE (four characters), FIXTURE_CAPABILITIES (what
// it reports for any data reference) and FIXTURE_BEHAVIOUR, one of
//   kWorks           opens, opens for reading, fills reads with 0x5A
//   kRefusesOpen     no instance of it opens
//   kFailsOpenRead   answers -36 to opening for reading
//   kFailsReads      opens, answers -36 to every read
#include "cincore/data_handler_calls.h"
#include "cinreg/component_declaration.h"
#include "fixture_events.h"

#include <cstring>

namespace {

using cincore::test_support::DataHandlerFixtureEvents;

enum Behaviour { kWorks, kRefusesOpen, kFailsOpenRead, kFailsReads };

constexpr char kSubtype[] = FIXTURE_SUBTYPE;
constexpr Behaviour kBehaviour = FIXTURE_BEHAVIOUR;
constexpr std::int32_t kFailure = -36;

DataHandlerFixtureEvents events{};

std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t, void* args) {
  switch (selector) {
    case kCinOpen:
      if (kBehaviour == kRefusesOpen) return -108;
      ++events.opens;
      return 0;
    case kCinClose:
      ++events.closes;
      return 0;
    case kCinCanDo:
    case kCinVersion:
      return 0;
    case kDataHandlerCanUseDataRef:
      ++events.canUseQuestions;
      static_cast<CinCanUseDataRefArgs*>(args)->capabilities = FIXTURE_CAPABILITIES;
      return 0;
    case kDataHandlerOpenForRead:
      ++events.opensForRead;
      return kBehaviour == kFailsOpenRead ? kFailure : 0;
    case kDataHandlerRead: {
      ++events.reads;
      if (kBehaviour == kFailsReads) return kFailure;
      const auto* read = static_cast<const CinDataReadArgs*>(args);
      if (read->destination != nullptr) std::memset(read->destination, 0x5A, read->count);
      return 0;
    }
    case kDataHandlerTask:
      ++events.tasks;
      return 0;
    default:
      return 0;
  }
}

const ComponentDescriptor kComponents[] = {
    {CIN_DATA_HANDLER_TYPE, CIN_FOUR_CC(kSubtype[0], kSubtype[1], kSubtype[2], kSubtype[3]),
     CIN_FOUR_CC('t', 'e', 's', 't'), 0, 0, &Entry, {}},
};

}  // namespace

CIN_DECLARE_COMPONENTS(kComponents, nullptr, nullptr)

extern "C" CIN_EXPORT DataHandlerFixtureEvents* FixtureDataHandlerEvents() { return &events; }
