#include "timer/timer_settings.h"

#include "config/config.h"

namespace vorlak::timer {

TimerSettings ReadTimerSettings() {
  TimerSettings settings;
  std::uint16_t enableDriver = 1;  // kept when the key is missing or not a boolean
  configGetBool(nullptr, "Timer", "fEnableVXD", &enableDriver);
  settings.enableDriver = enableDriver != 0;
  return settings;
}

}  // namespace vorlak::timer
