// The MPEG medium's task: the segment in force at the movie's time. Entering
// a segment stops the stream before it and starts its own at the movie's
// time; a segment without a stream erases the medium's area; the movie's
// draw procedures run around what the decoders draw.
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "mpeg/mpeg_decoder_client.h"
#include "mpeg/mpeg_media.h"
#include "time/movie_clock.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore {
namespace {

// The movie's window context with its origin at the medium's top-left.
class AreaContext {
 public:
  AreaContext(HWND window, const RECT& rect) : window_(window), dc_(window != nullptr ? GetDC(window) : nullptr) {
    if (dc_ != nullptr) SetViewportOrgEx(dc_, rect.left, rect.top, nullptr);
  }
  ~AreaContext() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  AreaContext(const AreaContext&) = delete;
  AreaContext& operator=(const AreaContext&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A draw procedure of the movie between SaveDC and RestoreDC.
bool CallDrawProc(MovieRecord& movie, CinMovieDrawProc proc, HDC dc) {
  const int saved = SaveDC(dc);
  if (saved == 0) return false;
  proc(movie.self, dc, movie.drawRefCon);
  return RestoreDC(dc, saved) != FALSE;
}

// The movie's beforeDraw procedure, or its background brush over the area.
bool Erase(MpegMedia& medium) {
  MovieRecord& movie = *medium.movie;
  const RECT& rect = medium.displayRect;
  AreaContext context(movie.window, rect);
  if (context.dc() == nullptr) return RecordMovieError(movie, kCoreErrNoMemory), false;
  if (movie.beforeDraw != nullptr) {
    if (!CallDrawProc(movie, movie.beforeDraw, context.dc())) return RecordMovieError(movie, kCoreErrNoMemory), false;
    return true;
  }
  const RECT area{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  HBRUSH brush = movie.backgroundBrush.get() != nullptr ? movie.backgroundBrush.get()
                                                        : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(context.dc(), &area, brush);
  return true;
}

bool AfterDraw(MpegMedia& medium) {
  MovieRecord& movie = *medium.movie;
  if (movie.afterDraw == nullptr) return true;
  AreaContext context(movie.window, medium.displayRect);
  if (context.dc() == nullptr || !CallDrawProc(movie, movie.afterDraw, context.dc()))
    return RecordMovieError(movie, kCoreErrNoMemory), false;
  return true;
}

CinRect AsCinRect(const RECT& r) { return CinRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

void MpegMedia::Task() {
  if (movie == nullptr || segments.empty()) return;
  const std::int32_t t = GetMovieTimeNow(*movie);
  std::int32_t at = SegmentAt(t);
  if (at < 0) return;
  // The end entry only closes the table: a movie standing at its end is in
  // its last stretch, whose picture stays.
  if ((segments[static_cast<std::size_t>(at)].flags & kSegmentFinal) != 0 && at > 0) --at;
  MpegSegment& e = segments[static_cast<std::size_t>(at)];
  if (at != currentSegment) {
    const MpegSegment* previous = Current();
    CinMpegStreamRecord* left = previous != nullptr ? previous->stream : nullptr;
    currentSegment = at;
    if (e.stream != nullptr) {
      if (left != nullptr) mpeg_decoder::SetRate(left->decoder, 0);
      started = true;
      // Out of an empty stretch (or none): the movie draws over what was erased.
      if (left == nullptr && !AfterDraw(*this)) return;
      const ComponentInstance decoder = e.stream->decoder;
      mpeg_decoder::GoToTime(decoder, StreamPosition(e, t));
      if (mpeg_decoder::SetRect(decoder, AsCinRect(displayRect)) == 0) {
        mpeg_decoder::SetRate(decoder, rate);
        mpeg_decoder::SetFlag(decoder, decoderFlag);
        mpeg_decoder::SetActive(decoder, true);
        mpeg_decoder::SetVolume(decoder, volume);
        mpeg_decoder::Task(decoder);
      }
      return;
    }
    if (left != nullptr) {
      mpeg_decoder::SetRect(left->decoder, CinRect{});
      if (Erase(*this)) redraw = false;
    } else if (redraw && Erase(*this)) {
      redraw = false;
    }
    return;
  }
  if (e.stream != nullptr) {
    if (redraw) {
      if (mpeg_decoder::SetRect(e.stream->decoder, AsCinRect(displayRect)) != 0) return;
      redraw = false;
    }
    mpeg_decoder::Task(e.stream->decoder);
    return;
  }
  if (redraw && Erase(*this)) redraw = false;
}

}  // namespace cincore
