// TCinevo: a window item that shows one movie file in a page with the movie
// controller bar, calling the movie library and the controller through the
// program's binding. TCinevoList (cinevo_list.h), the application's list of
// these items, pauses and hides them all while the application is
// suspended and restores them at its resumption.
#pragma once

#include <cstdint>
#include <string>

#include "cinbar/controller_calls.h"
#include "cincore/movie_calls.h"
#include "items/window_item.h"

inline constexpr std::int16_t kCinevoCommand = 131;
// The item's own timed message: its movie reached its end.
inline constexpr std::int16_t kEventMovieDone = 159;

// Movie flags.
inline constexpr std::uint32_t kCinevoBackwards = 0x10000;
inline constexpr std::uint32_t kCinevoLoop = 0x20000;
inline constexpr std::uint32_t kCinevoSecondOption = 0x40000;
inline constexpr std::uint32_t kCinevoMarkedToPlay = 0x80000;

// States.
inline constexpr std::uint16_t kCinevoLoaded = 1;
inline constexpr std::uint16_t kCinevoPaused = 2;
inline constexpr std::uint16_t kCinevoResumed = 3;
inline constexpr std::uint16_t kCinevoStopped = 4;
inline constexpr std::uint16_t kCinevoPlaying = 5;

// A movie moved out of sight lies this far off.
inline constexpr std::int32_t kCinevoAway = 10000;

class TCinevo : public TWindowItem {
 public:
  explicit TCinevo(TEntity* parent);
  // Takes the movie out of the window, stops it, leaves the application's
  // list and unloads it.
  ~TCinevo() override;

  std::int16_t HandleMessage(TMessage* message) override;

  // The movie file and where its top-left lies in the window; enters the
  // application's movie list.
  void SetSource(const Point* at, const char* path, std::int16_t firstOption, std::int16_t secondOption);
  // 1 loaded, 0 not (reported).
  virtual std::int16_t Load();
  virtual void Unload();
  virtual std::int16_t Play(std::int16_t preroll, std::int16_t timed);
  virtual std::int16_t PlayWith(std::int16_t loop, std::int16_t direction, std::int16_t timed, std::int16_t preroll,
                                std::int16_t percent, std::int16_t value);
  virtual void Pause();
  virtual std::int16_t Resume(std::int16_t timed);
  virtual void Stop();
  void SetRate(std::int32_t rate, std::int16_t apply);
  void HideMovie();
  void ShowMovie();
  void HideMovieNow();
  void ShowMovieNow();

  std::int32_t GetDurationMs() const;
  std::int32_t GetTimeMs() const;
  virtual std::uint16_t GetState() const { return state_; }
  virtual std::uint32_t GetFlags() const { return movieFlags_; }
  void SetFlags(std::uint32_t set, std::uint32_t clear) { movieFlags_ = (movieFlags_ | set) & ~clear; }
  bool IsPlaying() const { return GetState() == kCinevoPlaying; }
  virtual bool IsLoaded() const { return movie_ != 0; }
  bool IsShown() const { return shown_ != 0; }
  bool IsTimerArmed() const { return timerArmed_ != 0; }
  bool IsOffScreen() const { return x_ > kCinevoAway - 1 || y_ > kCinevoAway - 1; }
  std::int32_t GetEffectiveRate() const { return effectiveRate_; }
  ComponentInstance GetController() const { return controller_; }

 protected:
  void SetState(std::uint16_t state) { state_ = state; }

 private:
  std::int32_t RateToPlay();
  void ArmTimer();
  void CancelTimer();
  void Position(std::int32_t x, std::int32_t y, std::uint32_t flags);
  std::int32_t Action(int action, std::uintptr_t parameter) const;

  std::uint32_t movieFlags_ = 0;
  std::uint32_t controllerFlags_ = 11;
  std::int16_t ratePercent_ = 0;
  std::int32_t fixedRate_ = 0;
  std::int32_t effectiveRate_ = 0;
  std::int16_t value_ = -1;
  std::int16_t timerArmed_ = 0;
  std::uint16_t state_ = 0;
  void* window_ = nullptr;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  CinRect movieRect_{};
  ComponentInstance controller_ = 0;
  CinMovie movie_ = 0;
  std::int16_t shown_ = 0;
  std::string path_;
  std::int16_t firstOption_ = 0;
  std::int16_t secondOption_ = 0;
};
