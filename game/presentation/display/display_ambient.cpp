// The display's water and ambient sprites: made, replaced and cleared as
// cards and scripts ask, stepped by the game's tick.
#include <new>

#include "ambient/everglades.h"
#include "display/display.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "utilities/random_range.h"
#include "water/water_effects.h"

namespace game {

void ADisplay::MakeWater(std::int16_t sfxeId, std::int16_t kind) {
  ClearWater();
  if (waterEnabled_ == 0) return;
  switch (kind) {
    case 0:
      wave_.reset(new (std::nothrow) WaveEffect(*this, sfxeId));
      break;
    case 1:
      ripple_.reset(new (std::nothrow) RippleEffect(*this, sfxeId));
      break;
    default:
      ReportError("ADisplay :: MakeWater", sfxeId, "Unknown water effect type");
      break;
  }
}

void ADisplay::ClearWater() {
  wave_.reset();
  ripple_.reset();
}

void ADisplay::SetWaterEnabled(std::int16_t flag) {
  waterEnabled_ = flag;
  if (flag == 0) {
    ClearWater();
  } else if (flag == 1) {
    hooks_->ActivateFirstWater();
  }
}

void ADisplay::MakeEverglades(std::int16_t kind, std::int16_t n) {
  ClearEverglades();
  // The animation holds five sprites; a set of none is no animation.
  if (n < 1 || n > kMaxSprites) {
    ReportError("ADisplay::MakeEverglades", kGameErrDamaged, "a sprite set of 1 to 5 sprites");
    return;
  }
  const auto count = static_cast<std::int16_t>(RandomRange(1, n));
  everglades_.reset(new (std::nothrow) Everglades(*this, kind != 0 ? 1 : 0, count));
}

void ADisplay::SetEverglades(std::unique_ptr<Everglades> everglades) { everglades_ = std::move(everglades); }

void ADisplay::ClearEverglades() { everglades_.reset(); }

void ADisplay::StepAmbientEffects() {
  if (wave_ != nullptr) wave_->Step();
  if (ripple_ != nullptr) ripple_->Step();
  if (everglades_ != nullptr) everglades_->Step();
}

}  // namespace game
