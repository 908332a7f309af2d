/*
 * Holds the program's one movie cue in a function-local static and runs the blocking waits.
 * PlayMovieBlocking opens and starts the movie, then polls it and yields between looks. It stops
 * when the time is reached, playback stops or WaitTurn reports an abort. Afterwards it fires the
 * cue if the cue is armed for this same slot and its time was reached. WaitForForegroundSound
 * yields until the sound that was foreground when it was called is gone.
 */
#include "utilities/blocking_media.h"

#include "cursors/cursor_manager.h"
#include "parser/script_waits.h"
#include "script/command.h"
#include "script/script_services.h"
#include "stack/stack.h"

namespace game {
namespace {

constexpr std::uint8_t kSpace = ' ';

// The slot is looked up when the cue is set. A null slot, meaning no media or an unknown code,
// never matches a played movie, so that cue never fires.
struct MovieCue {
  std::int16_t code = -1;
  BlockingMovie* movie = nullptr;
  std::int32_t time = 0;
  std::int32_t value = 0;
  std::unique_ptr<ACommand> command;
};

MovieCue& Cue() {
  static MovieCue cue;
  return cue;
}

}  // namespace

void SetMovieCue(std::int16_t code, std::int32_t time, std::int32_t value, std::unique_ptr<ACommand> command) {
  // Destroys any earlier cue's command first.
  ClearMovieCue();
  MovieCue& cue = Cue();
  cue.code = code;
  GameMedia* media = GetGameMedia();
  cue.movie = media != nullptr ? media->FindMovie(code) : nullptr;
  cue.time = time;
  cue.value = value;
  cue.command = std::move(command);
}

void ClearMovieCue() {
  MovieCue& cue = Cue();
  cue.command.reset();
  cue.code = -1;
  cue.movie = nullptr;
  cue.time = 0;
  cue.value = 0;
}

std::int16_t GetMovieCueCode() { return Cue().code; }

void PlayMovieBlocking(BlockingMovie* movie, std::int32_t until, ScriptServices& services, AStack* stack) {
  // The kept key is cleared even when there is no movie to play.
  if (stack != nullptr) stack->ClearKeyChar();
  if (movie == nullptr) return;
  CursorHide();
  movie->OpenWaiting();
  const bool wholeMovie = until == kPlayWholeMovie;
  bool maySkip = false;
  if (wholeMovie) {
    until = movie->Duration();
    maySkip = true;
  }
  movie->SetLoop(false);
  if (!movie->IsStarted()) {
    movie->Play();
    // Three polls right after starting, before the first time is read.
    for (int i = 0; i < 3; ++i) movie->Poll();
  }
  std::int32_t lastTime = 0;
  // A movie paused (by a menu command, or with the program in the
  // background) still plays: only an abort ends the wait then.
  while (movie->IsPlaying()) {
    lastTime = movie->Time();
    if (lastTime >= until) break;
    // Space jumps to the end and gives a turn. It then sets until to 0, so the next look at the
    // time ends the loop.
    if (maySkip && stack != nullptr && stack->GetKey() == kSpace) {
      movie->SetTime(until);
      if (!WaitTurn()) break;
      stack->ClearMousePressed();
      stack->ClearKeyChar();
      until = 0;
    }
    movie->Poll();
    if (!WaitTurn()) break;
  }
  if (wholeMovie) {
    movie->Stop();
    movie->Hide();
  }
  MovieCue& cue = Cue();
  // lastTime is the last time read inside the loop, or 0 if the loop never ran. A cue set for time
  // 0 therefore fires either way.
  if (cue.command != nullptr && cue.movie == movie && cue.time <= lastTime) {
    // The cue is cleared before its command runs: the command may arm another.
    std::unique_ptr<ACommand> command = std::move(cue.command);
    ClearMovieCue();
    command->Run(services);
  }
  CursorShow();
}

void WaitForForegroundSound(ScriptServices&) {
  GameMedia* media = GetGameMedia();
  const std::uint32_t sound = media != nullptr ? media->CurrentForegroundSound() : 0;
  // Serial 0 means no foreground sound, so there is nothing to wait for.
  if (sound == 0) return;
  // The managers may go while the parser yields.
  WaitUntil([&] {
    media = GetGameMedia();
    // The wait ends when the media is gone, another sound has become foreground, or this one has
    // stopped.
    return media == nullptr || media->CurrentForegroundSound() != sound || !media->IsForegroundPlaying(sound);
  });
}

}  // namespace game
