// TCinevo: a window item that shows one movie file in a page with the movie
// controller bar, calling the movie library and the controller through the
// program's binding. TCinevoList (cinevo_list.h), the application's list of
// these items, pauses and hides them all while the application is
// suspended and restores them at its resumption.
//
// The movie is drawn by the library straight into the frame window; the
// item keeps the movie's rectangle (window coordinates) in the window's
// update region while it shows. Moving a movie out of sight moves it
// kCinevoAway pixels off.
#pragma once

#include <cstdint>
#include <string>

#include "cinbar/controller_calls.h"
#include "cincore/movie_calls.h"
#include "items/window_item.h"

class ObjectStream;
class TWindow;

inline constexpr std::int16_t kCinevoCommand = 131;
// The item's own timed message: its movie reached its end.
inline constexpr std::int16_t kEventMovieDone = 159;
// Posted to the parent for a click on the movie, with the item's id.
inline constexpr std::int16_t kEventMovieClicked = 158;

// Movie flags.
inline constexpr std::uint32_t kCinevoBackwards = 0x10000;
inline constexpr std::uint32_t kCinevoLoop = 0x20000;
inline constexpr std::uint32_t kCinevoSecondOption = 0x40000;
inline constexpr std::uint32_t kCinevoMarkedToPlay = 0x80000;

// Item flags that make a press (0x100000) or a release (4) on the movie a
// click its parent hears of.
inline constexpr std::uint32_t kCinevoClickOnPress = 0x100000;
inline constexpr std::uint32_t kCinevoClickOnRelease = 4;

// States.
inline constexpr std::uint16_t kCinevoLoaded = 1;
inline constexpr std::uint16_t kCinevoPaused = 2;
inline constexpr std::uint16_t kCinevoResumed = 3;
inline constexpr std::uint16_t kCinevoStopped = 4;
inline constexpr std::uint16_t kCinevoPlaying = 5;

// A movie moved out of sight lies this far off.
inline constexpr std::int32_t kCinevoAway = 10000;

// The user-data type under which a movie keeps its poster pictures: item 1
// shown at its start, item 2 at its end (engine bitmaps).
inline constexpr std::uint32_t kCinevoPosterType = CIN_FOUR_CC('T', 'B', 'M', 'P');

class TCinevo : public TWindowItem {
 public:
  explicit TCinevo(TEntity* parent);
  // Takes the movie out of the window, stops it, leaves the application's
  // list and unloads it.
  ~TCinevo() override;

  std::int16_t HandleMessage(TMessage* message) override;
  // Loads the movie when the item is put on a page, pauses it when taken off.
  std::int16_t SetPage(TPage* page, std::int16_t recurse) override;
  // The item's fields, then the rate in percent, the end value, the movie
  // flags (a value and the mask of the bits it sets) and the path; enters
  // the application's movie list.
  void ReadFromStream(ObjectStream& stream, const char* name) override;
  // Shows or hides the movie with the item.
  std::int16_t SetVisible(std::int16_t visible) override;
  // The item when it is clickable and the point (page coordinates) lies in
  // the movie.
  TEntity* HitTest(const Point* point) override;
  // The poster at the movie's start or end.
  std::int16_t Draw(GfxPort* port, const Rect* rect) override;

  // The movie file and where its top-left lies in the page; enters the
  // application's movie list.
  void SetSource(const Point* at, const char* path, std::int16_t firstOption, std::int16_t secondOption);
  // 1 loaded, 0 not (reported).
  virtual std::int16_t Load();
  // Disposes of the movie, then closes the controller.
  virtual void Unload();
  virtual void DisposeController();
  virtual void DisposeMovie();
  virtual std::int16_t Play(std::int16_t preroll, std::int16_t timed);
  virtual std::int16_t PlayWith(std::int16_t loop, std::int16_t direction, std::int16_t timed, std::int16_t preroll,
                                std::int16_t percent, std::int16_t value);
  virtual void Pause();
  virtual std::int16_t Resume(std::int16_t timed);
  virtual void Stop();
  void SetRate(std::int32_t rate, std::int16_t apply);
  void SetRateFloat(float rate, std::int16_t apply);
  // -1 plays backwards, anything else forwards.
  void SetReverse(std::int16_t value);
  // Times in the movie's own units.
  void SetTime(std::int32_t time);
  void SetSelection(std::int32_t start, std::int32_t end);
  void ClearPlaySelection();
  void SetSoundOn(bool on);
  std::int32_t GetControllerTime() const;

  // Moves by, and to (page coordinates); nothing while moved away.
  void Move(std::int32_t dx, std::int32_t dy);
  using TWindowItem::MoveTo;
  void MoveTo(std::int32_t x, std::int32_t y);
  void HideMovie();
  void ShowMovie();
  void HideMovieNow();
  void ShowMovieNow();
  // The movie's pictures drawn again where they are.
  void Invalidate();
  // For the list's window notifications; there is nothing to do.
  virtual void Notify(std::int32_t value) { (void)value; }

  std::int32_t GetDurationMs() const;
  std::int32_t GetTimeMs() const;
  virtual std::uint16_t GetState() const { return state_; }
  virtual std::uint32_t GetFlags() const { return movieFlags_; }
  void SetFlags(std::uint32_t set, std::uint32_t clear) { movieFlags_ = (movieFlags_ | set) & ~clear; }
  bool IsPlaying() const { return GetState() == kCinevoPlaying; }
  virtual bool IsLoaded() const { return movie_ != 0; }
  bool IsShown() const { return shown_ != 0; }
  bool IsInRegion() const { return inRegion_ != 0; }
  bool IsTimerArmed() const { return timerArmed_ != 0; }
  bool IsOffScreen() const { return x_ > kCinevoAway - 1 || y_ > kCinevoAway - 1; }
  // The point (window coordinates) lies in the movie.
  bool ContainsPoint(const Point& point) const;
  std::int32_t GetEffectiveRate() const { return effectiveRate_; }
  std::int16_t GetRatePercent() const { return ratePercent_; }
  std::int16_t GetEndValue() const { return value_; }
  std::int16_t GetFirstOption() const { return firstOption_; }
  std::int16_t GetSecondOption() const { return secondOption_; }
  const std::string& GetPath() const { return path_; }
  std::int32_t GetX() const { return x_; }
  std::int32_t GetY() const { return y_; }
  // The movie's rectangle in window coordinates, as the library last gave it.
  const CinRect& GetMovieRect() const { return movieRect_; }
  // The Win32 window the movie shows in.
  void* GetMovieWindow() const { return window_; }
  ComponentInstance GetController() const { return controller_; }
  CinMovie GetMovie() const { return movie_; }

 protected:
  void SetState(std::uint16_t state) { state_ = state; }

 private:
  std::int32_t RateToPlay();
  void ArmTimer();
  void CancelTimer();
  // Places the controller (and the movie) with its top-left at x, y of the
  // window.
  void Position(std::int32_t x, std::int32_t y, std::uint32_t flags);
  void RefreshMovieRect();
  // The item's page point in window coordinates.
  Point PageToWindow(std::int32_t x, std::int32_t y) const;
  // The movie's rectangle in and out of the frame window's update region.
  void AddToWindowRegion();
  void RemoveFromWindowRegion();
  Rect WindowRegionRect();
  // Moves the movie to x, y (page coordinates) with the region kept right.
  void PlaceAt(std::int32_t x, std::int32_t y);
  std::int32_t Action(int action, std::uintptr_t parameter) const;
  std::int32_t TimeScale() const;
  // Draws the poster picture of that index at the item's position.
  void DrawPoster(std::int32_t index);

  std::uint32_t movieFlags_ = 0;
  std::uint32_t controllerFlags_ = 11;
  std::int16_t ratePercent_ = 0;
  std::int32_t fixedRate_ = 0;
  std::int32_t effectiveRate_ = 0;
  std::int16_t value_ = -1;
  std::int16_t secondValue_ = -1;
  std::int16_t timerArmed_ = 0;
  std::uint16_t state_ = 0;
  void* window_ = nullptr;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  CinRect movieRect_{};
  ComponentInstance controller_ = 0;
  CinMovie movie_ = 0;
  std::int16_t shown_ = 0;
  std::int16_t inRegion_ = 0;
  std::string path_;
  std::int16_t firstOption_ = 0;
  std::int16_t secondOption_ = 0;
};

// The application's frame window, null without one.
TWindow* CinevoFrameWindow();
