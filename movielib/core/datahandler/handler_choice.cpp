/*
 * Picks a data handler by opening each component of the subtype in the registry's order, asking
 * whether it can use the data reference, and closing it at once. Those whose capabilities cover
 * every requested bit are scored with DataHandlerScore, and the highest score wins.
 */
#include "datahandler/handler_choice.h"

#include "datahandler/handler_calls.h"

namespace cincore {
namespace {

struct ScoredBit {
  std::uint32_t requested;
  std::uint32_t companion;
};

constexpr ScoredBit kScoredBits[] = {
    {kDataHandlerCanRead, kDataHandlerReadsWell},
    {kDataHandlerCapability8, kDataHandlerCapability10},
    {kDataHandlerCapability40, kDataHandlerCapability10},
};

}  // namespace

int DataHandlerScore(std::uint32_t capabilities, std::uint32_t requested) {
  int asked = 0;
  int met = 0;
  for (const ScoredBit& bit : kScoredBits) {
    if ((requested & bit.requested) == 0) continue;
    ++asked;
    const std::uint32_t both = bit.requested | bit.companion;
    // A requested bit counts only with its companion: capabilities 0x13 for request 0x49 meet just
    // 0x1 with 0x2, giving 1*100/3, 33 after integer division.
    if ((capabilities & both) == both) ++met;
  }
  return asked == 0 ? 0 : met * 100 / asked;
}

ComponentId ChooseDataHandler(BlockHandle dataRef, FourCharCode subtype, std::uint32_t requested) {
  ComponentId best = 0;
  int bestScore = 0;
  for (ComponentId component = data_handler::FindNext(0, subtype); component != 0;
       component = data_handler::FindNext(component, subtype)) {
    const ComponentInstance instance = data_handler::OpenInstance(component);
    if (instance == 0) continue;
    std::uint32_t capabilities = 0;
    const std::int32_t answer = data_handler::CanUseDataRef(instance, dataRef, &capabilities);
    // The instance is closed before its answer is checked, so no candidate stays open whether or
    // not it qualifies.
    data_handler::CloseInstance(instance);
    if (answer != 0 || (capabilities & requested) != requested) continue;
    const int score = DataHandlerScore(capabilities, requested);
    // ">=": of equal scores the later one wins, and a score of 0 still qualifies.
    if (score >= bestScore) {
      best = component;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace cincore
