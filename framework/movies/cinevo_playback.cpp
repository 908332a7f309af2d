// The movie item's playback: play, pause, resume and stop through the
// controller, rates and direction, time, selection and sound, and the
// timed message at the movie's end.
#include <cmath>

#include "movie/movie_binding.h"
#include "movies/cinevo.h"
#include "support/report_error.h"
#include "timed/timer.h"
#include "window/window.h"

namespace {

std::int32_t CoreCall(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

// A rate in percent as 16.16: whole hundreds in the high word, the rest
// as a fraction of 0xFFFF, truncated.
std::int32_t PercentRate(std::int32_t percent) {
  // Example: 150 gives 1 << 16 = 0x10000, plus 50 / 100.0 * 0xFFFF = 32767.5 truncated to 0x7FFF,
  // so 0x17FFF; 100 gives exactly 0x10000.
  return (percent / 100) << 16 | static_cast<std::int32_t>((percent % 100) / 100.0 * 0xFFFF);
}

}  // namespace

// Picks the rate Play uses. A fixed rate from SetRate wins over a percent, and with neither set
// the movie's preferred rate is asked for. The backwards flag then negates it, so 150 percent
// backwards gives -0x17FFF.
std::int32_t TCinevo::RateToPlay() {
  std::int32_t rate = 0;
  if (ratePercent_ == 0 && fixedRate_ == 0) {
    CinMovieArgs of{movie_};
    rate = CoreCall(kCoreGetMoviePreferredRate, &of);
  } else if (fixedRate_ != 0) {
    rate = fixedRate_;
  } else {
    rate = PercentRate(ratePercent_);
  }
  if ((movieFlags_ & kCinevoBackwards) != 0) rate = -rate;
  return rate;
}

// Returns 1 once the play action is sent, or 0 after reporting a missing movie or controller.
// Looping and the rate are worked out again on each call, so flag or rate changes made since the
// last play take effect here.
std::int16_t TCinevo::Play(std::int16_t preroll, std::int16_t timed) {
  if (movie_ == 0 || controller_ == 0) {
    ReportError("TCinevo::Play", 0, 0, movie_ == 0 ? "No movie to play" : "No movie controller");
    return 0;
  }
  Action(mcActionSetLooping, (movieFlags_ & kCinevoLoop) != 0 ? 1 : 0);
  effectiveRate_ = RateToPlay();
  // Play saves the system palette and Stop restores it; Pause leaves it saved.
  if (TWindow* frame = CinevoFrameWindow()) frame->SaveSystemPalette();
  if (preroll != 0) {
    CinPrepareArgs prepare{movie_, 0, effectiveRate_};
    CoreCall(kCorePrepareMoviePlayback, &prepare);
  }
  CinInstanceArgs idle{controller_};
  for (int i = 0; i < 100; ++i) MovieControllerCall(kMCRunIdle, &idle);
  AddToWindowRegion();
  Action(mcActionPlay, static_cast<std::uint32_t>(effectiveRate_));
  if (timed != 0) ArmTimer();
  state_ = kCinevoPlaying;
  return 1;
}

// Loop and direction are set on every call, and any direction but -1 plays forwards. A percent of
// 0 keeps the earlier percent and a value of -1 keeps the earlier value.
std::int16_t TCinevo::PlayWith(std::int16_t loop, std::int16_t direction, std::int16_t timed, std::int16_t preroll,
                               std::int16_t percent, std::int16_t value) {
  if (loop != 0) movieFlags_ |= kCinevoLoop;
  else movieFlags_ &= ~kCinevoLoop;
  if (direction == -1) movieFlags_ |= kCinevoBackwards;
  else movieFlags_ &= ~kCinevoBackwards;
  if (percent != 0) ratePercent_ = percent;
  if (value != -1) value_ = value;
  return Play(preroll, timed);
}

// Schedules kEventMovieDone for the time left in milliseconds. Nothing is scheduled without a
// timer or when the time left is negative, and timerArmed_ is set only when Schedule answers 0.
void TCinevo::ArmTimer() {
  const std::int32_t remaining = GetDurationMs() - GetTimeMs();
  if (gTimer == nullptr || remaining < 0) return;
  if (gTimer->Schedule(this, static_cast<std::uint32_t>(remaining), 0, kEventMovieDone, 0, this) == 0) timerArmed_ = 1;
}

void TCinevo::CancelTimer() {
  if (timerArmed_ != 0 && gTimer != nullptr) gTimer->RemoveEntity(this);
  timerArmed_ = 0;
}

void TCinevo::Pause() {
  if (controller_ != 0) Action(mcActionPlay, 0);
  CancelTimer();
  state_ = kCinevoPaused;
}

std::int16_t TCinevo::Resume(std::int16_t timed) {
  // Only a paused movie resumes. Resume sets kCinevoResumed, so a second Resume with no Pause in
  // between is refused.
  if (movie_ == 0 || controller_ == 0 || state_ != kCinevoPaused) {
    const char* why = movie_ == 0        ? "No movie to play"
                      : controller_ == 0 ? "No movie controller"
                                         : "Movie is not paused";
    ReportError("TCinevo::Resume", 0, 0, why);
    return 0;
  }
  Action(mcActionPlay, static_cast<std::uint32_t>(effectiveRate_));
  if (timed != 0) ArmTimer();
  state_ = kCinevoResumed;
  return 1;
}

void TCinevo::Stop() {
  if (controller_ != 0) Action(mcActionPlay, 0);
  CancelTimer();
  if (TWindow* frame = CinevoFrameWindow()) frame->RestoreSystemPalette();
  state_ = kCinevoStopped;
}

// The fixed rate is kept for the next Play even when it is not applied now; 0 hands the choice
// back to the percent or the preferred rate.
void TCinevo::SetRate(std::int32_t rate, std::int16_t apply) {
  fixedRate_ = rate;
  if (apply != 0 && controller_ != 0) {
    effectiveRate_ = rate;
    Action(mcActionPlay, static_cast<std::uint32_t>(rate));
  }
}

void TCinevo::SetRateFloat(float rate, std::int16_t apply) {
  // Only the whole part is kept as the percent, so 1.5 stores 1. The applied rate is the magnitude
  // as 16.16, then signed: 1.5 gives 0x17FFF and -2.0 gives -0x20000.
  ratePercent_ = static_cast<std::int16_t>(rate);
  if (apply == 0 || controller_ == 0) return;
  const float magnitude = std::fabs(rate);
  auto fixed = static_cast<std::int32_t>(static_cast<std::int32_t>(magnitude) << 16 |
                                         static_cast<std::int32_t>((magnitude - std::floor(magnitude)) * 0xFFFF));
  if (rate < 0) fixed = -fixed;
  effectiveRate_ = fixed;
  Action(mcActionPlay, static_cast<std::uint32_t>(fixed));
}

void TCinevo::SetReverse(std::int16_t value) {
  if (value == -1) movieFlags_ |= kCinevoBackwards;
  else movieFlags_ &= ~kCinevoBackwards;
}

void TCinevo::SetTime(std::int32_t time) {
  if (controller_ == 0) return;
  CinTimeRecord record{static_cast<std::uint32_t>(time), 0, TimeScale(), 0};
  Action(mcActionGoToTime, reinterpret_cast<std::uintptr_t>(&record));
}

void TCinevo::SetSelection(std::int32_t start, std::int32_t end) {
  if (controller_ == 0) return;
  const std::int32_t scale = TimeScale();
  CinTimeRecord begin{static_cast<std::uint32_t>(start), 0, scale, 0};
  // The controller takes a start and a length, so 600 to 1500 becomes a start of 600 and a
  // duration of 900.
  CinTimeRecord length{static_cast<std::uint32_t>(end - start), 0, scale, 0};
  Action(mcActionSetPlaySelection, 1);
  Action(mcActionSetSelectionBegin, reinterpret_cast<std::uintptr_t>(&begin));
  Action(mcActionSetSelectionDuration, reinterpret_cast<std::uintptr_t>(&length));
  Action(mcActionSetPlaySelection, 1);
}

void TCinevo::ClearPlaySelection() {
  if (controller_ != 0) Action(mcActionSetPlaySelection, 0);
}

void TCinevo::SetSoundOn(bool on) {
  if (controller_ == 0) return;
  std::int16_t volume = 0;
  Action(mcActionGetVolume, reinterpret_cast<std::uintptr_t>(&volume));
  // The sign of the volume carries the mute and its magnitude is kept. A volume of 256 muted twice
  // stays -256, and unmuting gives 256 again.
  const std::int16_t magnitude = static_cast<std::int16_t>(volume < 0 ? -volume : volume);
  Action(mcActionSetVolume, static_cast<std::uintptr_t>(static_cast<std::int32_t>(on ? magnitude : -magnitude)));
}

std::int32_t TCinevo::GetControllerTime() const {
  if (controller_ == 0) return 0;
  CinMCTimeScaleArgs args{controller_, nullptr};
  return MovieControllerCall(kMCGetCurrentTime, &args);
}

std::int32_t TCinevo::GetDurationMs() const {
  const std::int32_t scale = TimeScale();
  if (scale <= 0) return 0;
  CinMovieArgs of{movie_};
  // Duration over scale in floating point, times 1000 and truncated: 600 units at a scale of 600
  // give 1000 ms. A scale of 0 or less gives 0.
  return static_cast<std::int32_t>(static_cast<double>(CoreCall(kCoreGetMovieDuration, &of)) / scale * 1000.0);
}

// Whole seconds, as the movie's current time over its scale in whole numbers.
std::int32_t TCinevo::GetTimeMs() const {
  const std::int32_t scale = TimeScale();
  if (scale <= 0) return 0;
  CinMovieArgs of{movie_};
  // The integer division comes first: 900 units at 600 a second give 1, so 1000.
  return CoreCall(kCoreGetMovieCurrentTime, &of) / scale * 1000;
}
