// The text medium's loader: the track's descriptions with their tables and
// image sessions, the sample table with a record per row, the buffers the
// largest sample needs, the preloaded samples and the 24-bit session that
// draws highlighted pictures.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/math/matrix.h"
#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table_builder.h"
#include "core/moviefile/track_tables.h"
#include "datahandler/data_handler_layer.h"
#include "imaging/palette_tracking.h"
#include "media/sample_preload.h"
#include "media/track_corners.h"
#include "movie/movie_record.h"
#include "platform/byte_fields.h"
#include "text/text_media.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace img = movielib::imaging;

// Builds a TextMedia from a track's atoms. The track header gives the matrix and the size, the
// media header gives the timing, and each sample description gets a record with its lookup tables
// and image session. The sample table gets a per-row record carrying its size, description and
// latest sync row. Buffers are sized for the largest described sample, preloaded samples are
// attached, and a 24-bit decompression session plus two empty regions are created. Every failure
// returns an error before *medium is set, and the unique_ptr frees the partial medium.
constexpr const char* kSettingsFile = "CVW.INI";
constexpr const char* kSettingsSection = "Cinevo for Windows 32";

// Lowercases only `value`, so `word` must already be lowercase to match. The result is true only
// when both strings end together: "SOLID" matches "solid", "Solidx" does not.
bool Equals(const char* value, const char* word) {
  for (; *value != '\0' && *word != '\0'; ++value, ++word)
    if (std::tolower(static_cast<unsigned char>(*value)) != *word) return false;
  return *value == *word;
}

// The 24-bit 'raw ' description the highlighted pictures are drawn
// through; its size is set to each picture's before drawing.
std::vector<std::uint8_t> RgbDescription() {
  std::vector<std::uint8_t> d(102, 0);
  platform::StoreBigEndianU32(&d[0], 102);
  std::memcpy(&d[4], "raw ", 4);
  platform::StoreBigEndianU16(&d[16], 1);  // version
  platform::StoreBigEndianU16(&d[18], 1);  // revision
  std::memcpy(&d[20], "pmrn", 4);
  platform::StoreBigEndianU32(&d[28], 767);  // spatial quality
  platform::StoreBigEndianU16(&d[32], 32);
  platform::StoreBigEndianU16(&d[34], 32);
  platform::StoreBigEndianU32(&d[36], 72u << 16);
  platform::StoreBigEndianU32(&d[40], 72u << 16);
  platform::StoreBigEndianU16(&d[48], 1);  // frame count
  platform::StoreBigEndianU16(&d[82], 24);
  return d;
}

std::int16_t LoadDescriptions(TextMedia& media, const std::vector<mf::AtomData>& entries) {
  // Each description adds at most two tables, so this reserve keeps the vector from growing, and
  // the pointers taken from emplace_back at 201 and 202 stay valid.
  media.descriptions.resize(entries.size());
  media.tables.reserve(entries.size() * 2);
  for (std::size_t d = 0; d < entries.size(); ++d) {
    text::TextDescription read;
    if (const std::int16_t error = text::ReadTextDescription(entries[d], &read); error != 0) return error;
    TextDescriptionRecord& record = media.descriptions[d];
    // The background is packed with red in the low byte, then green, then blue.
    record.red = static_cast<std::uint8_t>(read.background);
    record.green = static_cast<std::uint8_t>(read.background >> 8);
    record.blue = static_cast<std::uint8_t>(read.background >> 16);
    record.left = read.left;
    record.top = read.top;
    record.right = read.right;
    record.bottom = read.bottom;
    if (read.leadBytes) record.leadBytes = &media.tables.emplace_back(*read.leadBytes);
    if (read.upperCase) record.upperCase = &media.tables.emplace_back(*read.upperCase);
    if (!read.image.empty()) {
      std::int16_t error = 0;
      SessionPtr session(img::NewDecompressionSession(read.image, &error));
      if (!session) return error != 0 ? error : mf::kNoMemory;
      record.session = session.get();
      media.sessions.push_back(std::move(session));
      // sessionNumber is 1-based into media.sessions, with 0 meaning none; readers index
      // sessions[number - 1].
      record.sessionNumber = static_cast<std::uint16_t>(media.sessions.size());
    }
  }
  return 0;
}

// Gives one record per table row. A non-sync row gets the index of the latest sync row before it,
// or 0 if none: with flags S, N, S, N and then the end row, rows 2 and 4 get 1 and 3. The last row
// becomes the end marker, flagged kSampleEnd and not displayable. It is left out of the sync
// bookkeeping and of maxSampleSize, as are rows with description index 0.
void MakeRecords(TextMedia& media) {
  const std::int32_t rows = media.EntryCount();
  media.records.assign(static_cast<std::size_t>(rows), {});
  std::int32_t latestSync = 0;
  for (std::int32_t i = 1; i <= rows; ++i) {
    SampleEntry& entry = media.Entry(i);
    TextSampleRecord& record = media.Record(i);
    record.size = entry.size;
    record.descriptionIndex = entry.descriptionIndex;
    if (i == rows) {
      entry.flags |= kSampleEnd | kSampleNotDisplayable;
      continue;
    }
    if ((entry.flags & kSampleSync) != 0) latestSync = i;
    else record.syncIndex = latestSync;
    if (record.descriptionIndex != 0) media.maxSampleSize = std::max(media.maxSampleSize, record.size);
  }
}

}  // namespace

// A missing key yields "Solid" and "Image". Each flag is a separate exact match, so a value such
// as "none" or "other" leaves all of its flags false. Values longer than 15 characters are
// truncated by the 16-byte buffers.
TextSettings ReadTextSettings() {
  char highlight[16] = {};
  char render[16] = {};
  GetPrivateProfileStringA(kSettingsSection, "Highlight", "Solid", highlight, sizeof highlight, kSettingsFile);
  GetPrivateProfileStringA(kSettingsSection, "TextRender", "Image", render, sizeof render, kSettingsFile);
  TextSettings settings;
  settings.solid = Equals(highlight, "solid");
  settings.invert = Equals(highlight, "invert");
  settings.outline = Equals(highlight, "outline");
  settings.renderImage = Equals(render, "image");
  settings.renderText = Equals(render, "text");
  return settings;
}

std::int32_t TextMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium) {
  auto media = std::make_unique<TextMedia>();
  media->movie = &track.movie;
  media->dataHandlerRecord = track.movie.dataHandlerRecord;
  media->settings = ReadTextSettings();

  mf::TrackTables tables;
  if (mf::FindTrackTables(track.trackAtoms, &tables) != 0) return mf::kBadMovieAtoms;
  // The header must be at least 84 bytes because the reads below reach the 4-byte height at offset
  // 80.
  if (!tables.hasTkhd || tables.tkhd.size() < 84 || !tables.hasMdhd || !tables.hasStsd || !tables.hasStts ||
      !tables.hasStsc || !tables.hasStsz || !tables.hasStco)
    return mf::kNotAMovie;
  const std::uint8_t* tkhd = tables.tkhd.data();
  std::int32_t values[9];
  for (int i = 0; i < 9; ++i) values[i] = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 40 + 4 * i));
  std::memcpy(&media->matrix, values, sizeof media->matrix);
  const auto width = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 76));
  const auto height = static_cast<std::int32_t>(platform::LoadBigEndianU32(tkhd + 80));
  // The 16.16 size is rounded to the nearest whole: 0x00148000 (20.5) gives 21, 0x00147FFF gives
  // 20. The corners use the unrounded values.
  media->width = static_cast<std::int16_t>((std::int64_t{width} + 0x8000) >> 16);
  media->height = static_cast<std::int16_t>((std::int64_t{height} + 0x8000) >> 16);
  media->corners = TrackCorners(width, height, media->matrix);

  mf::MediaHeader header;
  if (!mf::ReadMediaHeader(tables.mdhd, &header)) return mf::kNotAMovie;
  media->duration = header.duration;
  media->mediaTimeScale = header.timeScale;
  media->language = header.language;

  std::vector<mf::AtomData> entries;
  if (!mf::ReadSampleDescriptions(tables.stsd, &entries)) return mf::kNotAMovie;
  if (const std::int16_t error = LoadDescriptions(*media, entries); error != 0) return error;

  mf::SampleTable table;
  // Entry times are built in the movie's time scale, not the media's, which is why the readers
  // convert with mediaTimeScale.
  if (const std::int16_t error =
          mf::BuildSampleTable(tables, track.movie.timeScale, track.movie.duration, track.fileSize, &table);
      error != 0)
    return error;
  media->samples.assign(table.entries.begin(), table.entries.end());
  media->frameSummary = std::move(table.frameSummaries);
  media->displayableCount = table.frameCount;
  // MakeRecords must run before the buffers are sized, since it computes maxSampleSize.
  MakeRecords(*media);
  try {
    media->textBuffer.assign(media->maxSampleSize, 0);
    media->highlightBuffer.assign(media->maxSampleSize, 0);
  } catch (const std::bad_alloc&) {
    return mf::kNoMemory;
  }

  if (const std::optional<PreloadRange> load = FindPreloadRange(track.trackAtoms)) {
    const std::vector<const std::uint8_t*> preloaded =
        PreloadSamples(*load, media->samples, media->duration, media->dataHandlerRecord, &media->preloadBlock);
    // The loop stops before the end row, and entry i takes element i - 1 of the preloaded
    // pointers; rows outside the 'load' range keep a null pointer.
    for (std::int32_t i = 1; i < media->EntryCount(); ++i)
      media->Record(i).preloaded = preloaded[static_cast<std::size_t>(i - 1)];
  }
  std::int16_t error = 0;
  media->rgbSession.reset(img::NewDecompressionSession(RgbDescription(), &error));
  // A null session with no error code is reported as kNoMemory.
  if (!media->rgbSession) return error != 0 ? error : mf::kNoMemory;
  if (img::PrepareDecompressionSession(media->rgbSession.get(), true, img::kScaleSame, true, true) != 0)
    return img::kSessionNoCodec;
  media->paletteSequence = img::UpdatePaletteTranslation();
  media->eraseRegion.Reset(CreateRectRgn(0, 0, 0, 0));
  media->scratchRegion.Reset(CreateRectRgn(0, 0, 0, 0));
  if (media->eraseRegion.get() == nullptr || media->scratchRegion.get() == nullptr) return mf::kNoMemory;

  // A track whose descriptions bring no session may still draw through the
  // session of its first picture.
  if (media->sessions.empty()) {
    // LoadTextSample's result is not checked; only the first displayable sample is tried.
    for (std::int32_t i = 1; i < media->EntryCount(); ++i) {
      if (media->Displayable(i)) {
        LoadTextSample(*media, i);
        break;
      }
    }
  }
  media->lastEraseColour = kNoEraseColour;
  *medium = std::move(media);
  return 0;
}

TextMedia::~TextMedia() = default;

}  // namespace cincore
