// AMovie: one of the game's movie slots, the movie of one movie code played
// over the card through the engine's movie layer. Its settings (place,
// time, rate, loop, volume, range) are kept and given to the movie when it
// opens. Movies open on the main thread only: another thread asks, and the
// main thread's poll opens it. Times are in 1/600 s.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/rect.h"
#include "movie/movie_layer.h"
#include "utilities/game_media.h"

namespace game {

class AMovieManager;

inline constexpr std::int32_t kMovieRateOne = 0x10000;

class AMovie final : public BlockingMovie {
 public:
  explicit AMovie(AMovieManager& manager);
  ~AMovie() override;
  AMovie(const AMovie&) = delete;
  AMovie& operator=(const AMovie&) = delete;

  // The tMOV id (or -1 for an empty slot), the place in the view, and a
  // movie file (empty: the tMOV resource). The slot's own code changes
  // nothing; another code closes what it held. The open's error.
  MovieErr Assign(std::int16_t code, std::int16_t x, std::int16_t y, const std::string& fileName);
  // With wait, a thread other than the main one yields until the main
  // thread's poll has opened it (or failed to).
  MovieErr Open(bool wait);
  void Close();
  void Release();
  void Reset();

  void Play() override;
  // Clears the started flag when asked.
  void Stop(bool clearStarted);
  void Stop() override { Stop(true); }
  void StopAndHide();
  void Pause();
  void Resume();
  // The main thread's turn: pending opens, ended movies, playing ones' slices.
  void Poll() override;
  // Performs a pending open and nothing more; whether there was one.
  bool OpenIfAsked();

  void Show();
  void Hide() override;
  bool IsVisible() const { return visible_ != 0; }
  void CaptureFrame();

  void Attach();
  void Detach();
  void SetPosition(std::int16_t x, std::int16_t y);
  void OffsetPosition(std::int16_t dx, std::int16_t dy);
  Rect GetBounds() const;

  std::int32_t GetTime();
  void SetTime(std::int32_t time) override;
  std::int32_t GetDuration();
  double GetRate();
  void SetRate(double rate);
  void SetRateFixed(std::int32_t rate);
  bool IsLooping();
  void SetLoop(bool loop) override;
  std::int16_t GetVolume() const { return volume_; }
  void SetVolume(std::int16_t volume);
  // A range whose end (when not 0) lies before its start is refused.
  void SetRange(std::int32_t start, std::int32_t end);
  void ClearRange() { SetRange(0, 0); }
  bool IsPlaying() override;
  bool IsStarted() override { return started_ != 0; }
  std::int16_t GetCode() const { return code_; }
  bool IsOpen() const { return opened_ != 0; }
  std::int16_t GetLoopFlag() const { return loop_; }
  bool IsShown() const { return shown_ != 0; }
  bool IsAttached() const { return attached_ != 0; }
  bool IsOpenPending() const { return openPending_ != 0; }
  MovieErr GetLastError() const { return lastError_; }
  Movi* GetHandle() const { return handle_; }

  // BlockingMovie.
  void OpenWaiting() override { Open(true); }
  std::int32_t Duration() override { return GetDuration(); }
  std::int32_t Time() override { return GetTime(); }

 private:
  static void Done(Movi*, std::int16_t* event, std::uintptr_t slot);
  void OpenHere();
  void ApplySettings();
  void ApplyRange();
  void UpdateRegion();
  void StartLayerMovie(bool preroll);
  // The volume as the layer takes it: volume x 65535 / the divisor.
  std::uint16_t LayerVolume() const;

  AMovieManager& manager_;
  std::int16_t code_ = -1;
  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  std::string fileName_;
  std::int16_t openPending_ = 0;
  std::int16_t opened_ = 0;
  MovieErr lastError_ = 0;
  std::int16_t attached_ = 0;
  std::int16_t playing_ = 0;
  std::int16_t done_ = 0;
  std::int16_t visible_ = 0;
  std::int16_t shown_ = 0;
  Movi* handle_ = nullptr;
  std::int32_t rate_ = kMovieRateOne;
  std::int32_t rangeStart_ = 0;
  std::int32_t time_ = 0;
  std::int32_t rangeEnd_ = 0;
  std::int16_t loop_ = 0;
  std::int16_t volume_ = 256;
  std::int16_t captured_ = 0;
  std::int16_t pauseHeld_ = 0;
  std::int16_t pauseCount_ = 0;
  std::int16_t started_ = 0;

  friend class AMovieManager;
};

// Movie times to the layer's ms and back (unsigned, truncating).
inline std::uint32_t MovieTimeToMs(std::int32_t t) { return static_cast<std::uint32_t>(t) * 5 / 3; }
inline std::int32_t MsToMovieTime(std::uint32_t ms) { return static_cast<std::int32_t>(ms * 3 / 5); }

}  // namespace game
