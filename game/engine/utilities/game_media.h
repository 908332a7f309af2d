// What the game's utilities ask of the movie and sound managers. The
// cluster installs its managers here while it lives; until then (and in
// tests that fake them) the utilities work without media.
#pragma once

#include <cstdint>

namespace game {

// A movie slot as a blocking play drives it. Times are in 1/600 s.
class BlockingMovie {
 public:
  virtual ~BlockingMovie() = default;
  // Opens the slot's movie, waiting for the open.
  virtual void OpenWaiting() = 0;
  virtual std::int32_t Duration() = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool IsStarted() = 0;
  virtual void Play() = 0;
  // One turn of its playback.
  virtual void Poll() = 0;
  virtual bool IsPlaying() = 0;
  virtual std::int32_t Time() = 0;
  virtual void SetTime(std::int32_t time) = 0;
  // Stops it and marks it not started.
  virtual void Stop() = 0;
  virtual void Hide() = 0;
};

// The foreground sound is named by a serial number the sound manager gives
// each sound it starts (0: none), so a sound that ended is never taken for
// a later one.
class GameMedia {
 public:
  virtual ~GameMedia() = default;
  virtual void PauseAllMovies() = 0;
  virtual void ResumeAllMovies() = 0;
  // Movie playback as a whole, off while the program is in the background:
  // the playing movies stop and start again where they were.
  virtual void EnableMovies(bool enable) { (void)enable; }
  virtual void SuspendForeground() = 0;
  virtual void ResumeForeground() = 0;
  // The slot of a movie code; null when the code names none.
  virtual BlockingMovie* FindMovie(std::int16_t code) = 0;
  virtual std::uint32_t CurrentForegroundSound() = 0;
  virtual bool IsForegroundPlaying(std::uint32_t serial) = 0;
};

// Null uninstalls. Returns the previous one.
GameMedia* SetGameMedia(GameMedia* media);
GameMedia* GetGameMedia();

}  // namespace game
