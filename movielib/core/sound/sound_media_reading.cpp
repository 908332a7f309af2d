// What a sound medium answers about its samples: their bytes for
// ReadMediaSample, its sample description, and the movie's sound info.
#include <algorithm>
#include <cstring>

#include "block_selectors.h"
#include "block_table.h"
#include "cincore/movie_calls.h"
#include "client_records.h"
#include "core/sound/sound_formats.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "movie/validation.h"
#include "sound/sound_media.h"
#include "sound/sound_output_settings.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

// IMA4 packs 64 frames per channel into a 34-byte packet, so a stereo packet is 68 bytes.
constexpr std::int32_t kTimeOutside = -2015;
constexpr std::int32_t kNoMemory = -108;
constexpr std::uint32_t kPacketBytes = 34;
constexpr std::uint32_t kPacketFrames = 64;

// The codec, channels, sample size and rate come from the medium's own fields. The rest are copied
// from the stored description.
CinSoundInfo InfoOf(const SoundMedia& medium) {
  const mf::SoundDescriptionFields& d = medium.description;
  CinSoundInfo info{};
  info.size = sizeof info;
  info.format = medium.format;
  info.reserved0 = d.reserved0;
  info.reserved1 = d.reserved1;
  info.dataReferenceIndex = d.dataReferenceIndex;
  info.version = d.version;
  info.revision = d.revision;
  info.vendor = d.vendor;
  info.channels = medium.channels;
  info.sampleBits = medium.sampleBits;
  info.compressionId = d.compressionId;
  info.packetSize = d.packetSize;
  info.sampleRate = medium.sampleRateFixed;
  return info;
}
// GetSampleDescription copies the struct byte for byte, so its size is fixed at 36.
static_assert(sizeof(CinSoundInfo) == 36);

// The error a failed read left for the calling client (-36 when it left none).
std::int32_t LastClientError() {
  // With no client record, or no error left in it, the fallback -36 is returned.
  const ClientRecord* record = GetClientRecord();
  const std::int32_t error = record != nullptr ? record->lastError.load() : 0;
  return error != 0 ? error : -36;
}

// Resizes and fills the caller's handle with `bytes` from fill(address).
template <typename Fill>
std::int32_t FillHandle(BlockHandle handle, std::uint32_t bytes, Fill fill) {
  BlockTable* table = OwnTable();
  if (table == nullptr) return kNoMemory;
  // SetSize reports failure through the table's error, not a return value. The handle stays locked
  // only while fill runs, and is unlocked whatever fill returns. A zero-byte fill may get a null
  // address.
  table->SetSize(handle, bytes);
  if (const std::int32_t error = table->error(); error != 0) return error;
  table->Lock(handle);
  void* address = table->Pointer(handle);
  const std::int32_t result = address != nullptr || bytes == 0 ? fill(static_cast<std::uint8_t*>(address)) : kNoMemory;
  table->Unlock(handle);
  return result;
}

}  // namespace

std::int32_t SoundMedia::ReadSample(SampleRead& read) {
  if (sampleRate <= 0 || chunks.empty()) return kTimeOutside;
  // Converts a media sample to movie time in 64 bits. For example, sample 22050 at rate 22050 with
  // movie scale 600 gives 600.
  const std::int64_t movieTime = std::int64_t{read.mediaTime} * movieTimeScale / sampleRate;
  if (movieTime < 0 || movieTime >= endTime) return kTimeOutside;
  // chunks must be sorted by startTime; this finds the last piece starting at or before movieTime.
  const auto after = std::upper_bound(chunks.begin(), chunks.end(), movieTime,
                                      [](std::int64_t t, const mf::SoundChunk& c) { return t < c.startTime; });
  const mf::SoundChunk& chunk = after == chunks.begin() ? chunks.front() : *(after - 1);
  // When movieTime lands exactly on the piece's start, the read begins at the requested sample (k
  // = 0) rather than at a sample recomputed from the start time.
  const std::int64_t first =
      chunk.startTime == movieTime ? read.mediaTime : std::int64_t{chunk.startTime} * sampleRate / movieTimeScale;
  std::int64_t k = read.mediaTime - first;
  std::int64_t n = 0;
  std::uint64_t bytes = 0;
  std::uint64_t offset = 0;
  if (format != snd::kFormatIma4) {
    // Uncompressed frames are 1<<frameShift bytes. The count is cut first to what the piece holds
    // past k and to maxCount, then to the whole frames that fit in maxSize.
    n = std::min<std::int64_t>(std::int64_t{chunk.sampleCount} - k, read.maxCount);
    if (n <= 0) return kNoMemory;
    bytes = static_cast<std::uint64_t>(n) << frameShift;
    if (static_cast<std::uint64_t>(read.maxSize) < bytes) {
      n = read.maxSize >> frameShift;
      bytes = static_cast<std::uint64_t>(n) << frameShift;
      if (n <= 0) return kNoMemory;
    }
    offset = std::uint64_t{chunk.fileOffset} + (static_cast<std::uint64_t>(k) << frameShift);
  } else {
    // IMA4 reads start on a packet boundary and cover whole packets. For example, media time 100
    // with maxCount 1000 gives k = 64, n = 960 and bytes = 15*68 = 1020, and sampleTime becomes
    // 64.
    k -= k % kPacketFrames;
    const std::int64_t packetBytes = std::int64_t{kPacketBytes} * channels;
    n = std::min<std::int64_t>(std::int64_t{chunk.sampleCount} - k, read.maxCount / kPacketFrames * kPacketFrames);
    if (n <= 0) return kNoMemory;
    bytes = static_cast<std::uint64_t>((n + kPacketFrames - 1) / kPacketFrames * packetBytes);
    if (static_cast<std::uint64_t>(read.maxSize) < bytes) {
      n = read.maxSize / packetBytes * kPacketFrames;
      bytes = static_cast<std::uint64_t>((n + kPacketFrames - 1) / kPacketFrames * packetBytes);
      if (n <= 0) return kNoMemory;
    }
    offset = std::uint64_t{chunk.fileOffset} + static_cast<std::uint64_t>(k / kPacketFrames * packetBytes);
  }
  // Reads over 0x7FFFFFFF bytes fail, because size is returned as a signed 32-bit value.
  if (k < 0 || bytes > 0x7FFFFFFF) return kNoMemory;
  // A silent piece has no file bytes. It is filled with 0 for signed twos data and with 128
  // otherwise.
  const bool silent = chunk.fileOffset == mf::kSilentSoundChunk;
  const std::int32_t result =
      FillHandle(read.data, static_cast<std::uint32_t>(bytes), [&](std::uint8_t* address) -> std::int32_t {
        if (silent) {
          std::memset(address, format == snd::kFormatTwos ? 0 : 128, bytes);
          return 0;
        }
        // An offset beyond 32 bits, no source, or a failed read all return the client's last
        // error.
        if (offset > 0xFFFFFFFF || !source ||
            !source->Read(static_cast<std::uint32_t>(offset), address, static_cast<std::uint32_t>(bytes)))
          return LastClientError();
        return 0;
      });
  if (result != 0) return result;
  read.size = static_cast<std::int32_t>(bytes);
  read.sampleTime = static_cast<std::int32_t>(first + k);
  // Each sample has duration 1 and description 1, and every read is marked as a sync sample.
  read.sampleDuration = 1;
  read.descriptionIndex = 1;
  read.count = static_cast<std::int32_t>(n);
  read.sync = true;
  return 0;
}

std::int32_t SoundMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  // A sound medium has exactly one description, at index 1.
  if (index != 1) return kCoreErrParameter;
  const CinSoundInfo info = InfoOf(*this);
  return FillHandle(handle, sizeof info, [&](std::uint8_t* address) {
    std::memcpy(address, &info, sizeof info);
    return 0;
  });
}

std::int32_t GetMovieSoundInfoRoutine(void* args) {
  auto* a = ArgsOf<CinMovieSoundInfoArgs>(args);
  // The return code tracks whether any output port exists: with no port, even a found sound
  // returns kNoSoundOutput, and with a port, no movie at all returns 0.
  const bool output = SoundOutput().portCount != 0;
  if (a == nullptr || a->movie == 0) return output ? 0 : kNoSoundOutput;
  MovieRecord* movie = ValidateMovie(a->movie);
  if (movie == nullptr) return output ? kNoSoundMedium : kNoSoundOutput;
  SoundMedia* sound = nullptr;
  // Only the first enabled sound medium in the movie's order is reported.
  for (auto& medium : movie->sound) {
    if (medium->IsEnabled() && AsSoundMedia(medium.get()) != nullptr) {
      sound = AsSoundMedia(medium.get());
      break;
    }
  }
  if (sound == nullptr) return output ? kNoSoundMedium : kNoSoundOutput;
  // info is filled even when there is no output port.
  if (a->info != nullptr) *a->info = InfoOf(*sound);
  return output ? 0 : kNoSoundOutput;
}

}  // namespace cincore
