// The sprite medium: its loader, its task (the sample at the movie's time
// applied to the world and the composed frame drawn into the movie's
// window) and the reads of its samples.
#include "sprite/sprite_media.h"

#include <algorithm>
#include <cstring>

#include "core/math/fixed_math.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table_builder.h"
#include "core/moviefile/track_tables.h"
#include "datahandler/data_handler_layer.h"
#include "imaging/blit_paths.h"
#include "imaging/palette_tracking.h"
#include "media/displayable_samples.h"
#include "media/key_samples.h"
#include "media/sample_preload.h"
#include "media/track_corners.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "platform/byte_fields.h"
#include "sprite/block_calls.h"
#include "time/movie_clock.h"
#include "time/sample_index.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace core = movielib::core;

// Headroom kept below the int32 maximum for the largest sample size, checked once all sizes are
// known.
constexpr std::uint32_t kSampleSlack = 64;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The composed frame into the movie's window at the display rectangle,
// through the world's 256 colours.
void DrawFrame(SpriteMedia& media) {
  MovieRecord& movie = *media.movie;
  const Offscreen* frame = media.mediaWorld.destination.get();
  if (movie.window == nullptr || frame == nullptr) return;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = frame->width();
  // A negative height makes the DIB top-down, matching the offscreen's top-row-first layout.
  info.header.biHeight = -frame->height();
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 256;
  const auto& colours = SpriteWorldColours();
  // RGBQUAD holds blue, green, red, so each colour's three entries are taken in reverse order.
  for (std::size_t i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{colours[i][2], colours[i][1], colours[i][0], 0};
  HDC dc = GetDC(movie.window);
  if (dc == nullptr) return;
  const RECT& r = media.displayRect;
  // The whole frame is stretched to the display rectangle.
  StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, frame->width(), frame->height(),
                frame->pixels(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(movie.window, dc);
}

}  // namespace

// Walks back from i, capped at the entry count, to the nearest sync sample: with sync samples 1
// and 4, i = 6 gives 4. When no sync sample is found, it answers 1.
std::int32_t SpriteMedia::KeySampleOf(std::int32_t i) const {
  for (std::int32_t j = std::min(i, EntryCount()); j >= 1; --j)
    if ((Entry(j).flags & kSampleSync) != 0) return j;
  return 1;
}

std::int32_t SpriteMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium) {
  auto media = std::make_unique<SpriteMedia>();
  media->movie = &track.movie;
  media->dataHandlerRecord = track.movie.dataHandlerRecord;

  mf::TrackTables tables;
  if (mf::FindTrackTables(track.trackAtoms, &tables) != 0) return mf::kBadMovieAtoms;
  // The header needs 84 bytes because the width and height are read at 76 and 80.
  if (!tables.hasTkhd || tables.tkhd.size() < 84 || !tables.hasMdhd || !tables.hasStsd || !tables.hasStts ||
      !tables.hasStsc || !tables.hasStsz || !tables.hasStco)
    return mf::kNotAMovie;
  const std::uint8_t* tkhd = tables.tkhd.data();
  std::int32_t values[9];
  // Nine 32-bit matrix values start at offset 40.
  for (int i = 0; i < 9; ++i) values[i] = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 40 + 4 * i));
  std::memcpy(&media->matrix, values, sizeof media->matrix);
  media->width = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 76));
  media->height = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 80));
  media->corners = TrackCorners(media->width, media->height, media->matrix);

  mf::MediaHeader header;
  if (!mf::ReadMediaHeader(tables.mdhd, &header)) return mf::kNotAMovie;
  media->duration = header.duration;
  media->mediaTimeScale = header.timeScale;
  media->language = header.language;

  // The descriptions are only counted.
  std::vector<mf::AtomData> entries;
  if (!mf::ReadSampleDescriptions(tables.stsd, &entries) || entries.size() > 32767) return mf::kNotAMovie;
  media->descriptionCount = static_cast<std::uint16_t>(entries.size());

  mf::SampleTable table;
  if (const std::int16_t error =
          mf::BuildSampleTable(tables, track.movie.timeScale, track.movie.duration, track.fileSize, &table);
      error != 0)
    return error;
  media->samples.assign(table.entries.begin(), table.entries.end());
  media->frameSummary = std::move(table.frameSummaries);
  media->displayableCount = table.frameCount;
  const std::int32_t rows = media->EntryCount();
  media->records.resize(static_cast<std::size_t>(rows));
  for (std::int32_t i = 1; i <= rows; ++i) {
    SampleEntry& entry = media->samples[static_cast<std::size_t>(i - 1)];
    SpriteSampleRecord& record = media->records[static_cast<std::size_t>(i - 1)];
    record.size = entry.size;
    record.descriptionIndex = entry.descriptionIndex;
    // The last row is marked as the end and not displayable, and its size is kept out of
    // maxSampleSize. Rows with description index 0 are kept out too, since ReadSample answers
    // those with one byte.
    if (i == rows) entry.flags |= kSampleEnd | kSampleNotDisplayable;
    else if (record.descriptionIndex != 0) media->maxSampleSize = std::max(media->maxSampleSize, record.size);
  }
  if (media->maxSampleSize > 0x7FFFFFFF - kSampleSlack) return mf::kNotAMovie;

  if (const std::optional<PreloadRange> load = FindPreloadRange(track.trackAtoms)) {
    const std::vector<const std::uint8_t*> preloaded =
        PreloadSamples(*load, media->samples, media->duration, media->dataHandlerRecord, &media->preloadBlock);
    // preloaded holds one pointer per row; rows left null are read from the data handler later.
    for (std::int32_t i = 1; i <= rows; ++i)
      media->records[static_cast<std::size_t>(i - 1)].preloaded = preloaded[static_cast<std::size_t>(i - 1)];
  }
  media->paletteSequence = movielib::imaging::UpdatePaletteTranslation();
  // The track's width and height are 16.16 fixed-point values; the shift keeps the whole pixels
  // that the world is made with.
  const std::int32_t width = media->width >> 16;
  const std::int32_t height = media->height >> 16;
  if (width <= 0 || height <= 0) return mf::kNotAMovie;
  if (media->mediaWorld.Make(width, height) != 0) return mf::kNoMemory;
  *medium = std::move(media);
  return 0;
}

// Works in this order: find the sample at the movie's time, skip it when its key already failed,
// keep to the play range, then repaint only when the sample changed or something forces it.
void SpriteMedia::Task() {
  if (movie == nullptr || !movielib::imaging::CanDrawNow()) return;
  MovieRecord& m = *movie;
  const std::int32_t t = GetMovieTimeNow(m);
  const std::int32_t s = DisplayableSampleAtTime(samples, currentSample, m.searchWindow, t);
  currentSample = s;
  if (s == 0) return;
  const std::int32_t key = KeySampleOf(s);
  // Once a sample fails, others sharing its key sample are not tried again; reaching a sample with
  // another key clears the mark.
  if (lastFailedKeySample != 0 && key == lastFailedKeySample) {
    redraw = false;
    return;
  }
  lastFailedKeySample = 0;
  if (t < m.playStart) return;
  // playEnd limits drawing only when it lies before the movie's end.
  if (m.playEnd < m.duration && t >= m.playEnd) return;
  const bool moved = !SameRect(displayRect, lastDisplayRect);
  if (moved) lastDisplayRect = displayRect;
  const std::uint16_t sequence = movielib::imaging::UpdatePaletteTranslation();
  // A move of the display rectangle, an asked-for redraw or a new palette sequence each force a
  // redraw, even of the same sample.
  const bool repaint = moved || redraw || sequence != paletteSequence;
  paletteSequence = sequence;
  redraw = false;
  if (s == drawnSample && !repaint) return;
  status = ApplySpriteSample(*this, s);
  if (status != 0) {
    lastFailedKeySample = key;
    // Clearing drawnSample makes the next successful apply draw, even for the same sample.
    drawnSample = 0;
    RecordMovieError(m, status);
    return;
  }
  DrawFrame(*this);
  drawnSample = s;
}

std::int32_t SpriteMedia::ReadSample(SampleRead& read) {
  if (movie == nullptr) return kCoreErrNoWindow;
  // Media time is converted to movie time, since the sample table is kept in movie time; an
  // overflow is caught below.
  const std::int32_t t =
      mediaTimeScale > 0 ? core::RoundedMulDiv(read.mediaTime, movie->timeScale, mediaTimeScale) : read.mediaTime;
  // The last row is the end marker, so valid samples run from 1 to count.
  const std::int32_t count = EntryCount() - 1;
  const std::int32_t i = SampleIndexAtTime(samples, currentSample, movie->searchWindow, t);
  if (count < 1 || i < 1 || i > count || t == core::kMulDivOverflow) return kCoreErrTimeOutside;
  const SampleEntry& entry = Entry(i);
  const SpriteSampleRecord& record = Record(i);
  const bool ownBytes = record.descriptionIndex != 0;
  // A row without its own bytes reads as a single zero byte, and the caller's size limit is not
  // applied to it.
  const std::uint32_t size = ownBytes ? record.size : 1;
  if (ownBytes && size > static_cast<std::uint32_t>(read.maxSize)) return kCoreErrSampleTooLarge;
  BlockCalls& calls = CurrentBlockCalls();
  calls.SetSize(read.data, size);
  // Both the error and the resulting size are checked, so a resize that silently fell short is
  // caught.
  if (calls.Error() != 0 || calls.Size(read.data) != size) return kCoreErrNoMemory;
  {
    // Locks the caller's handle only for the copy, unless the caller already had it locked.
    const BlockAccess access(read.data);
    if (!access.ok()) return kCoreErrNoMemory;
    if (!ownBytes) access.bytes()[0] = 0;
    else if (record.preloaded != nullptr) std::memcpy(access.bytes(), record.preloaded, size);
    else if (!ReadMovieData(dataHandlerRecord, access.bytes(), entry.offset, size)) return kCoreErrBadMedia;
  }
  auto toMedia = [&](std::int32_t movieTime) {
    return mediaTimeScale > 0 ? core::RoundedMulDiv(movieTime, mediaTimeScale, movie->timeScale) : movieTime;
  };
  read.size = static_cast<std::int32_t>(size);
  read.sampleTime = toMedia(entry.time);
  // The duration is the next row's time less this one, both converted to media time, so the end
  // row gives the last sample its length.
  read.sampleDuration = toMedia(SampleTimeAt(samples, i + 1)) - read.sampleTime;
  read.descriptionIndex = 0;
  read.count = 1;
  read.sync = (entry.flags & kSampleSync) != 0;
  return 0;
}

namespace {

// Bundles the tables the displayable-sample helpers need, so the three calls below read the same
// frame summary.
DisplayableSamples Displayables(const SpriteMedia& media) {
  return {media.samples, media.frameSummary, media.displayableCount, media.movie};
}

}  // namespace

std::int32_t SpriteMedia::GetDataSize(std::int32_t start, std::int32_t end) {
  return SampleBytesInRange(samples, start, end);
}

std::int32_t SpriteMediaStepSamples(const SpriteMedia& media, std::int32_t t, std::int32_t n) {
  return StepDisplayableSamples(Displayables(media), t, n);
}

std::int32_t SpriteMediaGetFrameNumber(const SpriteMedia& media, std::int32_t t) {
  return DisplayableFrameNumber(Displayables(media), t);
}

std::int32_t SpriteMediaCountFrames(SpriteMedia& media, std::int32_t start, std::int32_t duration) {
  return CountDisplayableFrames(Displayables(media), start, duration);
}

std::int32_t SpriteMediaStepKeyFrames(const SpriteMedia& media, std::int32_t t, std::int32_t n) {
  return StepKeySamples(media.samples, t, n);
}

std::int32_t SpriteMedia::GetSampleDescription(std::int32_t index, BlockHandle) {
  // Sprite tracks keep no description the library hands out.
  return index >= 1 && index <= descriptionCount ? kCoreErrNoWindow : kCoreErrDescriptionIndex;
}

}  // namespace cincore
