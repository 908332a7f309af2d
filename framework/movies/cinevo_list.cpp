#include "movies/cinevo_list.h"

#include <algorithm>
#include <memory>

#include "app/event_codes.h"
#include "messages/message_queue.h"
#include "movies/cinevo.h"

namespace {

std::unique_ptr<TCinevoList>& ListSlot() {
  static std::unique_ptr<TCinevoList> list;
  return list;
}

bool OfOwner(const TCinevo* item, const TEntity* owner) { return owner == nullptr || item->GetParent() == owner; }

}  // namespace

TCinevoList* MovieList() { return ListSlot().get(); }

TCinevoList* EnsureMovieList() {
  if (!ListSlot()) ListSlot() = std::make_unique<TCinevoList>();
  return ListSlot().get();
}

void DeleteMovieList() { ListSlot().reset(); }

TCinevoList::~TCinevoList() { DeleteAll(); }

void TCinevoList::Add(TCinevo* item) {
  if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
}

void TCinevoList::Remove(TCinevo* item) {
  std::erase(items_, item);
  std::erase_if(saved_, [item](const Saved& saved) { return saved.item == item; });
}

void TCinevoList::DeleteAll() {
  saved_.clear();
  while (!items_.empty()) {
    TCinevo* item = items_.back();
    items_.pop_back();
    delete item;
  }
}

std::int16_t TCinevoList::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventResume:
      RestoreAll();
      return 0;
    case kEventSuspend:
      SuspendAll();
      return 0;
    default:
      return 1;
  }
}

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

void TCinevoList::ResumeAll(TEntity* owner) {
  for (TCinevo* item : items_) {
    if (OfOwner(item, owner) && item->GetState() == kCinevoPaused) item->Resume(0);
  }
}

void TCinevoList::SuspendAll() {
  if (suspended_) return;
  suspended_ = true;
  saved_.clear();
  for (TCinevo* item : items_) {
    saved_.push_back(Saved{item, item->IsShown(), item->IsTimerArmed(), item->GetState()});
    if (item->IsLoaded() && item->IsPlaying()) item->Pause();
    if (item->IsShown()) item->HideMovieNow();
  }
}

void TCinevoList::RestoreAll() {
  if (!suspended_) return;
  suspended_ = false;
  for (const Saved& saved : saved_) {
    TCinevo* item = saved.item;
    if (saved.shown) item->ShowMovieNow();
    if (saved.state == kCinevoPaused) {
      item->Pause();
    } else if (saved.state == kCinevoResumed || saved.state == kCinevoPlaying) {
      item->Play(0, saved.timerArmed ? 1 : 0);
    }
  }
  saved_.clear();
}
