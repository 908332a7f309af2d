// The credits: two full pictures, then a long strip of credit pictures
// scrolling up through a column in the middle of the view, all from the
// extras archive. They run from the menu (through the parser, and then the
// game comes back to its card) and at the game's endings (which keep the
// screen). A click or a key cuts them short; the controller stops them
// when the player opens the menu or quits.
#pragma once

#include <cstdint>
#include <memory>

#include "res/res.h"
#include "script/command.h"
#include "gfx/rect.h"

namespace game {

// The column the credits are drawn into, and the pictures.
inline constexpr Rect kCreditsColumn{124, 0, 484, 392};
inline constexpr std::uint16_t kCreditsBackground = 401;
inline constexpr std::uint16_t kCreditsFirstPage = 302;
inline constexpr std::uint16_t kCreditsSecondPage = 303;
inline constexpr std::uint16_t kCreditsFirstStrip = 304;
inline constexpr std::uint16_t kCreditsLastStrip = 320;
inline constexpr std::int32_t kCreditsPageHoldMs = 4000;
// A scroll step (one row) takes at least this long.
inline constexpr std::uint32_t kCreditsStepMs = 28;

// 0 when the last part ran to its end; 1 when the player cut the credits
// short, a picture was missing or the extras archive did not open. With
// returnToCard the current card is brought back afterwards.
std::int16_t RunCredits(bool returnToCard);
bool IsCreditsRunning();
// Asks running credits to stop.
void AbortCredits();

// The menu's credits, run on the parser's thread.
class CreditsIdleCommand : public ACommand {
 public:
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<CreditsIdleCommand>(*this); }
  RunCost Run(ScriptServices& services) override;
};

// How long a scroll step waits after its copies took that long: the rest
// of the step's time, or only a turn for the other threads once it is used
// up.
std::uint32_t CreditsStepWait(std::uint32_t tookMs);

}  // namespace game
