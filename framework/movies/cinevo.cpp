// The movie item's life: its source, loading the movie and its controller,
// unloading, its messages and its page.
#include "movies/cinevo.h"

#include "app/application.h"
#include "app/event_codes.h"
#include "entity/object_stream.h"
#include "messages/message_queue.h"
#include "movie/movie_binding.h"
#include "movies/cinevo_list.h"
#include "pages/page.h"
#include "support/report_error.h"
#include "window/window.h"

namespace {

// ReadFromStream reads the path into a buffer of this size and passes the same size to the stream
// as its limit.
constexpr std::size_t kPathLength = 256;

// Every movie-library call goes through this single binding entry with a selector and an argument
// record. Controller calls use MovieControllerCall instead.
std::int32_t CoreCall(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

}  // namespace

// Returns null when no application exists or it has no main window, and callers then skip their
// window conversions.
TWindow* CinevoFrameWindow() {
  TApplication* application = TApplication::Get();
  return application != nullptr ? application->GetMainWindow() : nullptr;
}

TCinevo::TCinevo(TEntity* parent) : TWindowItem(parent, kCinevoCommand) {}

// Stop is called only while the movie is playing. The item leaves the list before Unload, so walks
// over the list during teardown no longer reach it.
TCinevo::~TCinevo() {
  RemoveFromWindowRegion();
  CancelTimer();
  if (state_ == kCinevoPlaying) Stop();
  if (TCinevoList* list = MovieList()) list->Remove(this);
  Unload();
}

// A null path becomes empty and a null point puts the movie at 0,0. A non-zero second option sets
// kCinevoSecondOption, but a zero one does not clear a bit set earlier. Add ignores an item
// already listed.
void TCinevo::SetSource(const Point* at, const char* path, std::int16_t firstOption, std::int16_t secondOption) {
  path_ = path != nullptr ? path : "";
  firstOption_ = firstOption;
  secondOption_ = secondOption;
  if (secondOption != 0) movieFlags_ |= kCinevoSecondOption;
  x_ = at != nullptr ? at->x : 0;
  y_ = at != nullptr ? at->y : 0;
  EnsureMovieList()->Add(this);
}

// The position comes from the bounds the base class read. Only the bits in mask are taken from
// flags: with movieFlags_ 0x20000, flags 0x40000 and mask 0x60000, the result is 0x40000. The
// second option is then derived from that flag, the reverse of what SetSource does.
void TCinevo::ReadFromStream(ObjectStream& stream, const char* name) {
  TWindowItem::ReadFromStream(stream, name);
  x_ = bounds_.left;
  y_ = bounds_.top;
  ratePercent_ = stream.ReadShort();
  value_ = stream.ReadShort();
  const std::uint32_t flags = stream.ReadULong();
  const std::uint32_t mask = stream.ReadULong();
  movieFlags_ = (movieFlags_ & ~mask) | (flags & mask);
  char path[kPathLength] = {};
  stream.ReadString(path, static_cast<std::int32_t>(kPathLength));
  path_ = path;
  secondOption_ = (movieFlags_ & kCinevoSecondOption) != 0 ? 1 : 0;
  EnsureMovieList()->Add(this);
}

// The parameter is either an integer or a pointer cast to one, depending on the action.
std::int32_t TCinevo::Action(int action, std::uintptr_t parameter) const {
  CinMCActionArgs args{controller_, action, parameter};
  return MovieControllerCall(kMCPerformAction, &args);
}

// Returns 0 without a movie rather than calling the library.
std::int32_t TCinevo::TimeScale() const {
  if (movie_ == 0) return 0;
  CinMovieArgs of{movie_};
  return CoreCall(kCoreGetMovieTimeScale, &of);
}

// The coordinates are cut to 16 bits. Without a frame window or a page, the point comes back
// unconverted.
Point TCinevo::PageToWindow(std::int32_t x, std::int32_t y) const {
  Point point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
  TWindow* frame = CinevoFrameWindow();
  if (frame != nullptr && page_ != nullptr) frame->ItemToWindowPoint(&point, page_);
  return point;
}

// Without a movie, movieRect_ keeps its last value.
void TCinevo::RefreshMovieRect() {
  if (movie_ == 0) return;
  CinMovieRectArgs getRect{movie_, &movieRect_};
  CoreCall(kCoreGetMovieRect, &getRect);
}

// The window is captured first because opening, binding and deactivating the controller all need
// it. Any earlier movie is disposed of, but an existing controller is kept and bound to the new
// movie.
std::int16_t TCinevo::Load() {
  TWindow* frame = CinevoFrameWindow();
  window_ = frame != nullptr ? frame->GetWin32Window() : nullptr;
  DisposeMovie();
  CinMovieFile file = 0;
  CinOpenMovieFileArgs open{path_.c_str(), &file};
  // On an open failure, the file is closed if the library handed one out anyway, the error is
  // reported and 0 is returned.
  if (const std::int32_t error = CoreCall(kCoreOpenMovieFile, &open); error != 0) {
    if (file != 0) {
      CinMovieFileArgs close{file};
      CoreCall(kCoreCloseMovieFile, &close);
    }
    ReportError("TCinevo::Load, OpenMovieFile failure", error, 0, path_.c_str());
    return 0;
  }
  CinNewMovieFromFileArgs make{&movie_, file, 0, 0, 0, nullptr};
  const std::int32_t made = CoreCall(kCoreNewMovieFromFile, &make);
  // The file is closed on both outcomes, before the result is checked.
  CinMovieFileArgs close{file};
  CoreCall(kCoreCloseMovieFile, &close);
  // A non-zero error and a null movie both count as failure, and movie_ is reset in case the call
  // wrote to it.
  if (made != 0 || movie_ == 0) {
    movie_ = 0;
    ReportError("TCinevo::Load, NewMovieFromFile failure", made, 0, path_.c_str());
    return 0;
  }
  // The controller's rectangle: the movie's own size at the item's place in
  // the window; none when the first option asks for it.
  CinRect rect{};
  if (firstOption_ == 0) {
    CinRect natural{};
    CinMovieRectArgs getRect{movie_, &natural};
    CoreCall(kCoreGetMovieRect, &getRect);
    const Point at = PageToWindow(x_, y_);
    // Example: a natural rectangle of 0,0,320,240 with the item at window point 50,30 gives
    // 50,30,370,270.
    rect = CinRect{at.x, at.y, at.x + natural.right - natural.left, at.y + natural.bottom - natural.top};
  }
  // The controller flags are 3 with the bar and 11 without; both the open call and the position
  // call receive them.
  controllerFlags_ = secondOption_ != 0 ? 3 : 11;
  // A controller from an earlier load is bound to the new movie at the rectangle's corner,
  // attached when the second option is set, then positioned.
  if (controller_ != 0) {
    CinMCBindArgs bind{controller_, movie_, window_, rect.left, rect.top};
    MovieControllerCall(secondOption_ != 0 ? kMCBindMovieAttached : kMCBindMovie, &bind);
    CinMCPositionArgs position{controller_, &rect, nullptr, controllerFlags_};
    MovieControllerCall(kMCPositionController, &position);
  } else {
    CinOpenControllerArgs openController{movie_, &rect, controllerFlags_, window_};
    controller_ = static_cast<ComponentInstance>(CoreCall(kCoreOpenMovieController, &openController));
    if (controller_ == 0) {
      ReportError("TCinevo::Load", 0, 0, "No movie controller");
      return 0;
    }
  }
  if (secondOption_ != 0) {
    // The bar shows: the grow box may take the whole window, keys work, and
    // the item covers the movie with its bar.
    CinRect growBounds{};
    if (frame != nullptr) {
      const Rect* bounds = frame->GetBounds();
      growBounds = CinRect{0, 0, bounds->right - bounds->left, bounds->bottom - bounds->top};
    }
    // Without a frame window, the grow bounds stay all zero.
    Action(mcActionSetGrowBoxBounds, reinterpret_cast<std::uintptr_t>(&growBounds));
    Action(mcActionSetKeysEnabled, 1);
    CinRect barBounds{};
    CinMCRectArgs getBounds{controller_, &barBounds};
    if (MovieControllerCall(kMCGetBoundsRect, &getBounds) == 0) {
      // The bar's rectangle is in window coordinates. Subtracting where the page's origin lies in
      // the window turns it into page coordinates: a bar left of 60 with the origin at 10 gives an
      // item left of 50.
      const Point origin = PageToWindow(0, 0);
      Rect itemRect{static_cast<std::int16_t>(barBounds.left - origin.x),
                    static_cast<std::int16_t>(barBounds.top - origin.y),
                    static_cast<std::int16_t>(barBounds.right - origin.x),
                    static_cast<std::int16_t>(barBounds.bottom - origin.y)};
      SetBounds(&itemRect);
      SetPosition(itemRect.left, itemRect.top);
    }
  } else {
    // Without the bar, the controller is deactivated for the window, and only a negative result
    // counts as failure.
    CinMCWindowFlagArgs deactivate{controller_, window_, 0};
    if (const std::int32_t error = MovieControllerCall(kMCActivate, &deactivate); error < 0) {
      ReportError("TCinevo::Load", error, 0, "MCActivate failure");
      return 0;
    }
  }
  // The rectangle is read again after the controller has placed the movie. The movie is then shown
  // or hidden to match the item, and only then does the state become loaded.
  RefreshMovieRect();
  if (IsVisible() != 0) ShowMovieNow();
  else HideMovieNow();
  state_ = kCinevoLoaded;
  return 1;
}

// Both dispose methods clear their handle, so a second call, or a call on an unloaded item, does
// nothing.
void TCinevo::DisposeMovie() {
  if (movie_ == 0) return;
  CinMovieArgs dispose{movie_};
  CoreCall(kCoreDisposeMovie, &dispose);
  movie_ = 0;
}

void TCinevo::DisposeController() {
  if (controller_ == 0) return;
  CinControllerArgs close{controller_};
  CoreCall(kCoreCloseMovieController, &close);
  controller_ = 0;
}

// The movie goes before its controller. shown_ is cleared without any change to the window region.
void TCinevo::Unload() {
  DisposeMovie();
  DisposeController();
  shown_ = 0;
}

// The base class sets the page first, so Load's PageToWindow converts against the new page. Taking
// the item off a page only pauses a loaded movie, which stays loaded.
std::int16_t TCinevo::SetPage(TPage* page, std::int16_t recurse) {
  const std::int16_t result = TWindowItem::SetPage(page, recurse);
  if (page != nullptr) Load();
  else if (movie_ != 0) Pause();
  return result;
}

// Without a parent, every message is refused with 1. A press or a release becomes
// kEventMovieClicked for the parent only when its item flag is set; otherwise it falls through to
// the base class.
std::int16_t TCinevo::HandleMessage(TMessage* message) {
  if (GetParent() == nullptr) return 1;
  switch (message->code) {
    case kEventMouseDown:
      if ((flags_ & kCinevoClickOnPress) == 0) break;
      PostToParent(message, kEventMovieClicked, this, static_cast<std::int16_t>(id_));
      return 0;
    case kEventMouseUp:
      if ((flags_ & kCinevoClickOnRelease) == 0) break;
      PostToParent(message, kEventMovieClicked, this, static_cast<std::int16_t>(id_));
      return 0;
    // The movie's end clears the timer flag before Stop, then forwards the same fields to the
    // parent, keeping the message's priority.
    case kEventMovieDone:
      timerArmed_ = 0;
      Stop();
      if (gMessageQueue != nullptr) gMessageQueue->Forward(this, GetParent(), message);
      return 0;
    default:
      break;
  }
  return TWindowItem::HandleMessage(message);
}
