// Where the movie item's movie shows: its place in the window and in the
// window's update region, moving it (away and back), showing and hiding it,
// and whether a point lies in it.
#include "movie/movie_binding.h"
#include "movies/cinevo.h"
#include "pages/page.h"
#include "window/window.h"

namespace {

std::int32_t CoreCall(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

}  // namespace

void TCinevo::Position(std::int32_t x, std::int32_t y, std::uint32_t flags) {
  if (controller_ == 0) return;
  const CinRect rect{x, y, x + movieRect_.right - movieRect_.left, y + movieRect_.bottom - movieRect_.top};
  CinMCPositionArgs position{controller_, &rect, nullptr, flags};
  MovieControllerCall(kMCPositionController, &position);
}

// The movie's rectangle as the frame window's page sees it: the movie lies
// in the window's client area, the page's picture (its port) in the middle
// of it. The menu bar is a window of its own over the band above the
// picture: the picture does not move while it shows.
Rect TCinevo::WindowRegionRect() {
  TWindow* frame = CinevoFrameWindow();
  const Rect port = frame != nullptr ? frame->GetPortRect() : Rect{0, 0, 0, 0};
  return Rect{
      static_cast<std::int16_t>(movieRect_.left - port.left), static_cast<std::int16_t>(movieRect_.top - port.top),
      static_cast<std::int16_t>(movieRect_.right - port.left), static_cast<std::int16_t>(movieRect_.bottom - port.top)};
}

void TCinevo::AddToWindowRegion() {
  TWindow* frame = CinevoFrameWindow();
  if (frame == nullptr || movie_ == 0 || inRegion_ != 0) return;
  const Rect rect = WindowRegionRect();
  if (rectIsEmpty(&rect) != 0) return;
  frame->InvalidateLocalRect(&rect);
  inRegion_ = 1;
}

void TCinevo::RemoveFromWindowRegion() {
  if (inRegion_ == 0) return;
  inRegion_ = 0;
  TWindow* frame = CinevoFrameWindow();
  if (frame == nullptr) return;
  const Rect rect = WindowRegionRect();
  frame->ValidateRect(&rect);
}

void TCinevo::PlaceAt(std::int32_t x, std::int32_t y) {
  if (IsOffScreen()) return;
  const bool wasInRegion = inRegion_ != 0;
  RemoveFromWindowRegion();
  x_ = x;
  y_ = y;
  const Point at = PageToWindow(x_, y_);
  Position(at.x, at.y, controllerFlags_);
  RefreshMovieRect();
  if (wasInRegion) AddToWindowRegion();
}

void TCinevo::Move(std::int32_t dx, std::int32_t dy) { PlaceAt(x_ + dx, y_ + dy); }

void TCinevo::MoveTo(std::int32_t x, std::int32_t y) { PlaceAt(x, y); }

void TCinevo::HideMovie() {
  if (x_ > kCinevoAway - 1) return;
  x_ += kCinevoAway;
  y_ += kCinevoAway;
  const Point at = PageToWindow(x_ - kCinevoAway, y_ - kCinevoAway);
  Position(at.x + kCinevoAway, at.y + kCinevoAway, 11);
  HideMovieNow();
  RefreshMovieRect();
}

void TCinevo::ShowMovie() {
  if (x_ < kCinevoAway) return;
  ShowMovieNow();
  x_ -= kCinevoAway;
  y_ -= kCinevoAway;
  const Point at = PageToWindow(x_, y_);
  Position(at.x, at.y, 11);
  RefreshMovieRect();
}

void TCinevo::ShowMovieNow() {
  shown_ = 1;
  if (movie_ == 0) return;
  CinMovieActiveArgs active{movie_, 1};
  CoreCall(kCoreSetMovieActive, &active);
  AddToWindowRegion();
}

void TCinevo::HideMovieNow() {
  shown_ = 0;
  if (movie_ == 0) return;
  CinMovieActiveArgs inactive{movie_, 0};
  CoreCall(kCoreSetMovieActive, &inactive);
  RemoveFromWindowRegion();
}

void TCinevo::Invalidate() {
  if (movie_ == 0) return;
  CinMovieArgs of{movie_};
  CoreCall(kCoreInvalidateMovie, &of);
}

std::int16_t TCinevo::SetVisible(std::int16_t visible) {
  const std::int16_t result = TWindowItem::SetVisible(visible);
  if (movie_ != 0) {
    if (visible != 0) ShowMovieNow();
    else HideMovieNow();
  }
  return result;
}

bool TCinevo::ContainsPoint(const Point& point) const {
  if (movie_ == 0) return false;
  CinMoviePointArgs args{movie_, point.x, point.y};
  return CoreCall(kCoreIsPointInMovieRect, &args) != 0;
}

TEntity* TCinevo::HitTest(const Point* point) {
  if ((flags_ & kEntityNotClickable) != 0 || point == nullptr) return nullptr;
  return ContainsPoint(PageToWindow(point->x, point->y)) ? this : nullptr;
}
