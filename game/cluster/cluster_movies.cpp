/*
 * Holds the movie manager the cluster hands over in Start, and answers scripts' movie calls
 * through it; every call does nothing while no manager is held. In turn it serves the manager as
 * its stage: it gives the display's window, turns view points into window points, and copies view
 * rectangles between the display's window, buffer and card pages. Stop, which the destructor also
 * runs, releases the manager before it forgets the display.
 */
#include "cluster/cluster_movies.h"

#include <utility>

#include "cluster/cluster.h"
#include "display/display.h"
#include "gfx/gfx.h"
#include "pages/page.h"
#include "script/command.h"
#include "utilities/blocking_media.h"
#include "window/window.h"

namespace game {
namespace {

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

}  // namespace

ClusterMovies::~ClusterMovies() { Stop(); }

void ClusterMovies::Stop() {
  manager_.reset();
  display_ = nullptr;
}

void ClusterMovies::Start(std::unique_ptr<AMovieManager> manager, ADisplay* display) {
  display_ = display;
  manager_ = std::move(manager);
}

void ClusterMovies::Poll() {
  if (manager_ != nullptr) manager_->PollAll();
}

bool ClusterMovies::OpenAllAsked() { return manager_ != nullptr && manager_->OpenAllAsked(); }

// A region of 0 stands for none here, the same value ExcludeFromScreen skips.
GfxRegion ClusterMovies::MovieRegion() const { return manager_ != nullptr ? manager_->GetMovieRegion() : 0; }

void ClusterMovies::CloseAllMovies() {
  if (manager_ != nullptr) manager_->CloseAll();
}

void ClusterMovies::CaptureAllMovies() {
  if (manager_ != nullptr) manager_->CaptureAll();
}

void ClusterMovies::ReleaseAllMovies() {
  if (manager_ != nullptr) manager_->ReleaseAll();
}

void ClusterMovies::HideAllMovies() {
  if (manager_ != nullptr) manager_->HideAll();
}

void ClusterMovies::HideMovie(std::int16_t code) {
  if (manager_ != nullptr) manager_->GetMovie(code)->Hide();
}

void ClusterMovies::ShowMovie(std::int16_t code) {
  if (manager_ != nullptr) manager_->GetMovie(code)->Show();
}

void ClusterMovies::SetMovieRate(std::int16_t code, std::int16_t rate) {
  if (manager_ != nullptr) manager_->GetMovie(code)->SetRate(static_cast<double>(rate));
}

// Forced to normal rate, with no loop, and shown before the blocking player is given the cluster
// and its current stack to play the whole movie.
void ClusterMovies::PlayMovieToEnd(std::int16_t code) {
  if (manager_ == nullptr) return;
  AMovie* movie = manager_->GetMovie(code);
  movie->SetRate(1.0);
  movie->SetLoop(false);
  movie->Show();
  PlayMovieBlocking(movie, kPlayWholeMovie, cluster_, cluster_.GetStack());
}

// Unlike OpenAndPlayMovie, this does not open the movie first.
void ClusterMovies::PlayMovie(std::int16_t code) {
  if (manager_ == nullptr) return;
  AMovie* movie = manager_->GetMovie(code);
  movie->Show();
  movie->Play();
}

void ClusterMovies::StopMovie(std::int16_t code) {
  if (manager_ != nullptr) manager_->GetMovie(code)->Stop(true);
}

void ClusterMovies::SetUpMovie(const MovieSetup& setup) {
  if (manager_ == nullptr) return;
  // The lock spans the whole reassignment, so the manager takes the new id, range, time, loop,
  // volume and rate together.
  manager_->Lock();
  AMovie* movie = manager_->GetMovie(setup.movieCode);
  // A looping movie's current frame stays in the card picture.
  if (movie->IsOpen() && (movie->IsVisible() || movie->IsPlaying()) && movie->GetLoopFlag() != 0) {
    // Copies the movie's bounds from the buffer into the card page before Hide, so the last frame
    // stays on the card.
    CopyView(movie->GetBounds(), false);
  }
  movie->Hide();
  movie->Assign(setup.movieId, setup.left, setup.top, "");
  movie->SetRange(setup.rangeStart, setup.EffectiveRangeEnd());
  movie->SetTime(setup.time);
  movie->SetLoop(setup.loop != 0);
  movie->SetVolume(setup.volume);
  movie->SetRate(static_cast<double>(setup.rate));
  manager_->Unlock();
}

void ClusterMovies::OpenAndPlayMovie(std::int16_t code) {
  if (manager_ == nullptr) return;
  AMovie* movie = manager_->GetMovie(code);
  movie->Open(true);
  movie->Show();
  movie->Play();
}

void ClusterMovies::SetMovieCue(std::int16_t code, std::int32_t time, std::unique_ptr<ACommand> command) {
  // Goes to the free function of the same name, with 0 as its third argument.
  game::SetMovieCue(code, time, 0, std::move(command));
}

HWND ClusterMovies::MovieWindow() { return display_ != nullptr ? display_->GetWindowHandle() : nullptr; }

Point ClusterMovies::ViewToWindow(Point point) {
  // Without a display the point comes back unchanged.
  if (display_ != nullptr) display_->BufferToWindowPoint(&point);
  return point;
}

// With fromWindow the window's pixels first go into the buffer, and the buffer then goes to the
// card page, always at the same rectangle. Without a display, or with an empty rectangle, nothing
// is copied.
void ClusterMovies::CopyView(const Rect& rect, bool fromWindow) {
  if (display_ == nullptr || rectIsEmpty(&rect) != 0) return;
  GfxPort* const buffer = PortOf(display_->GetBufferPage());
  if (fromWindow) gfxCopyBits(buffer, PortOf(display_->GetWindowPage()), &rect, &rect, kGfxModeCopy);
  gfxCopyBits(PortOf(display_->GetCardPage()), buffer, &rect, &rect, kGfxModeCopy);
}

// Takes the window's current pixels, through the buffer, into the card page.
void ClusterMovies::KeepInCard(const Rect& rect) { CopyView(rect, true); }

// Resets the window page's screen region to the whole view rectangle, then subtracts the movies'
// region. A zero movie region leaves the whole view. Nothing changes without a display, a window
// page or a screen region.
void ClusterMovies::ExcludeFromScreen(GfxRegion movies) {
  if (display_ == nullptr || display_->GetWindowPage() == nullptr) return;
  const GfxRegion screen = display_->GetWindowPage()->GetScreenRegion();
  if (screen == 0) return;
  const Rect view = display_->GetViewRect();
  rgnSetRect(screen, &view);
  if (movies != 0) rgnDiffRgn(screen, movies);
}

}  // namespace game
