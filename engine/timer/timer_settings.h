// The Timer section of the engine configuration.
#pragma once

namespace vorlak::timer {

struct TimerSettings {
  bool enableDriver = true;  // fEnableVXD: use the engine driver's timer when it is open
};

TimerSettings ReadTimerSettings();

}  // namespace vorlak::timer
