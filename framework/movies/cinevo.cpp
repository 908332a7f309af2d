#include "movies/cinevo.h"

#include "app/application.h"
#include "messages/message_queue.h"
#include "movie/movie_binding.h"
#include "movies/cinevo_list.h"
#include "support/report_error.h"
#include "timed/timer.h"
#include "window/window.h"

namespace {

std::int32_t CoreCall(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

}  // namespace

TCinevo::TCinevo(TEntity* parent) : TWindowItem(parent, kCinevoCommand) {}

TCinevo::~TCinevo() {
  CancelTimer();
  if (state_ == kCinevoPlaying) Stop();
  if (TCinevoList* list = MovieList()) list->Remove(this);
  Unload();
}

void TCinevo::SetSource(const Point* at, const char* path, std::int16_t firstOption, std::int16_t secondOption) {
  path_ = path != nullptr ? path : "";
  firstOption_ = firstOption;
  secondOption_ = secondOption;
  if (secondOption != 0) movieFlags_ |= kCinevoSecondOption;
  x_ = at != nullptr ? at->x : 0;
  y_ = at != nullptr ? at->y : 0;
  EnsureMovieList()->Add(this);
}

std::int32_t TCinevo::Action(int action, std::uintptr_t parameter) const {
  CinMCActionArgs args{controller_, action, parameter};
  return MovieControllerCall(kMCPerformAction, &args);
}

std::int16_t TCinevo::Load() {
  TApplication* application = TApplication::Get();
  TWindow* frame = application != nullptr ? application->GetMainWindow() : nullptr;
  window_ = frame != nullptr ? frame->GetWin32Window() : nullptr;
  if (movie_ != 0) {
    CinMovieArgs dispose{movie_};
    CoreCall(kCoreDisposeMovie, &dispose);
    movie_ = 0;
  }
  CinMovieFile file = 0;
  CinOpenMovieFileArgs open{path_.c_str(), &file};
  if (const std::int32_t error = CoreCall(kCoreOpenMovieFile, &open); error != 0) {
    if (file != 0) {
      CinMovieFileArgs close{file};
      CoreCall(kCoreCloseMovieFile, &close);
    }
    ReportError("TCinevo::Load, OpenMovieFile failure", error, 0, path_.c_str());
    return 0;
  }
  CinNewMovieFromFileArgs make{&movie_, file, 0, 0, 0, nullptr};
  const std::int32_t made = CoreCall(kCoreNewMovieFromFile, &make);
  CinMovieFileArgs close{file};
  CoreCall(kCoreCloseMovieFile, &close);
  if (made != 0 || movie_ == 0) {
    movie_ = 0;
    ReportError("TCinevo::Load, NewMovieFromFile failure", made, 0, path_.c_str());
    return 0;
  }
  CinRect natural{};
  CinMovieRectArgs getRect{movie_, &natural};
  CoreCall(kCoreGetMovieRect, &getRect);
  CinRect rect{};
  if (firstOption_ == 0) {
    rect = CinRect{x_, y_, x_ + natural.right - natural.left, y_ + natural.bottom - natural.top};
  }
  controllerFlags_ = secondOption_ != 0 ? 3 : 11;
  if (controller_ != 0) {
    CinMCBindArgs bind{controller_, movie_, window_, x_, y_};
    MovieControllerCall(secondOption_ != 0 ? kMCBindMovieAttached : kMCBindMovie, &bind);
    CinMCPositionArgs position{controller_, &rect, nullptr, controllerFlags_};
    MovieControllerCall(kMCPositionController, &position);
  } else {
    CinOpenControllerArgs openController{movie_, &rect, controllerFlags_, window_};
    controller_ = static_cast<ComponentInstance>(CoreCall(kCoreOpenMovieController, &openController));
    if (controller_ == 0) {
      ReportError("TCinevo::Load", 0, 0, "No movie controller");
      return 0;
    }
  }
  if (secondOption_ == 0) {
    CinMCWindowFlagArgs activate{controller_, window_, 0};
    MovieControllerCall(kMCActivate, &activate);
  } else {
    Action(mcActionSetKeysEnabled, 1);
  }
  CoreCall(kCoreGetMovieRect, &getRect);
  movieRect_ = natural;
  if (IsVisible() != 0) ShowMovieNow();
  else HideMovieNow();
  state_ = kCinevoLoaded;
  return 1;
}

void TCinevo::Unload() {
  if (movie_ != 0) {
    CinMovieArgs dispose{movie_};
    CoreCall(kCoreDisposeMovie, &dispose);
    movie_ = 0;
  }
  if (controller_ != 0) {
    CinControllerArgs close{controller_};
    CoreCall(kCoreCloseMovieController, &close);
    controller_ = 0;
  }
  shown_ = 0;
}

std::int32_t TCinevo::RateToPlay() {
  std::int32_t rate = 0;
  if (ratePercent_ == 0 && fixedRate_ == 0) {
    CinMovieArgs of{movie_};
    rate = CoreCall(kCoreGetMoviePreferredRate, &of);
  } else if (fixedRate_ != 0) {
    rate = fixedRate_;
  } else {
    rate = (ratePercent_ / 100) << 16 | static_cast<std::int32_t>((ratePercent_ % 100) / 100.0 * 0xFFFF);
  }
  if ((movieFlags_ & kCinevoBackwards) != 0) rate = -rate;
  return rate;
}

std::int16_t TCinevo::Play(std::int16_t preroll, std::int16_t timed) {
  if (movie_ == 0 || controller_ == 0) {
    ReportError("TCinevo::Play", 0, 0, movie_ == 0 ? "No movie to play" : "No movie controller");
    return 0;
  }
  Action(mcActionSetLooping, (movieFlags_ & kCinevoLoop) != 0 ? 1 : 0);
  effectiveRate_ = RateToPlay();
  if (preroll != 0) {
    CinPrepareArgs prepare{movie_, 0, effectiveRate_};
    CoreCall(kCorePrepareMoviePlayback, &prepare);
  }
  CinInstanceArgs idle{controller_};
  for (int i = 0; i < 100; ++i) MovieControllerCall(kMCRunIdle, &idle);
  Action(mcActionPlay, static_cast<std::uint32_t>(effectiveRate_));
  if (timed != 0) ArmTimer();
  state_ = kCinevoPlaying;
  return 1;
}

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
  if (movie_ == 0 || controller_ == 0 || state_ != kCinevoPaused) {
    ReportError("TCinevo::Resume", 0, 0, state_ != kCinevoPaused ? "Movie is not paused" : "No movie to play");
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
  state_ = kCinevoStopped;
}

void TCinevo::SetRate(std::int32_t rate, std::int16_t apply) {
  fixedRate_ = rate;
  if (apply != 0 && controller_ != 0) {
    effectiveRate_ = rate;
    Action(mcActionPlay, static_cast<std::uint32_t>(rate));
  }
}

void TCinevo::Position(std::int32_t x, std::int32_t y, std::uint32_t flags) {
  if (controller_ == 0) return;
  const CinRect rect{x, y, x + movieRect_.right - movieRect_.left, y + movieRect_.bottom - movieRect_.top};
  CinMCPositionArgs position{controller_, &rect, nullptr, flags};
  MovieControllerCall(kMCPositionController, &position);
}

void TCinevo::HideMovie() {
  if (x_ > kCinevoAway - 1) return;
  x_ += kCinevoAway;
  y_ += kCinevoAway;
  Position(x_, y_, 11);
  HideMovieNow();
}

void TCinevo::ShowMovie() {
  if (x_ < kCinevoAway) return;
  ShowMovieNow();
  x_ -= kCinevoAway;
  y_ -= kCinevoAway;
  Position(x_, y_, 11);
}

void TCinevo::ShowMovieNow() {
  shown_ = 1;
  if (movie_ == 0) return;
  CinMovieActiveArgs active{movie_, 1};
  CoreCall(kCoreSetMovieActive, &active);
}

void TCinevo::HideMovieNow() {
  shown_ = 0;
  if (movie_ == 0) return;
  CinMovieActiveArgs inactive{movie_, 0};
  CoreCall(kCoreSetMovieActive, &inactive);
}

std::int32_t TCinevo::GetDurationMs() const {
  if (movie_ == 0) return 0;
  CinMovieArgs of{movie_};
  const std::int32_t scale = CoreCall(kCoreGetMovieTimeScale, &of);
  if (scale <= 0) return 0;
  return static_cast<std::int32_t>(static_cast<double>(CoreCall(kCoreGetMovieDuration, &of)) / scale * 1000.0);
}

// Whole seconds, as the movie's current time over its scale in whole numbers.
std::int32_t TCinevo::GetTimeMs() const {
  if (movie_ == 0) return 0;
  CinMovieArgs of{movie_};
  const std::int32_t scale = CoreCall(kCoreGetMovieTimeScale, &of);
  if (scale <= 0) return 0;
  return CoreCall(kCoreGetMovieCurrentTime, &of) / scale * 1000;
}

std::int16_t TCinevo::HandleMessage(TMessage* message) {
  if (GetParent() == nullptr) return 1;
  if (message->code == kEventMovieDone) {
    timerArmed_ = 0;
    Stop();
    if (gMessageQueue != nullptr) gMessageQueue->Forward(this, GetParent(), message);
    return 0;
  }
  return TWindowItem::HandleMessage(message);
}
