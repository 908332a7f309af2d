#include "support/region_utils.h"

#include "gfx/region/owned_region.h"
#include "support/report_error.h"

namespace {

constexpr const char* kPlace = "rgnIntersectsRect";

// A failed disposal of the work region is reported like every other step.
void ReportDisposeFailure(RgnErr error) { ReportError(kPlace, error, 0, "Failed to destroy region"); }

// Reports a failed step; true when the step failed.
bool Failed(RgnErr error, const char* message) {
  if (error == 0) return false;
  ReportError(kPlace, error, 0, message);
  return true;
}

}  // namespace

std::int16_t rgnIntersectsRect(GfxRegion region, const Rect* rect) {
  vorlak::gfx::OwnedRegion work(ReportDisposeFailure);
  if (work.get() == 0) {
    ReportError(kPlace, rgnGetError(), 0, "Failed to create region");
    return 0;
  }
  if (Failed(rgnCopy(work.get(), region), "Failed to copy region")) return 0;
  if (Failed(rgnIntersectRect(work.get(), rect), "Failed to intersect region")) return 0;
  const std::uint16_t empty = rgnIsEmpty(work.get());
  if (Failed(rgnGetError(), "Failed to determine empty region")) return 0;
  return empty == 0 ? 1 : 0;
}
