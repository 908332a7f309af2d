// Water over a card: a loop of pre-computed frames from an SFXE record,
// each rebuilding the water's pixels in the buffer page from displaced
// pixels of the card page (the still picture), then shown on the screen.
// WaveEffect plays its frames in a loop over the record's rectangle;
// RippleEffect plays its displacement frames three times round a point it
// is started at. Both draw at most one frame per step, when the record's
// frame interval has passed on the millisecond clock, however often the
// game's tick steps them.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/gfx.h"
#include "water/sfxe_record.h"

class TPage;
class TWindow;

namespace game {

class ADisplay;

class WaterEffect {
 public:
  virtual ~WaterEffect() = default;
  WaterEffect(const WaterEffect&) = delete;
  WaterEffect& operator=(const WaterEffect&) = delete;

  bool IsLoaded() const { return record_.has_value(); }
  std::uint32_t IntervalMs() const { return intervalMs_; }
  std::uint16_t CurrentFrame() const { return currentFrame_; }

 protected:
  // Takes the display's pages and its view (the bounds); the kind loads.
  explicit WaterEffect(const ADisplay& display);
  // Finds and checks the record; a missing one leaves the effect unloaded
  // (it never draws), a damaged one is reported at place and does the same.
  void ReadSfxeFile(std::int16_t id, const char* place);
  bool Due(std::uint32_t now) const { return static_cast<std::int32_t>(now - nextDue_) >= 0; }
  // Shows what is pending on the screen, then puts the card's pixels back
  // where the last frame wants them gone (shown at the next flush).
  void Flush();
  static void AddTo(Rect& pending, bool& empty, const Rect& rect);

  std::uint32_t nextDue_;
  std::optional<SfxeRecord> record_;
  std::uint32_t intervalMs_ = 66;
  std::uint16_t currentFrame_ = 0;
  Rect bounds_;
  const ADisplay& display_;
  GfxPort* window_ = nullptr;
  GfxPort* buffer_ = nullptr;
  GfxPort* card_ = nullptr;
  Rect pendingScreen_{0, 0, 0, 0};
  bool screenEmpty_ = true;
  Rect pendingRestore_{0, 0, 0, 0};
  bool restoreEmpty_ = true;
};

class WaveEffect : public WaterEffect {
 public:
  WaveEffect(const ADisplay& display, std::int16_t sfxeId);
  // One idle tick: the next frame when it is due.
  void Step();

 private:
  void DrawFrame();
};

class RippleEffect : public WaterEffect {
 public:
  RippleEffect(const ADisplay& display, std::int16_t sfxeId);
  // Plays the ripple round the point from its first frame, three times.
  void Start(Point centre);
  void Step();
  bool IsRunning() const { return running_; }

 private:
  void DrawFrame();

  Point centre_{0, 0};
  bool running_ = false;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  std::int16_t repeatCount_ = 3;
  std::int16_t repetitions_ = 0;
};

}  // namespace game
