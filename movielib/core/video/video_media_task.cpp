// The video medium's task: the frame due at the movie's time, decoded from
// the sync sample before it when it must be and drawn into the window.
// What is on the screen (lastDrawn) and in the offscreen image
// (lastDecoded) is reused; a run that falls behind while the movie plays
// forward is cut at the next sync sample's due time.
#include <algorithm>

#include "datahandler/data_handler_layer.h"
#include "imaging/blit_paths.h"
#include "imaging/palette_tracking.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "time/movie_clock.h"
#include "time/sample_index.h"
#include "video/video_media.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/winmm.h"

namespace cincore {
namespace {

namespace img = movielib::imaging;

// Rows are 1-based, so row i is element i - 1.
const SampleEntry& Entry(const VideoMedia& media, std::int32_t i) {
  return media.samples[static_cast<std::size_t>(i - 1)];
}

bool Displayable(const VideoMedia& media, std::int32_t i) {
  return (Entry(media, i).flags & kSampleNotDisplayable) == 0;
}

// Answers null when no sound track is both of sound kind and enabled; this track gets task turns
// during long decode runs.
MediaRecord* FirstEnabledSound(MovieRecord& movie) {
  for (auto& sound : movie.sound)
    if (sound->kind() == MediaKind::kSound && sound->IsEnabled()) return sound.get();
  return nullptr;
}

// The movie's window context, its origin at the display rectangle and its
// clip inside it, for one draw.
class DrawContext {
 public:
  // Moving the viewport origin lets drawing use (0, 0) at the rectangle's corner, and the clip is
  // narrowed to the rectangle's size.
  DrawContext(HWND window, const RECT& rect) : window_(window), dc_(GetDC(window)) {
    if (dc_ == nullptr) return;
    SetViewportOrgEx(dc_, rect.left, rect.top, nullptr);
    IntersectClipRect(dc_, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    // If GetDC fails, kind_ stays ERROR, so Hidden() answers true.
    kind_ = GetClipBox(dc_, &box_);
  }
  // Releasing in the destructor frees the context on every return path of DrawVideoSample.
  ~DrawContext() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  HDC dc() const { return dc_; }
  bool Hidden() const { return kind_ == NULLREGION || kind_ == ERROR; }
  // Anything but a single rectangle that exactly covers the destination counts as clipped; a
  // 320x240 rectangle with the box (0, 0, 320, 240) is not clipped.
  bool Clipped(const RECT& rect) const {
    return kind_ != SIMPLEREGION || box_.left != 0 || box_.top != 0 || box_.right != rect.right - rect.left ||
           box_.bottom != rect.bottom - rect.top;
  }

 private:
  HWND window_;
  HDC dc_;
  int kind_ = ERROR;
  RECT box_{};
};

// A draw callback of the movie between SaveDC and RestoreDC: false when the
// context cannot be saved or restored.
bool CallDrawProc(MovieRecord& movie, CinMovieDrawProc proc, HDC dc) {
  // Saving and restoring keeps the callback's changes to the context away from the drawing that
  // follows.
  const int saved = SaveDC(dc);
  if (saved == 0) return false;
  proc(movie.self, dc, movie.drawRefCon);
  return RestoreDC(dc, saved) != FALSE;
}

class FrameLogger {
 public:
  // The log block is a header directly followed by an array of records.
  explicit FrameLogger(VideoMedia& media) : log_(media.frameLog), capacity_(media.frameLogCapacity) {}
  // Keeps the sample and times of the frame due, which each appended record starts from.
  void Start(std::uint32_t sample, std::uint32_t sampleMs) { record_ = {sample, sampleMs, timeGetTime(), 0}; }
  void Append(std::uint32_t flags, std::uint32_t sample, std::uint32_t sampleMs) {
    if (log_ == nullptr || capacity_ == 0) return;
    auto* records = reinterpret_cast<FrameLogRecord*>(log_ + 1);
    FrameLogRecord record = record_;
    record.sample = sample | flags;
    record.sampleMs = sampleMs;
    record.loggedMs = timeGetTime();
    // The block is the caller's: its next index is held to the records it
    // had room for when it was attached.
    if (log_->next >= capacity_) log_->next = 0;
    records[log_->next] = record;
    ++log_->total;
    // After the last slot, writing goes back to slot 0 and the wrap is counted, while total keeps
    // counting every record.
    if (++log_->next >= capacity_) {
      log_->next = 0;
      ++log_->wraps;
    }
  }
  // Negative counts add nothing.
  void Skipped(std::int32_t count) {
    if (log_ != nullptr) log_->skipped += static_cast<std::uint32_t>(std::max(count, 0));
  }
  // A frame drawn during a run was counted as skipped, so one skip is taken back.
  void DrawnOnTheWay() {
    if (log_ == nullptr) return;
    if (log_->skipped > 0) --log_->skipped;
    ++log_->drawnOnTheWay;
  }

 private:
  FrameLogHeader* log_;
  std::uint32_t capacity_;
  FrameLogRecord record_{};
};

// The displayable entries strictly between a and b in the playing
// direction, wrapping around the table's end.
std::int32_t PassedOver(const VideoMedia& media, std::int32_t from, std::int32_t to, bool forward) {
  const std::int32_t count = media.EntryCount();
  std::int32_t passed = 0;
  for (std::int32_t j = from;;) {
    // Forward steps wrap from the last row to 1, and backward steps wrap from 1 to EntryCount().
    // From 2 to 5 forward visits rows 3 and 4; with 6 rows, from 2 to 5 backward visits rows 1 and
    // 6.
    j = forward ? (j % count) + 1 : (j <= 1 ? count : j - 1);
    if (j == to || j == from) break;
    if (Displayable(media, j)) ++passed;
  }
  return passed;
}

std::int32_t DrawBlank(VideoMedia& media, std::int32_t i, std::uint16_t stamp, HDC dc, const RECT& rect) {
  MovieRecord& movie = *media.movie;
  // A blank holds no decoded image, so lastDecoded is cleared.
  media.lastDecoded = 0;
  media.lastDrawn = i;
  // Once a blank is shown, later calls do nothing until a redraw is asked for.
  if (media.blankShown && !media.redraw) return 0;
  // The blank is marked as shown only when the next row is not the end row, so the last sample
  // repaints on each call.
  if (i + 1 <= media.EntryCount() && (Entry(media, i + 1).flags & kSampleEnd) == 0) media.blankShown = true;
  if (movie.beforeDraw != nullptr) {
    if (!CallDrawProc(movie, movie.beforeDraw, dc)) return kCoreErrNoMemory;
  } else {
    const RECT area{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    HBRUSH brush = movie.backgroundBrush.get() != nullptr ? movie.backgroundBrush.get()
                                                          : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &area, brush);
  }
  media.redraw = false;
  media.paletteStamp = stamp;
  return 0;
}

}  // namespace

// Answers 0 without drawing for rows out of range or for the end row.
std::int32_t DrawVideoSample(VideoMedia& media, std::int32_t i, std::uint16_t stamp, MediaRecord* sound) {
  MovieRecord& movie = *media.movie;
  if (i < 1 || i > media.EntryCount() || (Entry(media, i).flags & kSampleEnd) != 0) return 0;
  if (movie.window == nullptr) return kCoreErrNoWindow;
  const RECT rect = media.displayRect;
  const int destWidth = rect.right - rect.left;
  const int destHeight = rect.bottom - rect.top;
  if (destWidth <= 0 || destHeight <= 0) return 0;
  DrawContext context(movie.window, rect);
  if (context.dc() == nullptr) return kCoreErrNoMemory;
  if (context.Hidden()) return 0;
  HDC dc = context.dc();
  const bool clipped = context.Clipped(rect);
  // Preparation depends on clipping, so a change in clipping forces the session to be prepared
  // again.
  if (clipped != media.clipped) media.sessionMode = 0;
  media.clipped = clipped;
  // Read and cleared here, so a jump in position is not logged as skipped frames.
  const bool repositioned = media.repositioned;
  media.repositioned = false;
  FrameLogger log(media);
  log.Start(static_cast<std::uint32_t>(i), MovieTimeToMs(movie, Entry(media, i).time));

  if (Entry(media, i).descriptionIndex == 0 || media.currentSession == nullptr)
    return DrawBlank(media, i, stamp, dc, rect);

  img::DecompressionSession* session = media.currentSession;
  // A sessionMode of 0 means the session must be prepared; both caches are dropped because the
  // output setup changes.
  if (media.sessionMode == 0) {
    media.lastDecoded = media.lastDrawn = 0;
    UpdateScaleMode(media, i, rect);
    if (const std::int32_t error =
            img::PrepareDecompressionSession(session, media.clipped, media.scaleClass, false, false);
        error != 0)
      return error;
    media.paletteStamp = stamp;
    media.sessionMode = session->outputMode;
  }
  // After a blank, the afterDraw callback runs and both caches are forgotten.
  if (media.blankShown) {
    media.blankShown = false;
    if (movie.afterDraw != nullptr && !CallDrawProc(movie, movie.afterDraw, dc)) return kCoreErrNoMemory;
    media.lastDrawn = media.lastDecoded = 0;
  }
  if (i == media.lastDrawn && !media.redraw) return 0;
  const bool forward = movie.rate >= 0;
  // Skipped frames are logged only while playing, with a frame drawn before and no jump since.
  if (media.frameLog != nullptr && !repositioned && movie.rate != 0 && media.lastDrawn != 0)
    log.Skipped(PassedOver(media, media.lastDrawn, i, forward));

  // What the offscreen image holds: drawn again when it is the sample due,
  // else a run within its group goes on from it.
  const std::int32_t decoded = media.lastDecoded;
  // The offscreen image already holds the frame due, so it is only drawn again.
  if (decoded == i) {
    const std::int32_t error = img::DrawDecompressedFrame(session, dc, media.imageBuffer.data(), destWidth, destHeight);
    if (error != 0) return error;
    media.redraw = false;
    media.lastDrawn = i;
    media.paletteStamp = stamp;
    log.Append(kFrameLogDue, static_cast<std::uint32_t>(i), MovieTimeToMs(movie, Entry(media, i).time));
    return 0;
  }
  media.lastDecoded = 0;

  const std::int32_t k = FindPreviousSyncSample(media, i, 1);
  bool everyDisplayable = true;
  for (std::int32_t j = k; j <= i; ++j) everyDisplayable = everyDisplayable && Displayable(media, j);
  // True when the offscreen image holds a frame in this group that is later than the one on
  // screen.
  const bool decodedAhead = decoded > media.lastDrawn && decoded >= k && decoded <= i;
  // In a drawn run, each frame is drawn to the screen as it is decoded. This needs direct output,
  // forward play or a due frame that is itself the sync sample, frames that are all displayable,
  // and no offscreen frame further ahead.
  bool drawnRun = media.sessionMode == img::kOutputDirect && (forward || i == k) && everyDisplayable && !decodedAhead;
  // When the movie is stopped, a drawn run is used only for the next frame or for the sync sample.
  if (drawnRun && movie.rate == 0 && !(i == media.lastDrawn + 1 || i == k)) drawnRun = false;
  if (drawnRun && media.redraw && i != k) drawnRun = false;
  std::int32_t start = k;
  const std::int32_t kept = drawnRun ? media.lastDrawn : decoded;
  // The run resumes after the frame already kept: with k = 10, i = 14 and 12 kept, decoding starts
  // at 13.
  if (kept >= k && kept < i) start = kept + 1;

  // A session that writes straight into video memory decodes an offscreen
  // run into its buffers instead, and goes back once the run is done.
  const bool offscreenOfDirect = !drawnRun && session->outputMode == img::kOutputDirect;
  if (offscreenOfDirect) {
    if (const std::int32_t error =
            img::PrepareDecompressionSession(session, media.clipped, media.scaleClass, true, false);
        error != 0)
      return error;
  }
  std::int32_t result = 0;
  std::uint32_t cutOffMs = 0;
  bool cutOffKnown = false;
  for (std::int32_t j = start; j <= i; ++j) {
    const SampleEntry& entry = Entry(media, j);
    // A read failure ends the run with kCoreErrSampleRead.
    if (entry.offset > 0 && !LoadSampleData(media, entry.offset, entry.size)) {
      result = kCoreErrSampleRead;
      break;
    }
    const std::uint32_t flags = j == k ? kFrameLogSyncStart : 0;
    if (j == i || drawnRun) {
      bool pending = false;
      result = img::DecompressFrame(session, dc, media.sampleBuffer.data(), entry.size, media.imageBuffer,
                                    media.maskBuffer, destWidth, destHeight, &pending, false);
      if (result != 0) break;
      // A pending frame stays in the offscreen image; a frame before the due one is then not
      // counted as drawn.
      if (pending) {
        media.lastDecoded = j;
        media.lastDrawn = j == i ? i : 0;
        if (j == i) media.redraw = false;
      } else {
        media.redraw = false;
        media.lastDecoded = 0;
        media.lastDrawn = j;
      }
      if (j < i) log.DrawnOnTheWay();
      log.Append(flags | (j == i ? kFrameLogDue : 0) | (pending ? kFrameLogOffscreen : 0),
                 static_cast<std::uint32_t>(j), MovieTimeToMs(movie, entry.time));
    } else {
      result = img::DecompressFrameToOffscreen(session, media.sampleBuffer.data(), entry.size, media.imageBuffer,
                                               media.maskBuffer);
      if (result != 0) break;
      media.lastDrawn = 0;
      media.lastDecoded = j;
      log.Append(flags | kFrameLogOffscreen, static_cast<std::uint32_t>(j), MovieTimeToMs(movie, entry.time));
    }
    media.paletteStamp = stamp;
    // Between frames, the data handlers and the sound track get turns so they keep up during a
    // long run.
    if (j < i) {
      TaskAllDataHandlers();
      if (sound != nullptr) sound->Task();
      // While playing forward, the run stops once the clock reaches the due time of the first sync
      // sample at or after i. The kept frame lets the next call resume from there. The signed
      // difference survives timer wraparound: now 5 against a cut-off of 0xFFFFFFF0 gives 21.
      if (movie.rate > 0) {
        if (!cutOffKnown) {
          std::int32_t next = i;
          while (next < media.EntryCount() && (Entry(media, next).flags & kSampleSync) == 0) ++next;
          cutOffMs = MovieTimeToMs(movie, Entry(media, next).time);
          cutOffKnown = true;
        }
        if (static_cast<std::int32_t>(timeGetTime() - cutOffMs) >= 0) break;
      }
    }
  }
  // The session is switched back to direct output; an error from that switch is reported only if
  // the run itself succeeded.
  if (offscreenOfDirect) {
    const std::int32_t error = img::PrepareDecompressionSession(session, media.clipped, media.scaleClass, false, false);
    if (result == 0) result = error;
  }
  media.sessionMode = session->outputMode;
  return result;
}

void VideoMedia::Task() {
  if (movie == nullptr || !img::CanDrawNow()) return;
  MovieRecord& m = *movie;
  const std::int32_t t = GetMovieTimeNow(m);
  // The search starts from the current sample, within the movie's search window.
  std::int32_t i = SampleIndexAtTime(samples, currentSample, m.searchWindow, t);
  MediaRecord* sound = FirstEnabledSound(m);
  // Snapping to key frames starts only on the task after keyFramesOnly is turned on. Going
  // backward, i moves to the first sync sample from i up to lastDrawn; going forward, it moves to
  // the previous sync sample only when that lies past lastDrawn; otherwise i stays.
  if (!keyFramesOnly) {
    keyFramesSeen = false;
  } else if (!keyFramesSeen) {
    keyFramesSeen = true;
  } else if (i != 0 && lastDrawn != 0) {
    if (i < lastDrawn) {
      for (std::int32_t j = i; j <= lastDrawn; ++j) {
        if ((samples[static_cast<std::size_t>(j - 1)].flags & kSampleSync) != 0) {
          i = j;
          break;
        }
      }
    } else {
      const std::int32_t sync = FindPreviousSyncSample(*this, i, 1);
      if (sync > lastDrawn) i = sync;
    }
  }
  currentSample = i;
  if (i == 0) return;
  const std::int32_t sync = FindPreviousSyncSample(*this, i, 1);
  // A group whose drawing failed is not tried again until the time moves into another group.
  if (failedSync != 0 && sync == failedSync) {
    redraw = false;
    return;
  }
  failedSync = 0;
  if (t < m.playStart) return;
  // playEnd limits drawing only when it lies before the movie's duration.
  if (m.playEnd < m.duration && t >= m.playEnd) return;
  if (SelectSampleDescription(*this, i)) sessionMode = 0;
  const std::uint16_t stamp = img::UpdatePaletteTranslation();
  // A new palette translation forces preparation. Otherwise a scale change forces it, and a moved
  // rectangle forgets the frame on screen so that it is drawn again.
  if (stamp == paletteStamp) {
    if (UpdateScaleMode(*this, i, displayRect)) {
      sessionMode = 0;
    } else if (displayRect.left != lastRect.left || displayRect.top != lastRect.top ||
               displayRect.right != lastRect.right || displayRect.bottom != lastRect.bottom) {
      lastDrawn = 0;
      lastRect = displayRect;
    }
  } else {
    sessionMode = 0;
  }
  // Forgetting lastDrawn keeps the frame due from being taken as already drawn.
  if (redraw) lastDrawn = 0;
  status = DrawVideoSample(*this, i, stamp, sound);
  // On failure, the group's sync sample is remembered, the session is marked for preparation, and
  // the error is recorded on the movie.
  if (status != 0) {
    failedSync = sync;
    sessionMode = 0;
    RecordMovieError(m, status);
  }
}

}  // namespace cincore
