/*
 * Keeps the application's single list of movie items, created on first need in a function-local
 * static, and acts on the items as a group. Items join through their own SetSource or
 * ReadFromStream, or through CreateMovie. Deleting through the list, or through an item's
 * destructor, takes them out of both items_ and saved_. Suspend pauses and hides the items while
 * saving each one's shown, timer and state values, and resume puts those back. Activate compares
 * the screen size with the one seen when the list was made. Owner arguments limit group play,
 * stop, pause and resume to one parent's items, null meaning all.
 */
#include "movies/cinevo_list.h"

#include <algorithm>
#include <memory>

#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "messages/message_queue.h"
#include "movie/movie_binding.h"
#include "movies/cinevo.h"
#include "window/window.h"

namespace {

constexpr const char* kResolutionPrompt = "Please change your display resolution to its original settings.";

// The static's destructor frees the list at program exit unless DeleteMovieList has done so
// already.
std::unique_ptr<TCinevoList>& ListSlot() {
  static std::unique_ptr<TCinevoList> list;
  return list;
}

// A null owner matches every item.
bool OfOwner(const TCinevo* item, const TEntity* owner) { return owner == nullptr || item->GetParent() == owner; }

// Whether the item's movie has sound, as its controller knows.
bool HasSound(const TCinevo* item) {
  // Returns false without a controller, so no library call is made.
  if (item->GetController() == 0) return false;
  std::uint32_t flags = 0;
  CinMCFlagsOutArgs args{item->GetController(), &flags};
  MovieControllerCall(kMCGetStateFlags, &args);
  return (flags & kMCHasSound) != 0;
}

// The volume is widened through intptr_t so that a negative value keeps its sign in the action
// parameter.
void SetVolume(const TCinevo* item, std::int32_t volume) {
  CinMCActionArgs args{item->GetController(), mcActionSetVolume,
                       static_cast<std::uintptr_t>(static_cast<std::intptr_t>(volume))};
  MovieControllerCall(kMCPerformAction, &args);
}

}  // namespace

TCinevoList* MovieList() { return ListSlot().get(); }

TCinevoList* EnsureMovieList() {
  // The first call creates the list; later calls return the same one.
  if (!ListSlot()) ListSlot() = std::make_unique<TCinevoList>();
  return ListSlot().get();
}

void DeleteMovieList() { ListSlot().reset(); }

// The screen size at creation is what CheckResolution compares against.
TCinevoList::TCinevoList()
    : screenWidth_(GetSystemMetrics(SM_CXSCREEN)), screenHeight_(GetSystemMetrics(SM_CYSCREEN)) {}

TCinevoList::~TCinevoList() { DeleteAll(); }

// Duplicates are ignored, so SetSource and CreateMovie can both add the same item.
void TCinevoList::Add(TCinevo* item) {
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
}

// Any saved suspend entry is dropped too, so RestoreAll never reaches a removed item.
void TCinevoList::Remove(TCinevo* item) {
  std::erase(items_, item);
  std::erase_if(saved_, [item](const Saved& saved) { return saved.item == item; });
}

TCinevo* TCinevoList::CreateMovie(TEntity* parent, const Point* at, const char* path, std::int16_t firstOption,
                                  std::int16_t secondOption) {
  auto* item = new TCinevo(parent);
  item->SetSource(at, path, firstOption, secondOption);
  // SetSource has already added the item, so this Add changes nothing.
  Add(item);
  return item;
}

// An item whose Load fails is deleted and null is returned; Load has already reported why.
TCinevo* TCinevoList::CreateAndLoadMovie(TEntity* parent, const Point* at, const char* path,
                                         std::int16_t firstOption, std::int16_t secondOption) {
  TCinevo* item = CreateMovie(parent, at, path, firstOption, secondOption);
  if (item->Load() != 0) return item;
  Delete(item);
  return nullptr;
}

// A pointer that is not in the list is left alone.
void TCinevoList::Delete(TCinevo* item) {
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  Remove(item);
  delete item;
}

// Each item is popped before it is deleted, so items_ stays consistent if the destructor calls
// Remove on this list.
void TCinevoList::DeleteAll() {
  saved_.clear();
  while (!items_.empty()) {
    TCinevo* item = items_.back();
    items_.pop_back();
    delete item;
  }
}

// The items are collected first because Delete edits items_ during the walk. Only shown items in
// that window qualify.
void TCinevoList::DeleteForWindow(HWND window) {
  std::vector<TCinevo*> doomed;
  for (TCinevo* item : items_) {
    if (item->IsShown() && item->GetMovieWindow() == window) doomed.push_back(item);
  }
  for (TCinevo* item : doomed) Delete(item);
}

// Returns 0 for the messages it takes and 1 for the rest.
std::int16_t TCinevoList::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventResume:
      RestoreAll();
      return 0;
    case kEventSuspend:
      SuspendAll();
      return 0;
    case kEventActivate:
      // Taken (the program stays in the background) while the player is
      // asked to put the screen's size back.
      return CheckResolution() != 0 ? 0 : 1;
    default:
      return 1;
  }
}

// Every raw window message passes through unhandled.
std::int16_t TCinevoList::PreviewMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool TCinevoList::AnyLoaded() const {
  return std::any_of(items_.begin(), items_.end(), [](const TCinevo* item) { return item->IsLoaded(); });
}

bool TCinevoList::AnyShown() const {
  return std::any_of(items_.begin(), items_.end(), [](const TCinevo* item) { return item->IsShown(); });
}

bool TCinevoList::AnyPlaying() const {
  return std::any_of(items_.begin(), items_.end(), [](const TCinevo* item) { return item->IsPlaying(); });
}

bool TCinevoList::AnyController() const {
  return std::any_of(items_.begin(), items_.end(), [](const TCinevo* item) { return item->GetController() != 0; });
}

// Returns the first loaded item, in list order, whose movie holds the point.
TCinevo* TCinevoList::FindAt(const Point& point) const {
  for (TCinevo* item : items_) {
    if (item->IsLoaded() && item->ContainsPoint(point)) return item;
  }
  return nullptr;
}

// Each movie rectangle is shifted by the port origin before joining the region: 10,10,170,130 with
// origin 5,0 adds 15,10,175,130. Items that are neither playing nor shown add nothing.
void TCinevoList::AddMovieRects(GfxRegion region, const Point& portOrigin) const {
  if (region == 0) return;
  for (const TCinevo* item : items_) {
    if (!item->IsPlaying() && !item->IsShown()) continue;
    const CinRect& r = item->GetMovieRect();
    const Rect rect{static_cast<std::int16_t>(r.left + portOrigin.x), static_cast<std::int16_t>(r.top + portOrigin.y),
                    static_cast<std::int16_t>(r.right + portOrigin.x),
                    static_cast<std::int16_t>(r.bottom + portOrigin.y)};
    rgnUnionRect(region, &rect);
  }
}

// Only marked items that are not already playing start, with neither preroll nor timer.
void TCinevoList::PlayAll(TEntity* owner) {
  for (TCinevo* item : items_) {
    if (OfOwner(item, owner) && (item->GetFlags() & kCinevoMarkedToPlay) != 0 && !item->IsPlaying()) item->Play(0, 0);
  }
}

void TCinevoList::StopAll(TEntity* owner) {
  for (TCinevo* item : items_) {
    if (OfOwner(item, owner) && item->IsPlaying()) item->Stop();
  }
}

void TCinevoList::PauseAll(TEntity* owner) {
  for (TCinevo* item : items_) {
    if (OfOwner(item, owner) && item->IsPlaying()) item->Pause();
  }
}

// Only paused items resume.
void TCinevoList::ResumeAll(TEntity* owner) {
  for (TCinevo* item : items_) {
    if (OfOwner(item, owner) && item->GetState() == kCinevoPaused) item->Resume(0);
  }
}

void TCinevoList::MuteAll() {
  for (const TCinevo* item : items_) {
    if (item->IsPlaying() && HasSound(item)) SetVolume(item, 0);
  }
}

// Each playing movie with sound returns to the preferred volume the library reports for it.
void TCinevoList::UnmuteAll() {
  for (const TCinevo* item : items_) {
    if (!item->IsPlaying() || !HasSound(item)) continue;
    CinMovieArgs of{item->GetMovie()};
    SetVolume(item, MovieCoreCall(kCoreGetMoviePreferredVolume, &of));
  }
}

// Items with a non-zero first option are skipped; Load gives them an empty controller rectangle.
void TCinevoList::NotifyWindow(HWND window, std::int32_t value) {
  for (TCinevo* item : items_) {
    if (item->GetFirstOption() == 0 && item->IsShown() && item->GetMovieWindow() == window) item->Notify(value);
  }
}

void TCinevoList::UpdateAll() {
  for (TCinevo* item : items_) {
    if (item->IsPlaying() || item->IsShown()) item->Invalidate();
  }
}

// Playing items are stopped before they unload, and all of them stay in the list.
void TCinevoList::UnloadAll() {
  for (TCinevo* item : items_) {
    if (item->IsPlaying()) item->Stop();
    item->Unload();
  }
}

// A second suspend without a resume in between is ignored, so the states saved first survive.
void TCinevoList::SuspendAll() {
  if (suspended_) return;
  suspended_ = true;
  saved_.clear();
  for (TCinevo* item : items_) {
    saved_.push_back(Saved{item, item->IsShown(), item->IsTimerArmed(), item->GetState()});
    // Only loaded movies that are playing or resumed are paused, and the saved entry keeps the
    // state they had before.
    if (item->IsLoaded() && (item->IsPlaying() || item->GetState() == kCinevoResumed)) item->Pause();
    if (item->IsShown()) item->HideMovieNow();
  }
  // The frame window's system palette and colors are put back while the program is suspended;
  // RestoreAll sets them again.
  if (TWindow* frame = CinevoFrameWindow()) {
    frame->RestoreSystemPalette();
    frame->RestoreSystemColors();
  }
}

void TCinevoList::RestoreAll() {
  if (!suspended_) return;
  suspended_ = false;
  // Each item that was shown is shown, redrawn and given one controller idle pass. It is then
  // paused again, or played with its timer re-armed if the timer was armed; loaded and stopped
  // items stay as they are.
  for (const Saved& saved : saved_) {
    TCinevo* item = saved.item;
    if (saved.shown) {
      item->ShowMovieNow();
      item->Invalidate();
      if (item->GetController() != 0) {
        CinInstanceArgs idle{item->GetController()};
        MovieControllerCall(kMCRunIdle, &idle);
      }
    }
    if (saved.state == kCinevoPaused) {
      item->Pause();
    } else if (saved.state == kCinevoResumed || saved.state == kCinevoPlaying) {
      item->Play(0, saved.timerArmed ? 1 : 0);
    }
  }
  // The entries are dropped so that the next suspend starts from an empty list.
  saved_.clear();
  if (TWindow* frame = CinevoFrameWindow()) {
    frame->SetSystemColors();
    frame->SaveSystemPalette();
  }
}

// Returns 1 while the screen size differs from the one at creation, and 0 otherwise. It returns 0
// at once while the application's prompt flag is set, so a repeated activate does not prompt
// again. Once the size is back, the flag is cleared a single time.
std::int16_t TCinevoList::CheckResolution() {
  TApplication* application = TApplication::Get();
  if (application != nullptr && application->GetDisplayPrompt() != 0) return 0;
  if (GetSystemMetrics(SM_CXSCREEN) == screenWidth_ && GetSystemMetrics(SM_CYSCREEN) == screenHeight_) {
    if (prompt_) {
      prompt_ = false;
      if (application != nullptr) application->SetDisplayPrompt(0);
    }
    return 0;
  }
  prompt_ = true;
  if (application != nullptr) application->SetDisplayPrompt(1);
  TMController* controller = application != nullptr ? application->GetController() : nullptr;
  std::int16_t answer = 1;
  if (controller != nullptr) {
    // A record carrying only the code asks the main controller. An answer of 1, or having no
    // controller, shows the standard message box.
    TMessage record;
    record.code = kEventResolutionChanged;
    answer = controller->HandleMessage(&record);
  }
  if (answer == 1) {
    TWindow* frame = CinevoFrameWindow();
    MessageBoxA(frame != nullptr ? frame->GetWin32Window() : nullptr, kResolutionPrompt, nullptr, MB_OK);
  }
  // Whatever the answer, a window titled Control Panel, if one is found, is brought to the
  // foreground.
  if (HWND panel = FindWindowA(nullptr, "Control Panel")) SetForegroundWindow(panel);
  return 1;
}
