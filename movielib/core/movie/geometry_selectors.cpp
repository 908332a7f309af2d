// Where a movie draws: its box and the rectangles of its visual media,
// matrices, and the placement of a movie window on the display.
#include "core/math/fixed_math.h"
#include "core/math/matrix.h"
#include "core/math/movie_dc.h"
#include "core/math/rect_math.h"
#include "imaging/display_info.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore {
namespace {

namespace core = movielib::core;

// Field-for-field conversions between the call interface's types and the core's.
RECT RectOf(const CinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
CinRect CinRectOf(const RECT& r) { return CinRect{r.left, r.top, r.right, r.bottom}; }

core::Matrix MatrixOf(const CinMatrix& m) { return core::Matrix{m.a, m.b, m.u, m.c, m.d, m.v, m.tx, m.ty, m.w}; }
CinMatrix CinMatrixOf(const core::Matrix& m) { return CinMatrix{m.a, m.b, m.u, m.c, m.d, m.v, m.tx, m.ty, m.w}; }

// The text medium is a plain pointer; the other three are owning pointers tested for non-null.
bool HasAnyVisualMedium(const MovieRecord& movie) {
  return movie.video || movie.mpeg || movie.sprite || movie.textMedia != nullptr;
}

// The media's display rectangles for the box, and the update region of the
// visible ones.
void LayOutMedia(MovieRecord& movie, const RECT& box) {
  // Media are laid out in box-relative coordinates first, then shifted by the box's top-left.
  const RECT origin{0, 0, box.right - box.left, box.bottom - box.top};
  RECT full;
  // The full area's fraction is picked by the low four bits of visibleMask, so each combination of
  // visible media has its own layout entry.
  core::MapFraction(&full, &origin, &movie.layout[movie.visibleMask & 0xF]);
  // The update region is emptied and rebuilt from the visible media alone.
  SetRectRgn(movie.updateRegion.get(), 0, 0, 0, 0);
  const struct {
    VisualMedia* medium;
    MediaKind kind;
  } order[] = {{movie.video.get(), MediaKind::kVideo},
               {movie.textMedia, MediaKind::kText},
               {movie.sprite.get(), MediaKind::kSprite},
               {movie.mpeg.get(), MediaKind::kMpeg}};
  // Every present medium gets a display rectangle, visible or not; only visible ones join the
  // update region.
  for (const auto& visual : order) {
    if (visual.medium == nullptr) continue;
    RECT own;
    core::MapFraction(&own, &full, &visual.medium->layout);
    // With the box at (100, 50), a medium at (0, 0, 10, 10) ends at (100, 50, 110, 60).
    own.left += box.left, own.right += box.left, own.top += box.top, own.bottom += box.top;
    visual.medium->displayRect = own;
    if ((movie.visibleMask & VisibleBit(visual.kind)) != 0)
      core::AddRectToRegion(movie.updateRegion.get(), movie.scratchRegion.get(), &own);
  }
}

}  // namespace

void SetMovieBox(MovieRecord& movie, const RECT& box) {
  movie.box = box;
  // An empty box with no visible media skips the layout and keeps the media's earlier rectangles.
  if (core::IsEmptyRect(box) && (movie.visibleMask & 0xF) == 0) return;
  LayOutMedia(movie, box);
}

RECT GetTracksRect(const MovieRecord& movie) {
  // Starts empty and takes the union of the visible media's display rectangles.
  RECT rect{};
  const struct {
    const VisualMedia* medium;
    MediaKind kind;
  } order[] = {{movie.textMedia, MediaKind::kText},
               {movie.video.get(), MediaKind::kVideo},
               {movie.sprite.get(), MediaKind::kSprite},
               {movie.mpeg.get(), MediaKind::kMpeg}};
  for (const auto& visual : order) {
    if (visual.medium != nullptr && (movie.visibleMask & VisibleBit(visual.kind)) != 0)
      rect = core::UniteRects(rect, visual.medium->displayRect);
  }
  core::GrowRectToPoint(&rect, movie.box.left, movie.box.top);
  return rect;
}

std::int32_t GetMovieRectRoutine(void* args) {
  return OnMovie<CinMovieRectArgs>(args, 0, [](MovieRecord& m, CinMovieRectArgs& a) {
    // A null rect pointer is ignored and the call still succeeds.
    if (a.rect != nullptr) *a.rect = CinRectOf(m.box);
    return 0;
  });
}

std::int32_t SetMovieRectRoutine(void* args) {
  return OnMovie<CinMovieRectArgs>(args, 0, [](MovieRecord& m, CinMovieRectArgs& a) {
    // The visual-media check comes before the rect pointer check.
    if (!HasAnyVisualMedium(m)) return RecordMovieError(m, kCoreErrNoVisualMedia);
    if (a.rect == nullptr) return RecordMovieError(m, kCoreErrParameter);
    const RECT box = RectOf(*a.rect);
    // A zero width or height is accepted; only an inverted rectangle is refused.
    if (box.right < box.left || box.bottom < box.top) return RecordMovieError(m, kCoreErrInvertedRect);
    SetMovieBox(m, box);
    return 0;
  });
}

std::int32_t IsPointInMovieRectRoutine(void* args) {
  return OnMovie<CinMoviePointArgs>(args, 0, [](MovieRecord& m, CinMoviePointArgs& a) {
    // Half-open: a box from 0 to 10 holds x = 9 but not x = 10.
    return a.x >= m.box.left && a.x < m.box.right && a.y >= m.box.top && a.y < m.box.bottom ? 1 : 0;
  });
}

std::int32_t ScaleRectToScreenRoutine(void* args) {
  auto* a = ArgsOf<CinRectArgs>(args);
  if (a == nullptr || a->rect == nullptr) return RecordCallerError(kCoreErrParameter);
  HDC info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (info == nullptr) return RecordCallerError(kCoreErrNoMemory);
  const int perInchX = GetDeviceCaps(info, LOGPIXELSX);
  const int perInchY = GetDeviceCaps(info, LOGPIXELSY);
  DeleteDC(info);
  CinRect& r = *a->rect;
  // Sizes go from 72 per inch to the display's pixels per inch, keeping left and top: a width of
  // 72 at 96 per inch becomes 96.
  r.right = r.left + core::RoundedMulDiv(r.right - r.left, perInchX, 72);
  r.bottom = r.top + core::RoundedMulDiv(r.bottom - r.top, perInchY, 72);
  return 0;
}

std::int32_t GetMovieMatrixRoutine(void* args) {
  auto* a = ArgsOf<CinMovieMatrixArgs>(args);
  // Null arguments return 0 with nothing recorded.
  if (a == nullptr) return 0;
  MovieRecord* movie = ValidateMovie(a->object);
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  // A null matrix pointer is reported as kCoreErrNoMemory on the movie.
  if (a->matrix == nullptr) return RecordMovieError(*movie, kCoreErrNoMemory);
  *a->matrix = CinMatrixOf(movie->matrix);
  return 0;
}

std::int32_t GetTrackMatrixRoutine(void* args) {
  auto* a = ArgsOf<CinMovieMatrixArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->object);
  // A bad track is returned, not recorded.
  if (!track) return kCoreErrBadTrack;
  if (a->matrix == nullptr) return RecordMovieError(*track.movie, kCoreErrNoMemory);
  core::Matrix matrix;
  // The identity stands when the track's kind has no visible medium.
  core::SetIdentityMatrix(&matrix);
  if (const VisualMedia* medium = GetVisibleMedia(*track.movie, track.kind)) matrix = medium->matrix;
  *a->matrix = CinMatrixOf(matrix);
  return 0;
}

std::int32_t ConcatMatricesRoutine(void* args) {
  auto* a = ArgsOf<CinConcatMatricesArgs>(args);
  if (a == nullptr || a->a == nullptr || a->b == nullptr) return 0;
  const core::Matrix first = MatrixOf(*a->a);
  core::Matrix second = MatrixOf(*a->b);
  // The product is written back through b, replacing the second matrix.
  core::ConcatMatrices(&first, &second);
  *a->b = CinMatrixOf(second);
  return 0;
}

std::int32_t MapRectThroughMatrixRoutine(void* args) {
  auto* a = ArgsOf<CinMapRectArgs>(args);
  if (a == nullptr || a->matrix == nullptr || a->rect == nullptr) return 0;
  const core::Matrix matrix = MatrixOf(*a->matrix);
  RECT rect = RectOf(*a->rect);
  core::MapRectThroughMatrix(&matrix, &rect);
  *a->rect = CinRectOf(rect);
  return 0;
}

std::int32_t GetTrackIntegerSizeRoutine(void* args) {
  auto* a = ArgsOf<CinTrackSizeArgs>(args);
  if (a == nullptr) return 0;
  // A valid track always gets 0 by 0; an invalid one leaves the outputs untouched.
  if (!ValidateTrackRef(a->track)) return 0;
  if (a->width != nullptr) *a->width = 0;
  if (a->height != nullptr) *a->height = 0;
  return 0;
}

std::int32_t CheckTrackVisibleRoutine(void* args) {
  auto* a = ArgsOf<CinTrackArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->track);
  // A track with no visible medium is recorded as a bad track, but the call still returns 0.
  if (track && GetVisibleMedia(*track.movie, track.kind) == nullptr) RecordMovieError(*track.movie, kCoreErrBadTrack);
  return 0;
}

std::int32_t AlignWindowForDisplayRoutine(void* args) {
  auto* a = ArgsOf<CinAlignWindowArgs>(args);
  if (a == nullptr) return 0;
  HWND window = static_cast<HWND>(a->window);
  if (!IsWindow(window)) return RecordCallerError(kCoreErrParameter);
  if (a->activate != 0) SetForegroundWindow(window);
  POINT point{a->offset != nullptr ? a->offset->x : 0, a->offset != nullptr ? a->offset->y : 0};
  ClientToScreen(window, &point);
  int step = 1;
  // The horizontal step depends on the display mode; a mode not listed steps by 1.
  switch (movielib::imaging::GetDisplayMode()) {
    case 2: case 4: step = 32; break;
    case 3: step = 8; break;
    case 5: case 8: case 9: case 11: step = 4; break;
    case 6: case 7: case 12: case 22: step = 2; break;
    default: step = 1; break;
  }
  // A position already on a boundary moves by a full step.
  const int dx = step - point.x % step;
  // The vertical step is always 4.
  const int dy = 4 - point.y % 4;
  RECT frame;
  if (!GetWindowRect(window, &frame)) return 0;
  // The frame is in screen coordinates; a child window's corner is turned into its parent's client
  // coordinates for MoveWindow.
  POINT topLeft{frame.left, frame.top};
  if (HWND parent = GetParent(window)) ScreenToClient(parent, &topLeft);
  // The window moves by dx, dy and keeps its size.
  MoveWindow(window, topLeft.x + dx, topLeft.y + dy, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  return 0;
}

}  // namespace cincore
