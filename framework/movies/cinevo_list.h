// TCinevoList: every movie item of the application. While the application
// is suspended every movie is paused and hidden (SuspendAll, event 119);
// at its resumption they come back as they were (RestoreAll, event 118);
// at each activation the screen's size is checked against the one the
// program started with (CheckResolution, event 165). The frame window, its
// pages and the page controllers ask it whether a movie plays before drawing
// over the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/region/region.h"
#include "win/user.h"

class TCinevo;
class TEntity;
class TPage;
struct Point;
struct TMessage;

// Given to the game controller first when the screen's size changed; an
// answer of 0 means it told the player itself.
inline constexpr std::int16_t kEventResolutionChanged = 162;

class TCinevoList {
 public:
  // Records the screen's size.
  TCinevoList();
  // Deletes every movie item.
  ~TCinevoList();
  TCinevoList(const TCinevoList&) = delete;
  TCinevoList& operator=(const TCinevoList&) = delete;

  void Add(TCinevo* item);
  void Remove(TCinevo* item);
  std::size_t Count() const { return items_.size(); }

  // A movie item of the file (its top-left at the page point, or 0, 0),
  // owned by the parent, entered in this list.
  TCinevo* CreateMovie(TEntity* parent, const Point* at, const char* path, std::int16_t firstOption,
                       std::int16_t secondOption);
  // The same, loaded; null when the load failed (the item is deleted).
  TCinevo* CreateAndLoadMovie(TEntity* parent, const Point* at, const char* path, std::int16_t firstOption,
                              std::int16_t secondOption);

  // 118 RestoreAll, 119 SuspendAll, 165 CheckResolution (taken only when
  // the player was asked to put the screen's size back); 0 when taken, 1
  // otherwise.
  std::int16_t HandleMessage(TMessage* message);
  // The frame window's messages before anything else sees them; non-zero
  // takes one. The movies' controllers see their windows' messages through
  // their own procedures, so nothing is taken here.
  std::int16_t PreviewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool AnyLoaded() const;
  bool AnyShown() const;
  bool AnyPlaying() const;
  bool AnyController() const;
  // A loaded movie containing the point (window coordinates), or null.
  TCinevo* FindAt(const Point& point) const;
  // Adds the rectangles of the playing or shown movies, moved by the
  // port's origin, to the region.
  void AddMovieRects(GfxRegion region, const Point& portOrigin) const;
  // For the items of one owner (their parent) when given, else for all.
  void PlayAll(TEntity* owner = nullptr);
  void StopAll(TEntity* owner = nullptr);
  void PauseAll(TEntity* owner = nullptr);
  void ResumeAll(TEntity* owner = nullptr);
  void MuteAll();
  void UnmuteAll();
  // Hands the value to every item shown in that window whose first option
  // is 0.
  void NotifyWindow(HWND window, std::int32_t value);
  // Draws every playing or shown movie again.
  void UpdateAll();
  void UnloadAll();
  void SuspendAll();
  void RestoreAll();
  // 1 when the screen's size differs from the one recorded (the player was
  // told), else 0.
  std::int16_t CheckResolution();
  void Delete(TCinevo* item);
  void DeleteAll();
  void DeleteForWindow(HWND window);

  int GetScreenWidth() const { return screenWidth_; }
  int GetScreenHeight() const { return screenHeight_; }
  bool IsPromptShown() const { return prompt_; }

 private:
  struct Saved {
    TCinevo* item;
    bool shown;
    bool timerArmed;
    std::uint16_t state;
  };

  std::vector<TCinevo*> items_;
  std::vector<Saved> saved_;
  bool suspended_ = false;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  bool prompt_ = false;
};

// The application's movie list, made when the first movie item wants it;
// null until then.
TCinevoList* MovieList();
TCinevoList* EnsureMovieList();
// Deletes the list and its items (the application's end).
void DeleteMovieList();
