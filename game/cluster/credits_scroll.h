// The credits' strip: each strip picture drawn into the column of the card
// page, then moved up through the buffer page onto the screen a row at a
// time, while the next strip loads.
#pragma once

#include <cstdint>

#include "res/res.h"

namespace game {

class ADisplay;

// Where the strip's pictures come from and whether to stop.
class CreditsPictures {
 public:
  virtual ~CreditsPictures() = default;
  virtual ResRef Find(std::uint16_t id) const = 0;
  // The background the last strips scroll out over (0: none).
  virtual ResRef Background() = 0;
  virtual bool ShouldStop() const = 0;
};

// 0 when every strip ran; 1 when a strip is missing or it was stopped.
std::int16_t ScrollCredits(ADisplay& display, CreditsPictures& pictures);

}  // namespace game
