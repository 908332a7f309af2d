// The video medium's two loaders: from a movie-atom track and from an AVI
// video stream.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table_builder.h"
#include "core/moviefile/track_tables.h"
#include "imaging/palette_tracking.h"
#include "media/track_corners.h"
#include "movie/movie_record.h"
#include "platform/byte_fields.h"
#include "video/video_media.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace core = movielib::core;

// Extra bytes beyond the largest sample in the sample buffer.
constexpr std::size_t kSampleSlack = 256;

// The frame summaries are moved out, so the table's own summaries cannot be relied on afterwards.
void TakeTable(VideoMedia& media, mf::SampleTable& table) {
  media.samples.assign(table.entries.begin(), table.entries.end());
  media.frameSummaries = std::move(table.frameSummaries);
  media.frameCount = table.frameCount;
}

// Allocation failure is turned into false rather than a thrown exception; the size_t sum cannot
// wrap for a largest size near UINT32_MAX.
bool MakeSampleBuffer(VideoMedia& media, std::uint32_t largest) {
  try {
    media.sampleBuffer.assign(std::size_t{largest} + kSampleSlack, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// An AVI stream's image description: the bitmap header's size and depth,
// the stream's handler (lower-cased) as codec type, and its colours as a
// table that follows the description. The height keeps the bitmap's sign:
// negative for rows stored top row first.
std::vector<std::uint8_t> AviImageDescription(const mf::AviVideoStream& video) {
  const std::size_t colours = video.colours.size();
  // 94 bytes plus 8 for each colour, less 8 when there are none: 86 bytes with no colours, and 94
  // + 2048 for 256 colours.
  std::vector<std::uint8_t> d(94 + colours * 8 - (colours == 0 ? 8 : 0), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) { platform::StoreField(&d[at], v, 2); };
  auto put32 = [&](std::size_t at, std::uint32_t v) { platform::StoreField(&d[at], v, 4); };
  char handler[4];
  // The unsigned char cast keeps tolower defined for bytes above 127.
  for (int i = 0; i < 4; ++i)
    handler[i] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(video.handler[static_cast<std::size_t>(i)])));
  put32(0, static_cast<std::uint32_t>(d.size()));
  std::memcpy(&d[4], handler, 4);
  put16(32, static_cast<std::uint32_t>(video.bitmap.width));
  // The int16 cast keeps the height's sign in 16 bits; for example, -480 is stored as 0xFE20.
  put16(34, static_cast<std::uint16_t>(static_cast<std::int16_t>(video.bitmap.height)));
  put32(36, 0x00480000);
  put32(40, 0x00480000);
  const std::string name = "Microsoft AVI (" + std::string(handler, 4) + ")";
  d[50] = static_cast<std::uint8_t>(name.size());
  // The length byte holds the name's full size, and at most 31 bytes of the name are copied.
  std::memcpy(&d[51], name.data(), std::min<std::size_t>(name.size(), 31));
  put16(82, video.bitmap.bitCount);
  // Without colours, field 84 gets the depth and the description ends; with a table, field 84 is 0
  // and field 92 holds the colour count.
  if (colours == 0) {
    put16(84, video.bitmap.bitCount);
    return d;
  }
  put16(84, 0);
  put16(92, static_cast<std::uint32_t>(colours));
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t at = 94 + i * 8;
    put16(at, static_cast<std::uint32_t>(i));
    // Each 8-bit channel is widened to 16 bits by multiplying by 257: 255 becomes 65535, and 128
    // becomes 32896.
    put16(at + 2, video.colours[i].red * 257u);
    put16(at + 4, video.colours[i].green * 257u);
    put16(at + 6, video.colours[i].blue * 257u);
  }
  return d;
}

// The bitmap's rows: a negative height stores the top row first. -2^31 has
// no positive counterpart in 32 bits; it comes out as 2^31, and like every
// height whose low 16 bits (all a description holds) are 0 it makes no
// picture: the session refuses it.
std::uint32_t RowsOf(const mf::AviBitmapHeader& bitmap) {
  const auto height = static_cast<std::uint32_t>(bitmap.height);
  // Negation is done on the unsigned value to avoid signed overflow; for example, -480 gives 480
  // rows.
  return bitmap.height < 0 ? 0u - height : height;
}

}  // namespace

std::int32_t VideoMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium) {
  // Each failure returns before *medium is set, so a partly built medium is dropped with its
  // unique_ptr.
  auto media = std::make_unique<VideoMedia>();
  mf::TrackTables tables;
  if (const std::int16_t error = mf::FindTrackTables(track.trackAtoms, &tables); error != 0) return error;
  // The tkhd must hold at least 84 bytes, because the reads below reach offset 80 + 4.
  if (!tables.hasTkhd || tables.tkhd.size() < 84 || !tables.hasMdhd) return mf::kNotAMovie;
  const std::uint8_t* tkhd = tables.tkhd.data();
  core::Matrix matrix;
  std::int32_t values[9];
  // Nine big-endian 32-bit matrix values start at offset 40, and width and height follow at 76 and
  // 80.
  for (int i = 0; i < 9; ++i) values[i] = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 40 + 4 * i));
  std::memcpy(&matrix, values, sizeof matrix);
  media->matrix = matrix;
  media->width = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 76));
  media->height = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 80));
  media->corners = TrackCorners(media->width, media->height, matrix);

  mf::MediaHeader header;
  if (!mf::ReadMediaHeader(tables.mdhd, &header)) return mf::kNotAMovie;
  media->duration = header.duration;
  media->mediaTimeScale = header.timeScale;
  media->language = header.language;

  std::vector<mf::AtomData> descriptions;
  if (!tables.hasStsd || !mf::ReadSampleDescriptions(tables.stsd, &descriptions)) return mf::kNotAMovie;
  for (const mf::AtomData& description : descriptions) {
    std::int16_t error = 0;
    // Sessions are made in description order, so description index n maps to sessions[n - 1].
    SessionPtr session(movielib::imaging::NewDecompressionSession(description, &error));
    // A null session with no error code is reported as out of memory.
    if (!session) return error != 0 ? error : mf::kNoMemory;
    media->sessions.push_back(std::move(session));
  }

  mf::SampleTable table;
  // The table is built in the movie's time scale, which ReadSample converts from and to.
  if (const std::int16_t error =
          mf::BuildSampleTable(tables, track.movie.timeScale, track.movie.duration, track.fileSize, &table);
      error != 0)
    return error;
  TakeTable(*media, table);
  if (!MakeSampleBuffer(*media, table.largestSampleSize)) return mf::kNoMemory;
  // Records the palette translation in effect, which the task compares against to decide whether
  // the session must be prepared again.
  media->paletteStamp = movielib::imaging::UpdatePaletteTranslation();
  media->dataHandlerRecord = track.movie.dataHandlerRecord;
  media->movie = &track.movie;
  *medium = std::move(media);
  return 0;
}

std::int32_t VideoMediaLoadAVI(MovieRecord& movie, const mf::AviContents& avi, std::unique_ptr<MediaRecord>* medium,
                               std::int32_t* duration) {
  if (!avi.video) return mf::kNotAMovie;
  auto media = std::make_unique<VideoMedia>();
  mf::SampleTable table;
  std::int32_t streamDuration = 0;
  if (const std::int16_t error = mf::BuildAviVideoTable(avi, &table, &streamDuration); error != 0) return error;
  media->duration = streamDuration;
  // A time scale of 0 tells ReadSample that caller times are already in movie time.
  media->mediaTimeScale = 0;
  const mf::AviBitmapHeader& bitmap = avi.video->bitmap;
  // The pixel count is kept in the upper 16 bits: a width of 320 becomes 320 << 16.
  media->width = static_cast<std::int32_t>(static_cast<std::uint32_t>(bitmap.width) << 16);
  media->height = static_cast<std::int32_t>(RowsOf(bitmap) << 16);
  // The stream carries no matrix, so the identity is used.
  core::SetIdentityMatrix(&media->matrix);
  media->corners = TrackCorners(media->width, media->height, media->matrix);
  TakeTable(*media, table);
  if (!MakeSampleBuffer(*media, table.largestSampleSize)) return mf::kNoMemory;
  std::int16_t error = 0;
  // The stream gets one session, built from the synthesized description.
  SessionPtr session(movielib::imaging::NewDecompressionSession(AviImageDescription(*avi.video), &error));
  if (!session) return error != 0 ? error : mf::kNoMemory;
  media->sessions.push_back(std::move(session));
  media->paletteStamp = movielib::imaging::UpdatePaletteTranslation();
  media->dataHandlerRecord = movie.dataHandlerRecord;
  media->movie = &movie;
  *medium = std::move(media);
  *duration = streamDuration;
  return 0;
}

}  // namespace cincore
