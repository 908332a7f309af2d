// TCinevoList: every movie item of the application. While the application
// is suspended every movie is paused and hidden (SuspendAll, event 119);
// at its resumption they come back as they were (RestoreAll, event 118).
// The frame window, its pages and the page controllers ask it whether a
// movie plays before drawing over the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "win/user.h"

class TCinevo;
class TEntity;
struct TMessage;

class TCinevoList {
 public:
  TCinevoList() = default;
  // Deletes every movie item.
  ~TCinevoList();
  TCinevoList(const TCinevoList&) = delete;
  TCinevoList& operator=(const TCinevoList&) = delete;

  void Add(TCinevo* item);
  void Remove(TCinevo* item);
  std::size_t Count() const { return items_.size(); }

  // 118 RestoreAll, 119 SuspendAll; 0 when taken, 1 for any other event.
  std::int16_t HandleMessage(TMessage* message);
  // The frame window's messages before anything else sees them; non-zero
  // takes one. The movies' controllers see their windows' messages through
  // their own procedures, so nothing is taken here.
  std::int16_t PreviewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool AnyLoaded() const;
  bool AnyShown() const;
  bool AnyPlaying() const;
  // For the items of one owner (their parent) when given, else for all.
  void PlayAll(TEntity* owner = nullptr);
  void StopAll(TEntity* owner = nullptr);
  void PauseAll(TEntity* owner = nullptr);
  void ResumeAll(TEntity* owner = nullptr);
  void SuspendAll();
  void RestoreAll();
  void DeleteAll();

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
};

// The application's movie list, made when the first movie item wants it;
// null until then.
TCinevoList* MovieList();
TCinevoList* EnsureMovieList();
// Deletes the list and its items (the application's end).
void DeleteMovieList();
