/*
 * Implements the movie-level playback calls. These run a movie's periodic task, change its rate,
 * play range, selection, time, volume and window, step through frames, and read text, MPEG and
 * video frames and colour tables. Each public function turns a movie number into its MovieRecord
 * through ValidateMovie and does nothing, or returns a neutral value, when that fails; on a valid
 * movie, a missing medium is usually recorded with RecordMovieError. Frame queries go to the first
 * visible medium among video, text and sprite, in that order. StepMovieSampleTimes can also merge
 * the sample boundaries of every visible medium. anchorTime and anchorMs, which UnclampedTime
 * turns into the current time, are updated by the rate and time calls.
 */
#include "movie/playback_functions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "core/math/rect_math.h"
#include "datahandler/data_handler_layer.h"
#include "default_colour_tables.h"
#include "memory_exports.h"
#include "movie/movie_routines.h"
#include "mpeg/mpeg_media.h"
#include "platform/byte_fields.h"
#include "sprite/sprite_media.h"
#include "text/text_media.h"
#include "time/movie_clock.h"
#include "time/movie_next_task.h"
#include "time/sample_index.h"
#include "time/scheduler.h"
#include "video/video_media.h"
#include "win/user.h"
#include "win/winmm.h"

namespace cincore {
namespace {

namespace core = movielib::core;

// The video medium when it is visible; the other visual kinds come with
// their media.
VideoMedia* VisibleVideo(MovieRecord& movie) {
  // Video needs both the medium and its visible bit; the other kinds use GetVisibleMedia.
  if (!movie.video || (movie.visibleMask & VisibleBit(MediaKind::kVideo)) == 0) return nullptr;
  return static_cast<VideoMedia*>(movie.video.get());
}

// The text medium when it is visible (and can be drawn).
TextMedia* VisibleText(MovieRecord& movie) { return static_cast<TextMedia*>(GetVisibleMedia(movie, MediaKind::kText)); }

// The sprite medium when it is visible.
SpriteMedia* VisibleSprite(MovieRecord& movie) {
  return static_cast<SpriteMedia*>(GetVisibleMedia(movie, MediaKind::kSprite));
}

// The MPEG medium when it is visible.
MpegMedia* VisibleMpeg(MovieRecord& movie) {
  return static_cast<MpegMedia*>(GetVisibleMedia(movie, MediaKind::kMpeg));
}

// A visible medium's samples and its own stepping, for stepping several
// media together. The MPEG medium has no sample table: where its picture
// at a time starts is its own rule.
struct SampleStepper {
  // This holds the medium's sample rows. For MPEG it is empty, and startAt is used instead.
  std::span<const SampleEntry> table;
  std::function<std::int32_t(std::int32_t t, std::int32_t n)> step;
  // position is where this medium's current sample starts; candidate is its next boundary forward,
  // and it is only used when stepping forward.
  std::int32_t position = 0;
  std::int32_t candidate = 0;
  std::function<std::int32_t(std::int32_t t)> startAt = nullptr;
};

// Steppers are listed in the order video, text, sprite, MPEG. The result is empty when none of
// these media is visible.
std::vector<SampleStepper> VisibleSteppers(MovieRecord& movie) {
  std::vector<SampleStepper> steppers;
  if (VideoMedia* video = VisibleVideo(movie))
    steppers.push_back(
        {video->samples, [video](std::int32_t t, std::int32_t n) { return VideoMediaStepSamples(*video, t, n); }});
  if (TextMedia* text = VisibleText(movie))
    steppers.push_back(
        {text->samples, [text](std::int32_t t, std::int32_t n) { return TextMediaStepSamples(*text, t, n); }});
  if (SpriteMedia* sprite = VisibleSprite(movie))
    steppers.push_back({sprite->samples,
                        [sprite](std::int32_t t, std::int32_t n) { return SpriteMediaStepSamples(*sprite, t, n); }});
  if (MpegMedia* mpeg = VisibleMpeg(movie))
    steppers.push_back({{},
                        [mpeg](std::int32_t t, std::int32_t n) { return MPEGMediaStepSamples(*mpeg, t, n); },
                        0,
                        0,
                        [mpeg](std::int32_t t) { return MPEGMediaSampleTimeAt(*mpeg, t); }});
  return steppers;
}

// Steps over the sample boundaries of every visible medium together: each
// step goes to the nearest boundary of any of them.
std::int32_t StepTogether(MovieRecord& movie, std::vector<SampleStepper>& steppers, std::int32_t t, std::int32_t n) {
  // Each medium is first placed at the start of the sample it shows at t.
  for (SampleStepper& s : steppers)
    s.position = s.startAt ? s.startAt(t) : SampleTimeAt(s.table, DisplayableSampleAtTime(s.table, 0, 0, t));
  std::int32_t m = t;
  if (n > 0) {
    // Forward trace: video boundaries are 0, 100, 200 and text boundaries are 0, 150. With t=120
    // and n=2, the positions are 100 and 0 and the candidates 200 and 150. Step 1 takes 150 and
    // advances text past it; step 2 takes 200, which is returned.
    for (SampleStepper& s : steppers) s.candidate = s.step(s.position, 1);
    for (std::int32_t k = 0; k < n; ++k) {
      m = 0x7FFFFFFF;
      // Only candidates after t count. When several media share a boundary, all of them advance
      // past it together, so it is taken once.
      for (const SampleStepper& s : steppers)
        if (s.candidate > t && s.candidate < m) m = s.candidate;
      // When no medium has a boundary after t, the result stays at t.
      if (m == 0x7FFFFFFF) m = t;
      for (SampleStepper& s : steppers)
        if (s.candidate == m) s.candidate = s.step(s.candidate, 1);
    }
    return m;
  }
  // This gives the latest current sample start strictly before t among all media, or t itself when
  // there is none.
  auto latestBefore = [&] {
    std::int32_t latest = -1;
    for (const SampleStepper& s : steppers)
      if (s.position < t && s.position > latest) latest = s.position;
    return latest > -1 ? latest : t;
  };
  // The backward start is t itself when t is at or past the duration or when some medium's sample
  // begins exactly at t. Otherwise it is the latest start before t. Trace with the boundaries
  // above: t=120 and n=-1 start at 100; video steps back to 0, and the result is 0.
  bool atT = t >= movie.duration;
  for (const SampleStepper& s : steppers) atT = atT || s.position == t;
  m = atT ? t : latestBefore();
  for (std::int32_t k = 0; k < -n; ++k) {
    for (SampleStepper& s : steppers)
      if (s.position == m) s.position = s.step(s.position, -1);
    m = latestBefore();
  }
  return m;
}

// work runs only on a valid movie; otherwise the neutral value is returned, and it also fixes the
// result type.
template <typename Work, typename Result>
Result OnValid(CinMovie number, Result neutral, Work work) {
  MovieRecord* movie = ValidateMovie(number);
  return movie != nullptr ? work(*movie) : neutral;
}

// Only the first enabled medium of kind sound counts, and RunMovieTask gives only that one its
// task.
MediaRecord* FirstEnabledSound(MovieRecord& movie) {
  for (auto& sound : movie.sound)
    if (sound->kind() == MediaKind::kSound && sound->IsEnabled()) return sound.get();
  return nullptr;
}

// The movie time the clock gives without the play range's clamp.
std::int32_t UnclampedTime(const MovieRecord& movie) {
  // The subtraction is unsigned, so a wrap of the millisecond counter between the anchor and now
  // still gives the elapsed time. The 64-bit sum is then clamped into int32.
  const std::int64_t t = std::int64_t{movie.anchorTime} +
                         MsDeltaToTimeDelta(movie, static_cast<std::int32_t>(timeGetTime() - movie.anchorMs));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
}

// Music and every sound visited by ForEachSound get the same start and end.
void GiveTimedMediaTheRange(MovieRecord& movie) {
  if (movie.music) movie.music->SetPlayRange(movie.playStart, movie.playEnd);
  ForEachSound(movie, [&](MediaRecord& sound) { sound.SetPlayRange(movie.playStart, movie.playEnd); });
}

}  // namespace

// An invalid movie counts as done. Playing backward, the movie is done once now is at or before
// playStart. With duration 6000 and playEnd 3000, it is done from 2999 on. When playEnd equals the
// duration, it is done only at 6000.
std::int32_t IsMovieDone(CinMovie number) {
  return OnValid(number, std::int32_t{1}, [](MovieRecord& movie) -> std::int32_t {
    const std::int32_t now = GetMovieTimeNow(movie);
    if (movie.rate < 0) return now <= movie.playStart ? 1 : 0;
    if (movie.playEnd < movie.duration) return now >= movie.playEnd - 1 ? 1 : 0;
    return now >= movie.playEnd ? 1 : 0;
  });
}

std::int32_t GetMovieRate(CinMovie number) {
  return OnValid(number, std::int32_t{0}, [](MovieRecord& movie) { return movie.rate; });
}

std::int32_t ScheduleMovieTask(CinMovie number, std::uint32_t dueMs) {
  return OnValid(number, std::int32_t{0}, [&](MovieRecord& movie) { return ScheduleTaskAt(movie.self, dueMs); });
}

// MPEG is not counted here. Without video, text or sprite, the answer is -1 and an error is
// recorded.
std::int32_t CountMovieFramesInRange(CinMovie number, std::int32_t start, std::int32_t duration) {
  return OnValid(number, std::int32_t{-1}, [&](MovieRecord& movie) -> std::int32_t {
    if (VideoMedia* video = VisibleVideo(movie)) return VideoMediaCountFrames(*video, start, duration);
    if (TextMedia* text = VisibleText(movie)) return TextMediaCountFrames(*text, start, duration);
    if (SpriteMedia* sprite = VisibleSprite(movie)) return SpriteMediaCountFrames(*sprite, start, duration);
    RecordMovieError(movie, kCoreErrNoVisualMedia);
    return -1;
  });
}

std::int16_t GetMovieVolume(CinMovie number) {
  return OnValid(number, std::int16_t{0}, [](MovieRecord& movie) { return movie.volume; });
}

HWND GetMovieWindow(CinMovie number) {
  return OnValid(number, HWND{nullptr}, [](MovieRecord& movie) { return movie.window; });
}

// The result is 1 both for an invalid movie and for a movie with no visual medium; only the second
// case records an error.
std::int32_t GetMovieFrameNumber(CinMovie number, std::int32_t time) {
  return OnValid(number, std::int32_t{1}, [&](MovieRecord& movie) -> std::int32_t {
    if (VideoMedia* video = VisibleVideo(movie)) return VideoMediaGetFrameNumber(*video, time);
    if (TextMedia* text = VisibleText(movie)) return TextMediaGetFrameNumber(*text, time);
    if (SpriteMedia* sprite = VisibleSprite(movie)) return SpriteMediaGetFrameNumber(*sprite, time);
    RecordMovieError(movie, kCoreErrNoVisualMedia);
    return 1;
  });
}

// Unlike the key-frame form, this records no error when no visual medium is visible; it just
// returns 0.
std::int32_t StepMovieFrames(CinMovie number, std::int32_t time, std::int32_t n) {
  return OnValid(number, std::int32_t{0}, [&](MovieRecord& movie) -> std::int32_t {
    if (VideoMedia* video = VisibleVideo(movie)) return VideoMediaStepSamples(*video, time, n);
    if (TextMedia* text = VisibleText(movie)) return TextMediaStepSamples(*text, time, n);
    if (SpriteMedia* sprite = VisibleSprite(movie)) return SpriteMediaStepSamples(*sprite, time, n);
    return 0;
  });
}

std::int32_t StepMovieKeyFrames(CinMovie number, std::int32_t time, std::int32_t n) {
  return OnValid(number, std::int32_t{0}, [&](MovieRecord& movie) -> std::int32_t {
    if (VideoMedia* video = VisibleVideo(movie)) return VideoMediaStepKeyFrames(*video, time, n);
    // Text has no key frames: its samples are its steps.
    if (TextMedia* text = VisibleText(movie)) return TextMediaStepSamples(*text, time, n);
    if (SpriteMedia* sprite = VisibleSprite(movie)) return SpriteMediaStepKeyFrames(*sprite, time, n);
    RecordMovieError(movie, kCoreErrNoVisualMedia);
    return 0;
  });
}

// With one visual medium, its own stepping; with several, the nearest
// boundary of any of them at each step.
std::int32_t StepMovieSampleTimes(CinMovie number, std::int32_t time, std::int32_t n) {
  // n == 0 returns the given time without snapping it to a boundary. One visible medium, MPEG
  // included, uses its own step directly.
  return OnValid(number, std::int32_t{0}, [&](MovieRecord& movie) -> std::int32_t {
    std::vector<SampleStepper> steppers = VisibleSteppers(movie);
    if (steppers.empty()) return 0;
    if (n == 0) return time;
    if (steppers.size() == 1) return steppers.front().step(time, n);
    return StepTogether(movie, steppers, time, n);
  });
}

// Data handlers get their task even when this movie is invalid... no, only when the number is
// valid, but they do get it when the movie is inactive, because the active check comes after.
void RunMovieTask(CinMovie number) {
  MovieRecord* found = ValidateMovie(number);
  if (found == nullptr) return;
  MovieRecord& movie = *found;
  TaskAllDataHandlers();
  if (!movie.active) return;
  // now is read before the media run, so the next task is due 35 ms after this run began and not
  // after it ended.
  const std::uint32_t now = timeGetTime();
  if (movie.backgroundDirty && movie.window != nullptr) {
    movie.backgroundDirty = false;
    // The box minus the update region goes into scratchRegion. The fill is clipped to that
    // difference and skipped when it is empty or cannot be made. The temporary box region is
    // always deleted.
    HRGN box = CreateRectRgn(movie.box.left, movie.box.top, movie.box.right, movie.box.bottom);
    const int kind =
        box != nullptr ? CombineRgn(movie.scratchRegion.get(), box, movie.updateRegion.get(), RGN_DIFF) : ERROR;
    if (box != nullptr) DeleteObject(box);
    if (kind != NULLREGION && kind != ERROR && movie.backgroundBrush.get() != nullptr) {
      if (HDC dc = GetDC(movie.window)) {
        SelectClipRgn(dc, movie.scratchRegion.get());
        FillRect(dc, &movie.box, movie.backgroundBrush.get());
        ReleaseDC(movie.window, dc);
      }
    }
  }
  if (VideoMedia* video = VisibleVideo(movie)) video->Task();
  // textMedia is a raw pointer to the text medium; each of these visual media runs only when its
  // kind's visible bit is set.
  for (VisualMedia* visual : {static_cast<VisualMedia*>(movie.textMedia), movie.mpeg.get(), movie.sprite.get()}) {
    if (visual != nullptr && (movie.visibleMask & VisibleBit(visual->kind())) != 0) visual->Task();
  }
  if (movie.music) movie.music->Task();
  if (MediaRecord* sound = FirstEnabledSound(movie)) sound->Task();
  ScheduleMovieNextTask(movie, now + 35);
}

// The rectangle is zeroed first, so an invalid movie yields an empty rectangle.
void GetMovieTracksRect(CinMovie number, RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{};
  if (MovieRecord* movie = ValidateMovie(number)) *rect = GetTracksRect(*movie);
}

void SetMovieFrameLog(CinMovie number, void* log) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr || !movie->video) return;
  auto& video = static_cast<VideoMedia&>(*movie->video);
  auto* header = static_cast<FrameLogHeader*>(log);
  // A null log detaches any log from the video. A header must have type 1 and a size above 64, or
  // the call changes nothing.
  if (header == nullptr) {
    video.frameLog = nullptr;
    return;
  }
  if (header->type != 1 || header->size <= 64) return;
  // This computes how many 16-byte entries fit after 48 header bytes, capped at 65535. Example: a
  // size of 1024 gives (1024 - 48) / 16 = 61. A next index at or beyond that capacity restarts at
  // 0.
  header->capacity = std::min<std::uint32_t>((header->size - 48) / 16, 65535);
  if (header->next >= header->capacity) header->next = 0;
  video.frameLog = header;
  video.frameLogCapacity = header->capacity;
}

void SetMoviePlayRange(CinMovie number, std::int32_t start, std::int32_t duration) {
  MovieRecord* found = ValidateMovie(number);
  if (found == nullptr) return;
  MovieRecord& movie = *found;
  // A start of -1 restores the whole movie as the range and ignores duration.
  if (start == -1) {
    movie.playStart = 0;
    movie.playEnd = movie.duration;
    movie.wholeMovieRange = true;
    GiveTimedMediaTheRange(movie);
    return;
  }
  if (start < 0 || start > movie.duration) {
    RecordMovieError(movie, kCoreErrTimeOutside);
    return;
  }
  // The 64-bit sum avoids overflow. Example: with a duration of 6000, a start of 1000 and a
  // duration of 6000 reach 7000 and are refused. A start equal to the duration with a length of 0
  // is accepted.
  if (duration < 0 || duration > movie.duration || std::int64_t{start} + duration > movie.duration) {
    RecordMovieError(movie, kCoreErrBadDuration);
    return;
  }
  movie.playStart = start;
  movie.playEnd = start + duration;
  movie.wholeMovieRange = false;
  GiveTimedMediaTheRange(movie);
  // When the clock has left the new range, the time moves to the nearest end of it.
  const std::int32_t now = UnclampedTime(movie);
  if (now < movie.playStart || now > movie.playEnd) SetMovieTimeInternal(movie, ClampToPlayRange(movie, now));
}

void SetMovieRate(CinMovie number, std::int32_t rate) {
  MovieRecord* found = ValidateMovie(number);
  // Setting the same rate again changes nothing, and the media are not told.
  if (found == nullptr || found->rate == rate) return;
  MovieRecord& movie = *found;
  // Stopping marks the movie unprepared. Starting an unprepared movie prepares it at the current
  // time first, before the sounds get the new rate.
  if (rate == 0) movie.prepared = false;
  else if (!movie.prepared) PrepareMovieLocked(movie, GetMovieTimeNow(movie), rate);
  ForEachSound(movie, [&](MediaRecord& sound) { sound.SetRate(rate); });
  if (rate != 0) {
    SetMovieTimeInternal(movie, GetMovieTimeNow(movie));
    movie.prepared = true;
  } else {
    movie.anchorTime = ClampToPlayRange(movie, GetMovieTimeNow(movie));
  }
  ForEachSound(movie, [](MediaRecord& sound) { sound.Task(); });
  if (movie.mpeg) movie.mpeg->SetRate(rate);
  SetRateFactors(movie, rate);
  movie.anchorMs = rate != 0 ? movie.anchorMs : timeGetTime();
  if (movie.music) movie.music->SetRate(rate);
  // 0xFFFFFFFF is passed as the due time here, whereas RunMovieTask passes now + 35 and
  // SetMovieWindow passes 0.
  ScheduleMovieNextTask(movie, 0xFFFFFFFFu);
}

void SetMovieSelection(CinMovie number, std::int32_t start, std::int32_t duration) {
  MovieRecord* found = ValidateMovie(number);
  if (found == nullptr) return;
  MovieRecord& movie = *found;
  // A start of -1 clears the selection with a duration of 0. A selection running past the end is
  // cut: duration 6000, start 5000 and length 2000 give 1000.
  if (start < -1 || start > movie.duration) {
    RecordMovieError(movie, kCoreErrTimeOutside);
    return;
  }
  if (start == -1) {
    duration = 0;
  } else if (duration < 0) {
    RecordMovieError(movie, kCoreErrBadDuration);
    return;
  } else if (std::int64_t{start} + duration > movie.duration) {
    duration = movie.duration - start;
  }
  movie.selectionStart = start;
  movie.selectionDuration = duration;
}

void GoToMovieTime(CinMovie number, const CinTimeRecord* time) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr || time == nullptr) return;
  // Only valueLo is read, so the value must already be in the movie's time scale. The movie is
  // marked unprepared, so the next nonzero SetMovieRate prepares it again.
  movie->prepared = false;
  SetMovieTimeInternal(*movie, static_cast<std::int32_t>(time->valueLo));
}

void SetMovieVolume(CinMovie number, std::int32_t volume) {
  if (MovieRecord* movie = ValidateMovie(number)) ApplyMovieVolume(*movie, volume);
}

void SetMovieWindow(CinMovie number, HWND window) {
  MovieRecord* found = ValidateMovie(number);
  if (found == nullptr) return;
  MovieRecord& movie = *found;
  // The scheduler task is removed whenever the window changes, even if the new window then turns
  // out to be invalid. In that case the call returns early and movie.window keeps the old handle.
  if (movie.windowTaskRegistered && movie.window != window) {
    RemoveSchedulerTask(movie.self);
    movie.windowTaskRegistered = false;
  }
  if (window == nullptr || IsWindow(window) == FALSE) return;
  movie.window = window;
  // The brush the window's class would erase with; the layer keeps no class
  // brush to read, so the window colour.
  movie.backgroundBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
  if (movie.mpeg) movie.mpeg->WindowChanged();
  // The task is registered only for an active movie. Scheduling it at 0 asks for a task to run at
  // once.
  if (movie.active && !movie.windowTaskRegistered) {
    movie.windowTaskRegistered = RegisterSchedulerTask(movie.self, window, nullptr) != 0;
    ScheduleMovieNextTask(movie, 0);
  }
}

namespace {

// The visible text medium of a valid movie, or null (-2160 recorded on the
// movie when it is missing).
TextMedia* TextForCall(CinMovie number) {
  // An invalid movie returns null without recording anything; a valid movie without visible text
  // records kCoreErrNoTextMedia.
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return nullptr;
  TextMedia* text = VisibleText(*movie);
  if (text == nullptr) RecordMovieError(*movie, kCoreErrNoTextMedia);
  return text;
}

}  // namespace

std::int32_t GetTextBoxAtTime(CinMovie number, std::int32_t time, TextDescriptionRecord* box) {
  TextMedia* text = TextForCall(number);
  return text != nullptr ? TextMediaGetBoxAtTime(*text, time, box) : 0;
}

std::uint8_t* GetTextDescriptionAtTime(CinMovie number, std::int32_t time) {
  TextMedia* text = TextForCall(number);
  return text != nullptr ? TextMediaGetDescriptionAtTime(*text, time) : nullptr;
}

std::int32_t RenderTextFrameAtTime(CinMovie number, std::int32_t time, std::uint8_t* buffer, std::size_t bufferSize) {
  TextMedia* text = TextForCall(number);
  return text != nullptr ? TextMediaRenderFrame(*text, time, buffer, bufferSize) : 0;
}

std::int32_t GetTextFrameSizeAtTime(CinMovie number, std::int32_t time) {
  TextMedia* text = TextForCall(number);
  return text != nullptr ? TextMediaGetFrameSize(*text, time) : -1;
}

namespace {

// The visible MPEG medium of a valid movie, or null (-2161 recorded on the
// movie when it is missing).
MpegMedia* MpegForCall(CinMovie number) {
  // An invalid movie returns null without recording anything; a valid movie without visible MPEG
  // records kCoreErrNoMpegMedia.
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return nullptr;
  MpegMedia* mpeg = VisibleMpeg(*movie);
  if (mpeg == nullptr) RecordMovieError(*movie, kCoreErrNoMpegMedia);
  return mpeg;
}

}  // namespace

std::int32_t GetMPEGFrameAtTime(CinMovie number, std::int32_t time, std::uint8_t* buffer, RECT* rect) {
  MpegMedia* mpeg = MpegForCall(number);
  return mpeg != nullptr ? MPEGMediaGetFrame(mpeg, time, buffer, rect) : 0;
}

std::int32_t GetMPEGFrameSizeAtTime(CinMovie number, std::int32_t time) {
  MpegMedia* mpeg = MpegForCall(number);
  return mpeg != nullptr ? MPEGMediaGetFrameSize(mpeg, time) : -1;
}

std::int32_t GetMPEGDescriptions(CinMovie number, std::uint8_t* image, std::uint8_t* sound) {
  // The movie is checked first so that an invalid movie gets kCoreErrBadMovie rather than
  // kCoreErrNoMpegMedia.
  if (ValidateMovie(number) == nullptr) return kCoreErrBadMovie;
  MpegMedia* mpeg = MpegForCall(number);
  return mpeg != nullptr ? MPEGMediaGetDescriptions(*mpeg, image, sound) : kCoreErrNoMpegMedia;
}

std::uint8_t* GetVideoDescriptionAtTime(CinMovie number, std::int32_t time) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return nullptr;
  VideoMedia* video = VisibleVideo(*movie);
  // The comma operator records the error and then returns null.
  if (video == nullptr) return RecordMovieError(*movie, kCoreErrNoVisualMedia), nullptr;
  return VideoMediaGetDescriptionAtTime(*video, time);
}

std::int32_t DecodeVideoFrameAtTime(CinMovie number, std::int32_t time, std::uint8_t* buffer) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return kCoreErrBadMovie;
  VideoMedia* video = VisibleVideo(*movie);
  // Here the value RecordMovieError returns becomes this call's result.
  if (video == nullptr) return RecordMovieError(*movie, kCoreErrNoVisualMedia);
  // The decoder's 1 is mapped to 0; any other result becomes kCoreErrNoDescription.
  return VideoMediaDecodeFrame(*video, time, buffer) == 1 ? 0 : kCoreErrNoDescription;
}

std::int32_t GetVideoFrameDepthAtTime(CinMovie number, std::int32_t time) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return -1;
  VideoMedia* video = VisibleVideo(*movie);
  if (video == nullptr) return RecordMovieError(*movie, kCoreErrNoVisualMedia), -1;
  return VideoMediaGetFrameDepth(*video, time);
}

std::int32_t GetVideoFrameSizeAtTime(CinMovie number, std::int32_t time) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return -1;
  VideoMedia* video = VisibleVideo(*movie);
  if (video == nullptr) return RecordMovieError(*movie, kCoreErrNoVisualMedia), -1;
  return VideoMediaGetFrameSize(*video, time);
}

// When owner is -1, the table belongs to the movie. Otherwise owner is the id of a default table,
// and GetMoviePaletteEntries frees that memory. Without a session, the id is 8. For depth 2, 4 or
// 8, the id is clutId, or the depth when clutId is -1; for depth 34, 36 or 40, it is the depth;
// for any other depth, it is 41. The movie's own table is used only when a session exists.
std::uint8_t* GetMovieColorTable(CinMovie number, std::int16_t* owner) {
  if (owner == nullptr) return nullptr;
  *owner = 0;
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return nullptr;
  VideoMedia* video = VisibleVideo(*movie);
  if (video == nullptr) return RecordMovieError(*movie, kCoreErrNoVisualMedia), nullptr;
  std::int16_t id = 8;
  if (!video->sessions.empty()) {
    const CinImageDescription& description = video->sessions.front()->native;
    const int depth = description.depth;
    if (depth == 2 || depth == 4 || depth == 8)
      id = description.clutId == -1 ? static_cast<std::int16_t>(depth) : description.clutId;
    else if (depth == 34 || depth == 36 || depth == 40) id = static_cast<std::int16_t>(depth);
    else id = 41;
    if (!movie->colorTable.empty()) {
      *owner = -1;
      return movie->colorTable.data();
    }
  }
  *owner = id;
  return static_cast<std::uint8_t*>(GetDefaultColorTable(id));
}

std::int32_t GetMoviePaletteEntries(CinMovie number, LOGPALETTE* palette) {
  if (palette == nullptr) return 0;
  std::int16_t owner = 0;
  std::uint8_t* table = GetMovieColorTable(number, &owner);
  if (table == nullptr) return 0;
  const bool movieOwns = owner == -1;
  auto release = [&] {
    if (!movieOwns) FreeMemory(table);
  };
  auto word = [&](std::size_t at) { return platform::LoadBigEndianU16(table + at); };
  // Bit 15 of the word at offset 6 means entries fill slots in table order; otherwise each entry's
  // first word picks its slot. Example: a last index of 255 gives 256 entries and 10 + 256 x 8 =
  // 2058 bytes.
  const bool inOrder = (word(6) & 0x8000) != 0;
  // The table's field names its last index: it holds one colour more.
  const std::size_t stated = std::size_t{word(8)} + 1;
  // A movie-owned table is bounded by its real size, so a stated count larger than the data is cut
  // down.
  const std::size_t bytes = movieOwns ? ValidateMovie(number)->colorTable.size() : 10 + stated * 8;
  const std::size_t count = std::min<std::size_t>(stated, bytes >= 10 ? (bytes - 10) / 8 : 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 10 + i * 8;
    const std::uint16_t value = word(at);
    // Any entry whose first word is not below palNumEntries fails the whole call with 0, after the
    // table is released.
    if (value >= palette->palNumEntries) {
      release();
      return 0;
    }
    const std::size_t index = inOrder ? i : value;
    if (index >= palette->palNumEntries) continue;
    // Each colour is taken from the high byte of a big-endian 16-bit component at offsets 2, 4 and
    // 6 of the 8-byte entry.
    palette->palPalEntry[index] = PALETTEENTRY{table[at + 2], table[at + 4], table[at + 6], PC_NOCOLLAPSE};
  }
  std::size_t entries = palette->palNumEntries;
  // Trailing black entries are dropped while the last two are both black. Example: 256 entries
  // whose last three are black shrink to 254, keeping one black entry at the end.
  while (entries >= 2) {
    const PALETTEENTRY& last = palette->palPalEntry[entries - 1];
    const PALETTEENTRY& before = palette->palPalEntry[entries - 2];
    if ((last.peRed | last.peGreen | last.peBlue) != 0 || (before.peRed | before.peGreen | before.peBlue) != 0) break;
    --entries;
  }
  palette->palNumEntries = static_cast<WORD>(entries);
  release();
  return 1;
}

}  // namespace cincore
