// What a running script asks of the game's movies, by movie code.
#pragma once

#include <cstdint>
#include <memory>

#include "carddata/card_lists.h"

namespace game {

class ACommand;

class MovieServices {
 public:
  virtual ~MovieServices() = default;

  virtual void CloseAllMovies() = 0;
  // The frames of the movies shown are kept in the card picture, for a
  // card opened again over itself.
  virtual void CaptureAllMovies() = 0;
  // The card's movies go with the card.
  virtual void ReleaseAllMovies() = 0;
  virtual void HideAllMovies() = 0;
  virtual void HideMovie(std::int16_t code) = 0;
  virtual void ShowMovie(std::int16_t code) = 0;
  virtual void SetMovieRate(std::int16_t code, std::int16_t rate) = 0;
  // Rate 1, no loop, shown, played to its end before returning.
  virtual void PlayMovieToEnd(std::int16_t code) = 0;
  // Shown and started.
  virtual void PlayMovie(std::int16_t code) = 0;
  virtual void StopMovie(std::int16_t code) = 0;
  // Prepares the slot of setup.movieCode; nothing starts.
  virtual void SetUpMovie(const MovieSetup& setup) = 0;
  // Opens the slot (waiting for the open), shows and starts it.
  virtual void OpenAndPlayMovie(std::int16_t code) = 0;
  // Runs the command when the movie reaches the time (1/600 s).
  virtual void SetMovieCue(std::int16_t code, std::int32_t time, std::unique_ptr<ACommand> command) = 0;
};

// A game without its movie manager: movie commands change nothing and a
// cue's command never runs.
class NoMovies final : public MovieServices {
 public:
  void CloseAllMovies() override {}
  void CaptureAllMovies() override {}
  void ReleaseAllMovies() override {}
  void HideAllMovies() override {}
  void HideMovie(std::int16_t) override {}
  void ShowMovie(std::int16_t) override {}
  void SetMovieRate(std::int16_t, std::int16_t) override {}
  void PlayMovieToEnd(std::int16_t) override {}
  void PlayMovie(std::int16_t) override {}
  void StopMovie(std::int16_t) override {}
  void SetUpMovie(const MovieSetup&) override {}
  void OpenAndPlayMovie(std::int16_t) override {}
  void SetMovieCue(std::int16_t, std::int32_t, std::unique_ptr<ACommand>) override {}
};

}  // namespace game
