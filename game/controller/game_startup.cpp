// The game's start: the files it needs, its controller, a sound output.
#include "app/game_services.h"
#include "precheck/game_precheck.h"
#include "quarn_controller.h"
#include "settings/system_info.h"

std::int16_t GameStartupCheck(TMController** slot) {
  const game::GameStartSteps steps{
      .makeController = [] { return new game::QuarnController; },
      .hasWaveOut = [] { return game::SystemInfo().HasWaveOut(); },
  };
  return game::GameStart(slot, steps);
}
