/*
 * Reads an AVI file's RIFF structure into AviContents and builds a video sample table from it.
 * ReadAviFile checks for a 'RIFF' form of type 'AVI ', reads the main header from 'hdrl', and
 * hands the 'strl' lists to ReadStreams for the video and sound formats. It then loads the 'idx1'
 * index and works out the base that index offsets count from. BuildAviVideoTable picks out the
 * video stream's index entries through IsChunkOfStream, times each from its frame number with
 * FramesToMovieTime, and closes the table with an end row. RiffReader does the chunk search and
 * keeps every read within the file size.
 */
#include "core/moviefile/avi_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {
namespace {

constexpr std::uint32_t kMainHeaderBytes = 56;
constexpr std::uint32_t kStreamHeaderBytes = 48;
constexpr std::uint32_t kBitmapHeaderBytes = 40;
constexpr std::uint32_t kWaveFormatBytes = 16;
// An index entry is four 4-byte fields: the chunk id, flags, offset and size.
constexpr std::uint32_t kIndexEntryBytes = 16;
constexpr std::uint32_t kMaxColours = 256;

// Compares four bytes only, not the literal's terminating zero.
bool IsCode(const std::uint8_t* bytes, const char (&code)[5]) { return std::memcmp(bytes, code, 4) == 0; }

struct Chunk {
  std::uint64_t data = 0;  // first byte of the data (after a list's type)
  std::uint64_t size = 0;  // of the data
};

// Finds a chunk (or a list of a type) among those that fill [from, end), as
// a descent into a RIFF file does: chunks of other ids are stepped over,
// each padded to an even length.
class RiffReader {
 public:
  RiffReader(MovieData& data, std::uint64_t fileEnd) : data_(data), fileEnd_(fileEnd) {}

  std::optional<Chunk> Find(std::uint64_t from, std::uint64_t end, const char (&id)[5], const char* listType,
                            std::uint64_t* next = nullptr) {
    // The search never reaches past the file size, whatever the parent list claims.
    end = std::min(end, fileEnd_);
    for (std::uint64_t at = from; at + 8 <= end;) {
      std::uint8_t header[12];
      const bool list = listType != nullptr;
      // Twelve bytes are read only for a list search with room for the type; otherwise 8 are read,
      // and such a list cannot match.
      const std::uint32_t want = list && at + 12 <= end ? 12 : 8;
      if (data_.Read(static_cast<std::uint32_t>(at), header, want) != 0) return std::nullopt;
      const std::uint64_t size = platform::LoadLittleEndianU32(header + 4);
      // Sums are taken in 64 bits so a size near the 32-bit limit cannot wrap. Odd sizes are
      // padded: a 5-byte chunk at 100 leads to the next chunk at 100 + 8 + 5 + 1 = 114.
      const std::uint64_t after = at + 8 + size + (size & 1);
      // A list must also hold at least its 4-byte type, and that type must match.
      if (IsCode(header, id) && (!list || (want == 12 && size >= 4 && std::memcmp(header + 8, listType, 4) == 0))) {
        const std::uint64_t dataAt = at + (list ? 12 : 8);
        // A chunk claiming more than its parent holds is cut at the parent's end. Its size is 0
        // rather than negative when its data would start past that end.
        const std::uint64_t dataEnd = std::min(at + 8 + size, end);
        // *next is the position after the whole padded chunk, untrimmed, so the caller can resume
        // there.
        if (next != nullptr) *next = after;
        return Chunk{dataAt, dataEnd > dataAt ? dataEnd - dataAt : 0};
      }
      at = after;
    }
    return std::nullopt;
  }

  bool Read(std::uint64_t at, void* out, std::uint32_t count) {
    // Any read that would end past the file size is refused before the data is asked.
    return at + count <= fileEnd_ && data_.Read(static_cast<std::uint32_t>(at), out, count) == 0;
  }

 private:
  MovieData& data_;
  std::uint64_t fileEnd_;
};

// The fields follow the 40-byte bitmap info header, little-endian, in order.
AviBitmapHeader ReadBitmapHeader(std::span<const std::uint8_t> bytes) {
  platform::LittleEndianReader r(bytes);
  AviBitmapHeader h;
  h.size = r.U32();
  h.width = r.I32();
  h.height = r.I32();
  h.planes = r.U16();
  h.bitCount = r.U16();
  h.compression = r.U32();
  h.imageSize = r.U32();
  h.xPixelsPerMeter = r.I32();
  h.yPixelsPerMeter = r.I32();
  h.coloursUsed = r.U32();
  h.coloursImportant = r.U32();
  return h;
}

// frames x 600 x microseconds per frame / 100000, rounded, then (+ 5) / 10:
// the duration in 1/600 s, held to what a movie time can say.
std::int32_t FramesToMovieTime(std::uint64_t frames, std::uint32_t microsecondsPerFrame) {
  // 128 bits hold frames × scale × microseconds without overflow. With a scale of 600, 30 frames
  // of 33333 µs give 599994000, which rounds to 6000, and then (6000 + 5) / 10 = 600, one second.
  const unsigned __int128 product = static_cast<unsigned __int128>(frames) * kAviTimeScale * microsecondsPerFrame;
  const unsigned __int128 rounded = (product + 50000) / 100000;
  const unsigned __int128 duration = (rounded + 5) / 10;
  // Durations too long for a movie time are held at INT32_MAX.
  return static_cast<std::int32_t>(std::min<unsigned __int128>(duration, std::numeric_limits<std::int32_t>::max()));
}

bool ReadStreams(RiffReader& riff, Chunk hdrl, std::uint64_t from, AviContents& contents) {
  std::uint64_t at = from;
  // Each stream takes the next 'strl' list after the previous one, so list order gives the stream
  // number.
  for (std::uint32_t stream = 0; stream < contents.streamCount; ++stream) {
    std::uint64_t next = 0;
    const auto strl = riff.Find(at, hdrl.data + hdrl.size, "LIST", "strl", &next);
    if (!strl) return false;
    at = next;
    const auto strh = riff.Find(strl->data, strl->data + strl->size, "strh", nullptr);
    if (!strh || strh->size < kStreamHeaderBytes) return false;
    std::uint8_t header[kStreamHeaderBytes];
    if (!riff.Read(strh->data, header, sizeof header)) return false;
    const bool video = IsCode(header, "vids");
    const bool sound = IsCode(header, "auds");
    // Streams of other types are skipped, but they still use up their 'strl' list and their
    // number.
    if (!video && !sound) continue;
    const auto strf = riff.Find(strl->data, strl->data + strl->size, "strf", nullptr);
    if (!strf) return false;
    if (video) {
      if (strf->size < kBitmapHeaderBytes) return false;
      std::uint8_t bitmap[kBitmapHeaderBytes];
      if (!riff.Read(strf->data, bitmap, sizeof bitmap)) return false;
      AviVideoStream found;
      found.streamNumber = stream;
      std::memcpy(found.handler.data(), header + 4, 4);
      // The stream length is the 32-bit value 32 bytes into the header; BuildAviVideoTable takes
      // the duration from it.
      found.length = platform::LoadLittleEndianU32(header + 32);
      found.bitmap = ReadBitmapHeader(bitmap);
      // Only the colours the format chunk holds, and no more than a
      // picture can index.
      const std::uint64_t present = (strf->size - kBitmapHeaderBytes) / 4;
      // For example, a 1064-byte format chunk holds (1064 − 40) / 4 = 256 colours. A coloursUsed
      // of 16 keeps 16, and a coloursUsed of 0 keeps none.
      const std::uint64_t colours = std::min<std::uint64_t>({found.bitmap.coloursUsed, present, kMaxColours});
      found.colours.resize(colours);
      for (std::uint64_t c = 0; c < colours; ++c) {
        std::uint8_t quad[4];
        if (!riff.Read(strf->data + kBitmapHeaderBytes + 4 * c, quad, 4)) return false;
        // Colour bytes are kept in the order the file gives them.
        found.colours[c] = {quad[0], quad[1], quad[2], quad[3]};
      }
      // A video stream is kept only when the main header gives a frame duration, and a later video
      // stream replaces an earlier one.
      if (contents.microsecondsPerFrame != 0) contents.video = std::move(found);
    } else {
      if (strf->size < kWaveFormatBytes) return false;
      std::uint8_t wave[kWaveFormatBytes];
      if (!riff.Read(strf->data, wave, sizeof wave)) return false;
      platform::LittleEndianReader r(wave);
      // Braced initialisation runs its reads left to right, so the six wave-format fields land in
      // order in the members after the stream number.
      AviSoundStream found{stream, r.U16(), r.U16(), r.U32(), r.U32(), r.U16(), r.U16()};
      // A sound stream with no rate, no channels or fewer than 8 bits per sample is ignored; a
      // later valid one replaces an earlier one.
      if (found.samplesPerSecond != 0 && found.channels != 0 && found.bitsPerSample >= 8)
        contents.sound = found;
    }
  }
  return true;
}

}  // namespace

bool IsChunkOfStream(const AviIndexEntry& entry, std::uint32_t streamNumber) {
  // Entries with either of these flag bits set never belong to a stream.
  if ((entry.flags & (0x1 | 0x100)) != 0) return false;
  // The first two characters of the id are read as a two-digit stream number. Since '0' is 48,
  // '0','1' gives 480 + 49 − 528 = 1 and '1','0' gives 10; a result below 0 is refused.
  const int number = entry.chunkId[0] * 10 + entry.chunkId[1] - 528;
  return number >= 0 && static_cast<std::uint32_t>(number) == streamNumber;
}

std::int16_t ReadAviFile(MovieData& data, std::uint32_t offset, AviContents* contents) {
  std::uint32_t fileSize = 0;
  if (const std::int16_t error = data.GetSize(&fileSize); error != 0) return error;
  RiffReader riff(data, fileSize);
  const auto form = riff.Find(offset, fileSize, "RIFF", "AVI ");
  // The form must begin exactly at the offset; a RIFF found later in the stretch is refused.
  if (!form || form->data != offset + 12) return kNotAMovie;
  const std::uint64_t formEnd = form->data + form->size;

  AviContents found;
  std::uint64_t afterHeaders = 0;
  // afterHeaders marks where the search for 'movi' and 'idx1' begins.
  const auto hdrl = riff.Find(form->data, formEnd, "LIST", "hdrl", &afterHeaders);
  if (!hdrl) return kNotAMovie;
  std::uint64_t afterMain = 0;
  // afterMain lets ReadStreams start its search after 'avih'.
  const auto avih = riff.Find(hdrl->data, hdrl->data + hdrl->size, "avih", nullptr, &afterMain);
  if (!avih || avih->size < kMainHeaderBytes) return kNotAMovie;
  std::uint8_t main[kMainHeaderBytes];
  if (!riff.Read(avih->data, main, sizeof main)) return kNotAMovie;
  platform::LittleEndianReader header(main);
  found.microsecondsPerFrame = header.U32();
  header.Skip(8);  // the data rate and padding
  found.flags = header.U32();
  found.totalFrames = header.U32();
  header.Skip(4);  // the initial frames
  found.streamCount = header.U32();
  header.Skip(4);  // the suggested buffer size
  found.width = header.U32();
  found.height = header.U32();
  // A file without an index is refused, since the sample table is built from 'idx1'.
  if ((found.flags & kAviHasIndex) == 0) return kNotAMovie;
  found.duration = FramesToMovieTime(found.totalFrames, found.microsecondsPerFrame);

  if (!ReadStreams(riff, *hdrl, afterMain, found)) return kNotAMovie;

  const auto movi = riff.Find(afterHeaders, formEnd, "LIST", "movi");
  const auto idx1 = riff.Find(afterHeaders, formEnd, "idx1", nullptr);
  if (!movi || !idx1) return kNotAMovie;
  const std::uint64_t entries = idx1->size / kIndexEntryBytes;
  // The index says how large the tables grow; a file may claim any size.
  if (entries > kMaxSampleEntries) return kNoMemory;
  // The check above keeps this buffer of entries × 16 bytes within kMaxSampleEntries entries. The
  // index size was already cut to the file, so the 32-bit cast below holds the whole buffer.
  std::vector<std::uint8_t> raw(entries * kIndexEntryBytes);
  // An empty index skips the read.
  if (!raw.empty() && !riff.Read(idx1->data, raw.data(), static_cast<std::uint32_t>(raw.size()))) return kNotAMovie;
  found.index.resize(entries);
  platform::LittleEndianReader index(raw);
  for (AviIndexEntry& entry : found.index) {
    index.Bytes(entry.chunkId.data(), 4);
    entry.flags = index.U32();
    entry.offset = index.U32();
    entry.size = index.U32();
    // Buffers are sized from the largest chunk: none can be larger than the
    // file that holds it.
    if (entry.size > fileSize) return kNotAMovie;
  }
  // 'movi' data starts just after the list's type. Offsets count either
  // from the file's start (the first chunk's header lies right there) or
  // from the list's type.
  const std::uint64_t moviType = movi->data - 4;
  // With 'movi' data at 2060 (type at 2056), a first offset of 2060 is absolute and gives base 8,
  // while a first offset of 4 counts from the type and gives base 2064. Either way the first
  // chunk's data is at 2068. An empty index is taken as relative.
  const bool absolute = !found.index.empty() && found.index[0].offset == movi->data;
  // The 8 steps over each chunk's own header to reach its data.
  found.offsetBase = static_cast<std::uint32_t>(absolute ? 8 : moviType + 8);
  found.fileSize = fileSize;
  *contents = std::move(found);
  return 0;
}

std::int16_t BuildAviVideoTable(const AviContents& contents, SampleTable* table, std::int32_t* duration) {
  // Without a kept video stream there is no table to build.
  if (!contents.video) return kNotAMovie;
  const AviVideoStream& video = *contents.video;
  SampleTable built;
  for (const AviIndexEntry& entry : contents.index) {
    if (!IsChunkOfStream(entry, video.streamNumber)) continue;
    SampleEntry row{};
    // Each row's time is its frame number converted, counting only this stream's entries. With a
    // scale of 600, the third chunk at 33333 µs per frame starts at 40.
    row.time = FramesToMovieTime(built.entries.size(), contents.microsecondsPerFrame);
    row.descriptionIndex = 1;
    // Only entries with bit 0x10 become sync samples, and offsetBase turns each offset into the
    // file position of the chunk's data.
    row.flags = (entry.flags & 0x10) != 0 ? kSampleSync : 0;
    row.offset = entry.offset + contents.offsetBase;
    row.size = entry.size;
    built.entries.push_back(row);
  }
  // The table ends with a row at the stream's own length, not at the main header's total frames,
  // and the same value is answered as the duration.
  const std::int32_t streamDuration = FramesToMovieTime(video.length, contents.microsecondsPerFrame);
  SampleEntry end{};
  end.time = streamDuration;
  end.flags = kSampleEnd;
  built.entries.push_back(end);
  SummariseSampleTable(built);
  *table = std::move(built);
  *duration = streamDuration;
  return 0;
}

}  // namespace movielib::core::moviefile
