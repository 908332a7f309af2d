// Searching the text track, sample by sample from the one at the movie's
// current time, forward or backward and optionally around; a match is
// marked for the display to highlight and the movie moves to its sample.
#include <algorithm>

#include "movie/movie_record.h"
#include "movie/playback_functions.h"
#include "text/text_media.h"
#include "text/text_search.h"
#include "time/movie_clock.h"

namespace cincore {
namespace {

// Searches a text track for a byte pattern, one sample at a time, starting at the sample under the
// movie's current time. FindText builds one Search shared by every step and TrySamples walks a
// range of rows. FindTextInSample loads a sync sample and runs text::FindInText on it. MarkAndShow
// records the match on the medium, then redraws the current sample or moves the movie to the
// matched one.
constexpr std::uint32_t kFindCaseSensitive = 0x2;
constexpr std::uint32_t kFindBackward = 0x4;
constexpr std::uint32_t kFindWrap = 0x8;
constexpr std::uint32_t kFindResume = 0x10;
constexpr std::uint32_t kFindDoNotMove = 0x10000;
constexpr std::uint32_t kFindDoNotMark = 0x20000;
constexpr std::int32_t kNotFoundForward = -2034;
constexpr std::int32_t kNotFoundBackward = -2062;

enum class SampleResult { kFound, kNoMatch, kSkipped };

struct Search {
  TextMedia& media;
  std::span<const std::uint8_t> pattern;
  std::uint32_t flags;
  std::int32_t* time;
  std::int32_t* offset;
  std::int32_t current;  // the sample at the movie's current time
};

// Marking and moving are independent: kFindDoNotMark drops only the record of the match, and
// kFindDoNotMove drops only the jump. A marked match in the current sample is redrawn at once
// through the movie task. The jump uses the entry's own time, which is in movie units, with the
// movie's scale.
void MarkAndShow(Search& search, std::int32_t s, std::int32_t position) {
  TextMedia& media = search.media;
  MovieRecord& movie = *media.movie;
  if ((search.flags & kFindDoNotMark) == 0) {
    media.foundSample = s;
    media.foundOffset = position;
    media.foundLength = static_cast<std::int32_t>(search.pattern.size());
    if (s == search.current) {
      media.redraw = true;
      RunMovieTask(movie.self);
      return;
    }
  }
  if ((search.flags & kFindDoNotMove) != 0 || s == search.current) return;
  const CinTimeRecord to{static_cast<std::uint32_t>(media.Entry(s).time), 0, movie.timeScale, 0};
  GoToMovieTime(movie.self, &to);
}

SampleResult FindTextInSample(Search& search, std::int32_t s) {
  TextMedia& media = search.media;
  // Non-sync samples are reported as skipped rather than searched; a failed load or an empty text
  // counts as no match.
  if ((media.Entry(s).flags & kSampleSync) == 0) return SampleResult::kSkipped;
  const bool backward = (search.flags & kFindBackward) != 0;
  if (LoadTextSample(media, s) != 1 || media.state.text == nullptr || media.state.textLength == 0)
    return SampleResult::kNoMatch;
  const std::int32_t length = media.state.textLength;
  const auto patternLength = static_cast<std::int32_t>(search.pattern.size());
  std::int32_t start = backward ? length - patternLength : 0;
  // The resume offset serves only the first sample that loads, and is then reset to the far edge
  // for the direction (0 forward, the largest int32 backward), so later samples are searched
  // whole. A start beyond the text skips the sample. Going backward, a start past the last place a
  // whole pattern fits is pulled back to that place.
  if ((search.flags & kFindResume) != 0 && search.offset != nullptr) {
    start = *search.offset;
    *search.offset = backward ? 0x7FFFFFFF : 0;
    if ((!backward && start >= length) || (backward && start < 0)) return SampleResult::kSkipped;
    if (backward) start = std::min(start, length - patternLength);
  }
  text::TextFindRequest request;
  request.text = std::span<const std::uint8_t>(media.state.text, static_cast<std::size_t>(length));
  request.pattern = search.pattern;
  request.start = start;
  request.backward = backward;
  request.caseSensitive = (search.flags & kFindCaseSensitive) != 0;
  request.leadBytes = media.state.leadBytes;
  request.upperCase = media.state.upperCase;
  const text::TextFound found = text::FindInText(request);
  if (found.position < 0) return SampleResult::kNoMatch;
  const std::int32_t foundTime = media.Entry(s).time;
  if (search.time != nullptr) *search.time = foundTime;
  // The offset handed back is the match position plus FindInText's step, so a resumed search
  // begins after the match's start: "world" at 6 in "Hello world" leaves 7.
  if (search.offset != nullptr) *search.offset = found.position + found.step;
  MarkAndShow(search, s, found.position);
  return SampleResult::kFound;
}

// Tries samples from `from` to `to` (either direction): true on a match;
// *skipped notes any sample passed over.
bool TrySamples(Search& search, std::int32_t from, std::int32_t to, bool* skipped) {
  const std::int32_t step = from <= to ? 1 : -1;
  const std::int32_t rows = search.media.EntryCount();
  for (std::int32_t s = from; s != to + step; s += step) {
    // Indices outside 1..EntryCount are passed over, which absorbs a current sample of 0 and a
    // wrap bound of current + 1 past the last row.
    if (s < 1 || s > rows) continue;
    const SampleResult result = FindTextInSample(search, s);
    if (result == SampleResult::kFound) return true;
    if (result == SampleResult::kSkipped) *skipped = true;
  }
  return false;
}

}  // namespace

std::int32_t TextMedia::FindText(const char* pattern, std::int32_t length, std::uint32_t flags, std::int32_t* time,
                                 std::int32_t* offset) {
  if (movie == nullptr || length < 1 || EntryCount() == 0) return kNotFoundForward;
  const std::int32_t current = SampleAt(GetMovieTimeNow(*movie));
  Search search{
      *this,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pattern), static_cast<std::size_t>(length)),
      flags,
      time,
      offset,
      current};
  const bool backward = (flags & kFindBackward) != 0;
  const std::int32_t rows = EntryCount();
  bool skipped = false;
  // The forward pass starts at max(current, 1) because current can be 0.
  if (!backward ? TrySamples(search, std::max(current, 1), rows, &skipped) : TrySamples(search, current, 1, &skipped))
    return 0;
  if ((flags & kFindWrap) != 0) {
    // If the first pass skipped a sample, the wrap pass reaches one row beyond current: forward
    // with current 2, it tries 1..3 instead of 1..2.
    const std::int32_t more = skipped ? 1 : 0;
    if (!backward ? TrySamples(search, 1, current + more, &skipped)
                  : TrySamples(search, rows, current - more, &skipped))
      return 0;
  }
  return backward ? kNotFoundBackward : kNotFoundForward;
}

}  // namespace cincore
