/*
 * Drives one movie slot over the engine's movie layer: settings kept in the slot are pushed to the
 * layer handle when it opens and again whenever they change while a handle exists. A slot goes
 * through Assign and Open (directly on the main thread, or by setting openPending_ for the poll),
 * then Attach to the stage's window on Show or Play, then play with a nesting pause count, and
 * finally Hide, Detach and Release. Poll is the main thread's turn: it performs asked-for opens,
 * stops and hides a movie whose end callback set done_, and gives the layer its task slice. Show
 * and Hide refresh the manager's movie region.
 */
#include "movies/movie_slot.h"

#include <algorithm>

#include "file/file.h"
#include "movies/movie_manager.h"
#include "movies/movie_stage.h"
#include "os/threads/os_threads.h"
#include "parser/script_waits.h"
#include "res/res.h"
#include "utilities/fixed_point.h"

namespace game {

AMovie::AMovie(AMovieManager& manager) : manager_(manager) {}

AMovie::~AMovie() { Release(); }

// Frees nothing: Close runs Release first so the handle is already disposed; code_ -1 marks the
// slot empty for Close and Open.
void AMovie::Reset() {
  code_ = -1;
  x_ = y_ = 0;
  fileName_.clear();
  openPending_ = opened_ = attached_ = playing_ = done_ = visible_ = shown_ = 0;
  lastError_ = 0;
  handle_ = nullptr;
  rate_ = kMovieRateOne;
  rangeStart_ = time_ = rangeEnd_ = 0;
  loop_ = 0;
  volume_ = 256;
  captured_ = pauseHeld_ = pauseCount_ = started_ = 0;
}

MovieErr AMovie::Assign(std::int16_t code, std::int16_t x, std::int16_t y, const std::string& fileName) {
  // The same code returns 0 without reopening, even when that open failed, and the new place and
  // file name are ignored.
  if (code == code_) return 0;
  if (code_ != -1) Close();
  code_ = code;
  x_ = x;
  y_ = y;
  fileName_ = fileName;
  return Open(false);
}

void AMovie::Close() {
  if (code_ == -1) return;
  Release();
  Reset();
}

// Order matters: the layer movie stops, Hide keeps its last frame in the card while it is still
// shown, then it detaches and is disposed. code_ and the settings stay, so a later Play opens it
// again.
void AMovie::Release() {
  openPending_ = 0;
  Stop(true);
  Hide();
  Detach();
  if (handle_ != nullptr) movieDispose(handle_);
  handle_ = nullptr;
  opened_ = 0;
  lastError_ = 0;
}

MovieErr AMovie::Open(bool wait) {
  if (code_ == -1 || opened_ != 0) return lastError_;
  // The main thread opens at once; any other thread leaves the open to the poll.
  if (osGetCurrentThread() == osGetMainThread()) {
    OpenHere();
    return lastError_;
  }
  openPending_ = 1;
  // The main thread's poll opens it. Whoever waits here holds no movie lock:
  // the poll needs it. The open stays asked for when the wait is given up.
  if (wait) WaitUntil([this] { return openPending_ == 0 || lastError_ != 0; });
  return lastError_;
}

void AMovie::OpenHere() {
  // The open is pending until it is done: a waiting script thread that went
  // on before would ask again, and the movie would be opened twice (the
  // first one lost).
  struct PendingUntilDone {
    // The guard clears the pending flag on every return, including the already-open and failed
    // ones.
    std::int16_t& pending;
    ~PendingUntilDone() { pending = 0; }
  } done{openPending_};
  if (opened_ != 0) return;
  lastError_ = 0;
  const FileSpec file(fileName_.c_str());
  // A file name is used only when it is non-empty and fileCheckPath accepts it; otherwise the
  // code's tMOV resource is opened.
  if (fileName_.empty() || fileCheckPath(file) != 0) {
    const ResRef ref = resFindById(ResTypeFromText("tMOV"), static_cast<std::uint16_t>(code_), 0);
    handle_ = ref != 0 ? movieOpenResource(ref, 0) : nullptr;
    if (ref == 0) lastError_ = resGetError();
  } else {
    handle_ = movieOpenFile(file, 0);
  }
  if (handle_ == nullptr) {
    // A resource that was found but failed to open has no error yet, so the layer's error is
    // taken; the last fallback keeps a failure nonzero for callers and for Open's wait.
    if (lastError_ == 0) lastError_ = movieGetError();
    if (lastError_ == 0) lastError_ = kMovieErrLibraryFailed;
    manager_.ReportOpenFailure(code_, lastError_);
    return;
  }
  opened_ = 1;
  ApplySettings();
}

void AMovie::ApplySettings() {
  // Times are kept in 1/600 s; 600 becomes 1000 ms. A stored rate of 0 gives the layer rate one,
  // and Play then does not start it.
  movieSetTime(handle_, MovieTimeToMs(time_));
  movieSetRate(handle_, rate_ != 0 ? rate_ : kMovieRateOne);
  movieSetLoop(handle_, loop_ != 0 ? kMovieLoop : 0);
  movieSetVolume(handle_, LayerVolume());
  ApplyRange();
}

void AMovie::ApplyRange() {
  if (handle_ == nullptr) return;
  const std::uint32_t start = MovieTimeToMs(rangeStart_);
  std::uint32_t end = MovieTimeToMs(rangeEnd_);
  // An end of 0 means the movie's end when a start is set. For example, start 600 on the 20-frame
  // movie gives start 1000 ms, end 2000 ms and a length of 1000; with both 0 the selection is
  // empty.
  if (rangeEnd_ == 0) end = rangeStart_ != 0 ? static_cast<std::uint32_t>(movieGetDuration(handle_)) : 0;
  movieSetSelection(handle_, start, end > start ? end - start : 0);
}

std::uint16_t AMovie::LayerVolume() const {
  const std::uint32_t volume = volume_ > 0 ? static_cast<std::uint32_t>(volume_) : 0;
  // Negative volumes become 0. With divisor 256, volume 256 gives 65535 and 128 gives 32767; 512
  // would give 131070 and is capped at 65535.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(volume * 65535u / manager_.GetVolumeDivisor(), 65535));
}

void AMovie::Done(Movi*, std::int16_t* event, std::uintptr_t slot) {
  // slot is the AMovie pointer given at Attach; only the end event is kept, for Poll to act on.
  if (*event == kMovieEventEnded) reinterpret_cast<AMovie*>(slot)->done_ = 1;
}

void AMovie::Attach() {
  if (opened_ == 0 || attached_ != 0) return;
  HWND window = manager_.Stage() != nullptr ? manager_.Stage()->MovieWindow() : nullptr;
  // A failed attach leaves the slot unattached; without a stage the window is null.
  if (movieAttach(handle_, window, MovieRect{}, &AMovie::Done, reinterpret_cast<std::uintptr_t>(this)) != 0) return;
  attached_ = 1;
  // Place and visibility set before the attach take effect only now.
  SetPosition(x_, y_);
  movieSetVisible(handle_, visible_);
  shown_ = visible_;
}

void AMovie::Detach() {
  if (attached_ == 0) return;
  movieDetach(handle_);
  attached_ = 0;
  shown_ = 0;
}

void AMovie::StartLayerMovie(bool preroll) {
  movieSetVolume(handle_, LayerVolume());
  movieStart(handle_, preroll ? 1 : 0);
}

void AMovie::Play() {
  // On another thread this waits for the main thread's poll to open it.
  Open(true);
  if (opened_ != 0 && playing_ == 0 && pauseHeld_ == 0) {
    Attach();
    if (attached_ != 0) {
      // Under a pause, the play is only held, so the last Resume starts it.
      playing_ = pauseCount_ == 0 ? 1 : 0;
      pauseHeld_ = pauseCount_ != 0 ? 1 : 0;
      done_ = 0;
      // A movie left at its end starts over from 0.
      if (movieGetTime(handle_) == movieGetDuration(handle_)) movieSetTime(handle_, 0);
      // At rate 0 it is attached but not started; SetRateFixed starts it when the rate changes.
      if (rate_ != 0) {
        movieSetRate(handle_, rate_);
        if (playing_ != 0) StartLayerMovie(true);
      }
    }
  }
  started_ = 1;
}

void AMovie::Stop(bool clearStarted) {
  if (playing_ != 0 || pauseHeld_ != 0) {
    if (playing_ != 0) movieStop(handle_);
    // A visible movie stays attached so its frame stays on screen.
    if (visible_ == 0) Detach();
    done_ = playing_ = pauseHeld_ = 0;
  }
  if (clearStarted) started_ = 0;
}

void AMovie::StopAndHide() {
  // Hide first: it captures the frame while the movie is still shown, and Stop then detaches
  // because visible_ is 0.
  Hide();
  Stop(false);
}

void AMovie::Pause() {
  // Only the first of nested pauses stops the layer; after two PauseAll calls, the first ResumeAll
  // brings the count to 1 and changes nothing.
  if (++pauseCount_ != 1) return;
  if (playing_ != 0) {
    movieStop(handle_);
    pauseHeld_ = 1;
    playing_ = done_ = 0;
  }
}

void AMovie::Resume() {
  if (pauseCount_ == 0) return;
  if (--pauseCount_ != 0) return;
  // Only a movie stopped by the pause restarts; one that was not playing stays stopped.
  if (pauseHeld_ != 0) {
    StartLayerMovie(true);
    playing_ = 1;
    pauseHeld_ = 0;
  }
}

bool AMovie::OpenIfAsked() {
  if (openPending_ == 0) return false;
  OpenHere();
  return true;
}

void AMovie::Poll() {
  OpenIfAsked();
  if (done_ != 0) {
    // A movie that reached its end is stopped and hidden, which keeps its last frame in the card.
    StopAndHide();
    done_ = 0;
  }
  if (attached_ != 0 && playing_ != 0) movieTask(handle_);
}

bool AMovie::IsPlaying() {
  // playing_ is refreshed from the layer, except at rate 0, where the layer is stopped but the
  // slot still counts as playing; a movie held by a pause also counts.
  if (playing_ != 0 && opened_ != 0 && rate_ != 0) {
    playing_ = (movieGetStatus(handle_) & kMovieStatusPlaying) != 0 ? 1 : 0;
  }
  return playing_ != 0 || pauseHeld_ != 0;
}

void AMovie::Show() {
  Attach();
  visible_ = 1;
  if (attached_ != 0 && shown_ == 0) {
    movieSetVisible(handle_, 1);
    shown_ = 1;
    UpdateRegion();
  }
}

void AMovie::Hide() {
  visible_ = 0;
  if (attached_ != 0 && shown_ != 0) {
    // Captured before shown_ is cleared, since CaptureFrame needs it.
    CaptureFrame();
    movieSetVisible(handle_, 0);
    shown_ = 0;
    UpdateRegion();
    // A movie held by a pause plays on at the resume: it keeps its window.
    if (playing_ == 0 && pauseHeld_ == 0) Detach();
  }
}

void AMovie::CaptureFrame() {
  if (shown_ == 0) return;
  if (MovieStage* stage = manager_.Stage()) stage->KeepInCard(GetBounds());
  captured_ = 1;
}

void AMovie::UpdateRegion() { manager_.UpdateRegion(); }

Rect AMovie::GetBounds() const {
  // Bounds are in view coordinates, so x 40, y 30 with a 32 by 24 picture gives right 72 and
  // bottom 54.
  if (attached_ == 0) return Rect{0, 0, 0, 0};
  MovieRect natural{};
  movieGetNaturalBounds(handle_, &natural);
  return Rect{x_, y_, static_cast<std::int16_t>(x_ + natural.right - natural.left),
              static_cast<std::int16_t>(y_ + natural.bottom - natural.top)};
}

void AMovie::SetPosition(std::int16_t x, std::int16_t y) {
  x_ = x;
  y_ = y;
  // The place is kept even unattached, and Attach applies it.
  if (attached_ == 0) return;
  // The movie is shown exactly over its rectangle of the view, where its
  // picture, its hotspot, the movie region and the frame it leaves in the
  // card lie. The frame window holds no menu of its own (the menu bar is a
  // window over the band above the picture), so nothing moves the picture
  // down from under the movie while the bar shows.
  const Rect bounds = GetBounds();
  Point topLeft{bounds.left, bounds.top};
  Point bottomRight{bounds.right, bounds.bottom};
  if (MovieStage* stage = manager_.Stage()) {
    topLeft = stage->ViewToWindow(topLeft);
    bottomRight = stage->ViewToWindow(bottomRight);
  }
  movieSetBounds(handle_, MovieRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

void AMovie::OffsetPosition(std::int16_t dx, std::int16_t dy) {
  SetPosition(static_cast<std::int16_t>(x_ + dx), static_cast<std::int16_t>(y_ + dy));
}

std::int32_t AMovie::GetTime() {
  if (handle_ == nullptr) return time_;
  const std::int32_t ms = movieGetTime(handle_);
  // A negative layer time falls back to the stored time; 1000 ms returns 600.
  return ms < 0 ? time_ : MsToMovieTime(static_cast<std::uint32_t>(ms));
}

void AMovie::SetTime(std::int32_t time) {
  time_ = time;
  if (handle_ == nullptr) return;
  // A playing movie is stopped around the seek and started again without preroll; clearing done_
  // keeps a stale end from hiding it at the next poll.
  const bool restart = attached_ != 0 && playing_ != 0;
  if (restart) {
    movieStop(handle_);
    done_ = 0;
  }
  movieSetTime(handle_, MovieTimeToMs(time));
  if (restart) movieStart(handle_, 0);
}

std::int32_t AMovie::GetDuration() {
  if (handle_ == nullptr) return 0;
  const std::int32_t ms = movieGetDuration(handle_);
  return ms < 0 ? 0 : MsToMovieTime(static_cast<std::uint32_t>(ms));
}

double AMovie::GetRate() {
  if (handle_ == nullptr || !IsPlaying()) return 0.0;
  return FixedToDouble(movieGetRate(handle_));
}

void AMovie::SetRate(double rate) { SetRateFixed(DoubleToFixed(rate)); }

void AMovie::SetRateFixed(std::int32_t rate) {
  const std::int32_t old = rate_;
  rate_ = rate;
  // The rate is stored even when it cannot be applied, and Play gives it to the layer.
  if (handle_ == nullptr || attached_ == 0 || playing_ == 0 || rate == old) return;
  // Rate 0 stops the layer but leaves playing_ set; a later nonzero rate starts it again.
  if (rate == 0) {
    movieStop(handle_);
    done_ = 0;
    return;
  }
  movieSetRate(handle_, rate);
  if (old == 0) movieStart(handle_, 0);
}

bool AMovie::IsLooping() { return handle_ != nullptr && (movieGetStatus(handle_) & kMovieStatusLoop) != 0; }

void AMovie::SetLoop(bool loop) {
  loop_ = loop ? 1 : 0;
  if (handle_ != nullptr) movieSetLoop(handle_, loop ? kMovieLoop : 0);
}

void AMovie::SetVolume(std::int16_t volume) {
  volume_ = volume;
  if (handle_ != nullptr) movieSetVolume(handle_, LayerVolume());
}

void AMovie::SetRange(std::int32_t start, std::int32_t end) {
  // An end before its start would select backwards through the movie.
  if (end != 0 && end < start) return;
  if (start == rangeStart_ && end == rangeEnd_) return;
  rangeStart_ = start;
  rangeEnd_ = end;
  if (handle_ == nullptr) return;
  const bool restart = attached_ != 0 && playing_ != 0;
  // As in SetTime, a playing movie is stopped while the selection changes, then started again.
  if (restart) movieStop(handle_);
  ApplyRange();
  if (restart) movieStart(handle_, 0);
}

}  // namespace game
