/*
 * Chooses the widest lane count once, from run-time AVX2/AVX checks, and keeps it in a
 * function-local atomic. Tests can narrow it later, but never beyond what the processor supports,
 * because 1 < 4 < 8 in the enum order.
 */
#include "core/moviefile/sample_row_lanes.h"

#include <atomic>

namespace movielib::core::moviefile {
namespace {

LaneWidth ProcessorLanes() {
#if VELMOR_HAS_LANES
  if (__builtin_cpu_supports("avx2")) return LaneWidth::kEight;
  if (__builtin_cpu_supports("avx")) return LaneWidth::kFour;
#endif
  return LaneWidth::kOne;
}

std::atomic<LaneWidth>& Widest() {
  static std::atomic<LaneWidth> widest{ProcessorLanes()};
  return widest;
}

}  // namespace

LaneWidth WidestLanes() { return Widest().load(std::memory_order_relaxed); }

void LimitLanesForTesting(LaneWidth widest) {
  const LaneWidth processor = ProcessorLanes();
  Widest().store(widest < processor ? widest : processor, std::memory_order_relaxed);
}

}  // namespace movielib::core::moviefile
