#include "timer/timer_settings.h"

namespace vorlak::timer {

// The defaults until the configuration manager can be asked (configGetBool
// on the engine's configuration, section "Timer").
TimerSettings ReadTimerSettings() { return TimerSettings{}; }

}  // namespace vorlak::timer
