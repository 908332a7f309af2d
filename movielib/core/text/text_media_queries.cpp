// What the movie-level routines ask of the text medium: stepping, counting
// and numbering its samples, their bytes and descriptions, and the text
// box and image description of the sample at a time.
#include <algorithm>
#include <cstring>

#include "block_table.h"
#include "client_records.h"
#include "core/math/fixed_math.h"
#include "datahandler/data_handler_layer.h"
#include "media/displayable_samples.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "platform/byte_fields.h"
#include "text/text_media.h"

namespace cincore {
namespace {

namespace core = movielib::core;
namespace img = movielib::imaging;

// Answers the movie-level queries on a text medium: data size over a time range, reading one
// sample into a client block, building a description block, stepping and counting frames, and the
// box or image description at a time. Sample indices are 1-based, and the last table row is an end
// marker. SampleCount therefore excludes that row, and every counted sample i has a row i + 1
// whose time ends it. FillHandle is the shared path for results returned in a block handle:
// resize, lock, fill, unlock.
std::int32_t SampleCount(const TextMedia& media) { return std::max(media.EntryCount() - 1, 0); }

DisplayableSamples Displayables(const TextMedia& media) {
  return {media.samples, media.frameSummary, media.displayableCount, media.movie};
}

// The handle resized to `size`, locked, filled and unlocked: 0, -108.
template <typename Fill>
std::int32_t FillHandle(BlockHandle handle, std::uint32_t size, Fill fill) {
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return kCoreErrNotClient;
  table->ClearError();
  table->SetSize(handle, size);
  if (table->error() != 0 || table->Size(handle) != size) return kCoreErrNoMemory;
  table->Lock(handle);
  auto* bytes = static_cast<std::uint8_t*>(table->Pointer(handle));
  // A null pointer is accepted only for a zero size, in which case fill is never run.
  bool ok = bytes != nullptr || size == 0;
  if (bytes != nullptr) ok = fill(bytes);
  table->Unlock(handle);
  return ok ? 0 : kCoreErrSampleRead;
}

}  // namespace

// first is the first sample starting at or after `start`, and last is the sample at `end`, capped
// at the real samples. With samples at 0 and 600 and the end row at 1200, start 600 and end 600
// give first 2 and last 2, so only the second sample's bytes are counted. The 64-bit sum is
// clamped to INT32_MAX.
std::int32_t TextMedia::GetDataSize(std::int32_t start, std::int32_t end) {
  const std::int32_t count = SampleCount(*this);
  std::int32_t first = 1;
  while (first <= count && Entry(first).time < start) ++first;
  const std::int32_t last = std::min(SampleAt(end), count);
  std::int64_t bytes = 0;
  for (std::int32_t i = first; i <= last; ++i) bytes += records[static_cast<std::size_t>(i - 1)].size;
  return static_cast<std::int32_t>(std::min<std::int64_t>(bytes, INT32_MAX));
}

std::int32_t TextMedia::ReadSample(SampleRead& read) {
  if (movie == nullptr) return kCoreErrNoWindow;
  // Media time is converted to movie time for the lookup. For example, 1300 with a media scale of
  // 1200 in a movie of 600 gives 650, which is sample 2, starting at 600. A zero or negative media
  // scale uses the time unchanged.
  const std::int32_t t =
      mediaTimeScale > 0 ? core::RoundedMulDiv(read.mediaTime, movie->timeScale, mediaTimeScale) : read.mediaTime;
  const std::int32_t count = SampleCount(*this);
  const std::int32_t i = SampleAt(t);
  if (count == 0 || i < 1 || i > count || t == core::kMulDivOverflow) return kCoreErrTimeOutside;
  const SampleEntry& entry = Entry(i);
  const TextSampleRecord& record = Record(i);
  const bool sync = (entry.flags & kSampleSync) != 0;
  // Without a description, or when the load fails, the result is a single zero byte, and maxSize
  // is not checked.
  const bool ownBytes = DescriptionOf(i) != nullptr && LoadTextSample(*this, i) == 1;
  const std::uint32_t size = ownBytes ? record.size : 1;
  if (ownBytes && size > static_cast<std::uint32_t>(read.maxSize)) return kCoreErrSampleTooLarge;
  const std::int32_t filled = FillHandle(read.data, size, [&](std::uint8_t* bytes) {
    if (!ownBytes) {
      bytes[0] = 0;
      return true;
    }
    // A loaded sync sample's bytes are in the text buffer, its atoms'
    // sizes turned to native order there: they are read again as stored.
    if (record.preloaded != nullptr) {
      std::memcpy(bytes, record.preloaded, size);
      return true;
    }
    return ReadMovieData(dataHandlerRecord, bytes, entry.offset, size);
  });
  if (filled != 0) return filled;
  auto toMedia = [&](std::int32_t movieTime) {
    return mediaTimeScale > 0 ? core::RoundedMulDiv(movieTime, mediaTimeScale, movie->timeScale) : movieTime;
  };
  read.size = static_cast<std::int32_t>(size);
  read.sampleTime = toMedia(entry.time);
  // Row i + 1 always exists here, so the duration is the next row's media time minus this
  // sample's: 2400 - 1200 = 1200 in the example above.
  read.sampleDuration = toMedia(Entry(i + 1).time) - read.sampleTime;
  read.descriptionIndex = record.descriptionIndex;
  read.count = 1;
  read.sync = sync;
  return 0;
}

std::int32_t TextMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  if (index < 1 || static_cast<std::size_t>(index) > descriptions.size()) return kCoreErrDescriptionIndex;
  const TextDescriptionRecord& d = descriptions[static_cast<std::size_t>(index - 1)];
  const bool withImage = d.session != nullptr;
  // 59 bytes hold the fixed text fields; with an image, a 110-byte 'idsc' atom follows at 59 (an
  // 8-byte header plus 102 description bytes), for 169 in all.
  const std::uint32_t size = withImage ? 169 : 59;
  return FillHandle(handle, size, [&](std::uint8_t* bytes) {
    std::memset(bytes, 0, size);
    // Values are copied in host byte order, not the file's big-endian order.
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(bytes + at, &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(bytes + at, &v, 4); };
    put32(0, size);
    std::memcpy(bytes + 4, "text", 4);
    // Bytes 8 to 13 are reserved; the data reference index follows them.
    put16(14, 1);
    // Multiplying by 0x101 widens 8-bit components to 16 bits: 255 becomes 0xFFFF, and 0x80
    // becomes 0x8080.
    put16(24, static_cast<std::uint16_t>(d.red * 0x101));
    put16(26, static_cast<std::uint16_t>(d.green * 0x101));
    put16(28, static_cast<std::uint16_t>(d.blue * 0x101));
    // The box is written as top, left, bottom, right.
    put16(30, static_cast<std::uint16_t>(d.top));
    put16(32, static_cast<std::uint16_t>(d.left));
    put16(34, static_cast<std::uint16_t>(d.bottom));
    put16(36, static_cast<std::uint16_t>(d.right));
    if (withImage) {
      put32(59, 110);
      std::memcpy(bytes + 63, "idsc", 4);
      CinImageDescription native = d.session->native;
      // The copied description's own size is forced to 102, and its data size and colour table id
      // are cleared.
      native.size = 102;
      native.dataSize = 0;
      native.clutId = 0;
      std::memcpy(bytes + 67, &native, CIN_NATIVE_DESCRIPTION_BYTES);
    }
    return true;
  });
}

std::int32_t TextMediaStepSamples(const TextMedia& media, std::int32_t t, std::int32_t n) {
  return StepDisplayableSamples(Displayables(media), t, n);
}

std::int32_t TextMediaGetFrameNumber(const TextMedia& media, std::int32_t t) {
  return DisplayableFrameNumber(Displayables(media), t);
}

std::int32_t TextMediaCountFrames(TextMedia& media, std::int32_t start, std::int32_t duration) {
  return CountDisplayableFrames(Displayables(media), start, duration);
}

std::int32_t TextMediaGetBoxAtTime(const TextMedia& media, std::int32_t t, TextDescriptionRecord* box) {
  const TextDescriptionRecord* description = media.DescriptionOf(media.SampleAt(t));
  if (description == nullptr || box == nullptr) return 0;
  *box = *description;
  return 1;
}

std::uint8_t* TextMediaGetDescriptionAtTime(TextMedia& media, std::int32_t t) {
  const std::int32_t i = media.SampleAt(t);
  if (i < 1 || i >= media.EntryCount() || !media.Displayable(i) || media.DescriptionOf(i) == nullptr) return nullptr;
  if (LoadTextSample(media, i) != 1) return nullptr;
  // A non-sync sample takes its session number from its sync row, and a missing sync row (0)
  // returns null. Session numbers are 1-based, with 0 meaning none.
  const std::int32_t sync = (media.Entry(i).flags & kSampleSync) != 0 ? i : media.Record(i).syncIndex;
  if (sync < 1) return nullptr;
  const std::uint16_t session = media.Record(sync).session;
  if (session == 0 || session > media.sessions.size()) return nullptr;
  std::uint8_t* copy = img::GetSessionImageDescription(media.sessions[session - 1].get());
  if (copy == nullptr) return nullptr;
  // The copy's width and height are overwritten with the track's rounded size, in little-endian
  // order.
  platform::StoreField(copy + 8, static_cast<std::uint32_t>(std::int32_t{media.width}), 4,
                       platform::ByteOrder::kLittle);
  platform::StoreField(copy + 12, static_cast<std::uint32_t>(std::int32_t{media.height}), 4,
                       platform::ByteOrder::kLittle);
  return copy;
}

}  // namespace cincore
