// The transition codes' effects.
#include <new>

#include "display/display.h"
#include "effects/blend.h"
#include "effects/blend_mmx.h"
#include "effects/pans.h"
#include "effects/scroll_aways.h"
#include "effects/scrolls.h"
#include "effects/wipes.h"
#include "os/os_core.h"
#include "report/game_report.h"

namespace game {
namespace {

// The effect is built with nothrow new, so a failed allocation gives a null pointer rather than
// throwing.
template <class Effect, class... Args>
std::unique_ptr<AEffect> Make(Args&&... args) {
  return std::unique_ptr<AEffect>(new (std::nothrow) Effect(std::forward<Args>(args)...));
}

}  // namespace

// The vector cross-fade needs both the third page and the processor flag; if either is missing,
// codes 16 and 17 fall back to the plain Blend.
bool ADisplay::HasVectorBlend() const { return mmxPage_ != nullptr && gOsSystemInfo.mmxPresent != 0; }

std::unique_ptr<AEffect> ADisplay::MakeEffect(std::int16_t code) {
  // Any panOffset_ other than -1 turns codes 12 to 15 into their offset pans; the other codes
  // ignore it.
  const bool offset = panOffset_ != -1;
  switch (code) {
    case 0: return Make<WipeLeft>();
    case 1: return Make<WipeRight>();
    case 2: return Make<WipeUp>();
    case 3: return Make<WipeDown>();
    case 4: return Make<ScrollLeft>();
    case 5: return Make<ScrollRight>();
    case 6: return Make<ScrollUp>();
    case 7: return Make<ScrollDown>();
    case 8: return Make<ScrollAwayLeft>();
    case 9: return Make<ScrollAwayRight>();
    case 10: return Make<ScrollAwayUp>();
    case 11: return Make<ScrollAwayDown>();
    case 12: return offset ? Make<PanLeftOffset>() : Make<PanLeft>();
    case 13: return offset ? Make<PanRightOffset>() : Make<PanRight>();
    case 14: return offset ? Make<PanUpOffset>() : Make<PanUp>();
    case 15: return offset ? Make<PanDownOffset>() : Make<PanDown>();
    // Both cross-fade codes make the same effect, built from this display and its current
    // transition speed.
    case 16:
    case 17:
      if (HasVectorBlend()) return Make<BlendMMX>(*this, transitionSpeed_);
      return Make<Blend>(*this, transitionSpeed_);
    // Any other code, such as 18 or -1, is reported under this function's name and gives null.
    default:
      ReportError("ADisplay::MakeEffect", code, "Unknown effect");
      return nullptr;
  }
}

}  // namespace game
