/*
 * Lays out an AVI file in memory from an AviMovie. It writes optional leading bytes, then a RIFF
 * holding a header list (avih plus one strl per stream, video first, then sound), a movi list of
 * interleaved chunks and an optional idx1 index. Lists are opened with a zero size and patched by
 * CloseList once their contents are written, so each CloseList must come after everything nested
 * inside it. SoundPieces cuts the sound so that each turn of the movi loop writes one frame and
 * then one sound piece. Index positions are recorded as chunks are written and emitted after movi.
 */
#include "avi_writer.h"

#include <algorithm>

namespace moview {
namespace {

constexpr std::uint32_t kHasIndex = 0x10;
constexpr std::uint32_t kIsInterleaved = 0x100;
constexpr std::uint32_t kKeyFrame = 0x10;

struct IndexEntry {
  std::string id;
  std::uint32_t flags = 0;
  std::uint32_t headerAt = 0;  // position of the chunk's header in the file
  std::uint32_t size = 0;
};

// A chunk: id, little-endian size, data, padded to an even length.
void PutChunk(ByteWriter& out, const std::string& id, const Bytes& data) {
  out.Code(id);
  out.U32(static_cast<std::uint32_t>(data.size()));
  out.Append(data);
  // The pad byte is not counted in the size field.
  if (data.size() % 2 != 0) out.U8(0);
}

// Starts a LIST (or RIFF) whose size is patched by the returned closer.
std::size_t OpenList(ByteWriter& out, const std::string& id, const std::string& type) {
  out.Code(id);
  // Returns the position of the size field, which is the value CloseList needs.
  const std::size_t sizeAt = out.Size();
  out.U32(0);
  out.Code(type);
  return sizeAt;
}

void CloseList(ByteWriter& out, std::size_t sizeAt) {
  // The size counts everything after the size field, type code included, so a list closed right
  // after opening gets 4.
  out.PatchU32(sizeAt, static_cast<std::uint32_t>(out.Size() - sizeAt - 4));
}

std::uint16_t BlockAlign(const AviSound& sound) {
  // Bytes per sample frame, with at least one byte per channel: 16-bit stereo gives 2*2 = 4, and
  // 4-bit mono gives 1.
  return static_cast<std::uint16_t>(sound.channels * std::max<std::uint16_t>(sound.bits / 8, 1));
}

Bytes StreamHeader(const std::string& type, const std::string& handler, std::uint32_t scale, std::uint32_t rate,
                   std::uint32_t length, std::uint32_t bufferSize, std::uint32_t sampleSize, std::uint16_t right,
                   std::uint16_t bottom) {
  ByteWriter out = LittleEndian();
  out.Code(type);
  out.Code(handler);
  out.U32(0);  // flags
  out.U16(0);  // priority
  out.U16(0);  // language
  out.U32(0);  // initial frames
  // The stream's rate is rate/scale. Video passes microseconds per frame over 1,000,000, so 66,667
  // gives about 15 frames a second. Sound passes block align over bytes per second, which gives
  // samples per second.
  out.U32(scale);
  out.U32(rate);
  out.U32(0);  // start
  out.U32(length);
  out.U32(bufferSize);
  out.U32(0xFFFFFFFF);  // quality: the default
  out.U32(sampleSize);
  out.U16(0);
  out.U16(0);
  out.U16(right);
  out.U16(bottom);
  return out.Take();
}

Bytes BitmapFormat(const AviVideo& video) {
  ByteWriter out = LittleEndian();
  out.U32(40);
  out.I32(video.width);
  out.I32(video.height);
  out.U16(1);  // planes
  out.U16(video.bitCount);
  out.U32(0);  // BI_RGB
  // The image size uses padded rows: width 5 at 8 bits takes 8 bytes a row.
  out.U32(DibRowBytes(video.width, video.bitCount) * video.height);
  out.U32(2835);
  out.U32(2835);
  // Colours used equals the palette size; the entries follow as blue, green, red, zero.
  out.U32(static_cast<std::uint32_t>(video.palette.size()));
  out.U32(0);
  for (const AviColour& colour : video.palette) {
    out.U8(colour.blue);
    out.U8(colour.green);
    out.U8(colour.red);
    out.U8(0);
  }
  return out.Take();
}

Bytes WaveFormat(const AviSound& sound) {
  ByteWriter out = LittleEndian();
  out.U16(1);  // PCM
  out.U16(sound.channels);
  out.U32(sound.rate);
  // Bytes per second: 22,050 Hz 16-bit mono gives 22050*2 = 44,100.
  out.U32(sound.rate * BlockAlign(sound));
  out.U16(BlockAlign(sound));
  out.U16(sound.bits);
  return out.Take();
}

// The sound bytes that go with each video frame (or each fixed-size chunk).
std::vector<std::pair<std::size_t, std::size_t>> SoundPieces(const AviMovie& movie) {
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  if (!movie.sound) return pieces;
  const AviSound& sound = *movie.sound;
  const std::size_t align = BlockAlign(sound);
  std::size_t perPiece = sound.bytesPerChunk;
  // With no fixed chunk size, sample frames are spread over the video frames, rounding up. For
  // example, 10,000 bytes at block align 2 is 5,000 sample frames; over 30 video frames that is
  // 167 each, so pieces are 334 bytes and the last is 314.
  if (perPiece == 0 && movie.video && !movie.video->frames.empty()) {
    const std::size_t total = sound.pcm.size() / align;
    perPiece = (total + movie.video->frames.size() - 1) / movie.video->frames.size() * align;
  }
  // Without video, or with no frames, pieces fall back to 4096 bytes.
  if (perPiece == 0) perPiece = 4096;
  // Rounded down to whole blocks but never below one block; the last piece takes whatever remains.
  perPiece = std::max(perPiece / align * align, align);
  for (std::size_t at = 0; at < sound.pcm.size(); at += perPiece)
    pieces.emplace_back(at, std::min(perPiece, sound.pcm.size() - at));
  return pieces;
}

}  // namespace

std::uint32_t DibRowBytes(std::uint16_t width, std::uint16_t bitCount) {
  // Rows are padded to a multiple of 4 bytes: width 5 at 8 bits is 40 bits, and (40+31)/32*4 = 8.
  return (std::uint32_t{width} * bitCount + 31) / 32 * 4;
}

Bytes WriteAviFile(const AviMovie& movie, std::uint32_t offsetBase) {
  const std::size_t frames = movie.video ? movie.video->frames.size() : 0;
  const auto soundPieces = SoundPieces(movie);
  const std::uint32_t streams = (movie.video ? 1u : 0u) + (movie.sound ? 1u : 0u);
  // Stream numbers follow strl order, so sound is stream 01 when video comes first and 00 when it
  // stands alone.
  const std::string soundId = movie.video ? "01wb" : "00wb";

  ByteWriter out = LittleEndian();
  out.Append(movie.leading);
  const std::size_t riff = OpenList(out, "RIFF", "AVI ");
  const std::size_t hdrl = OpenList(out, "LIST", "hdrl");
  {
    ByteWriter avih = LittleEndian();
    const AviVideo* video = movie.video ? &*movie.video : nullptr;
    avih.U32(video != nullptr ? video->microsecondsPerFrame : 0);
    avih.U32(0);  // maximum bytes per second
    avih.U32(0);  // padding granularity
    // The interleaved flag is always set; the has-index flag follows hasIndexFlag alone, whatever
    // writeIndex says.
    avih.U32((movie.hasIndexFlag ? kHasIndex : 0) | kIsInterleaved);
    avih.U32(static_cast<std::uint32_t>(frames));
    avih.U32(0);
    avih.U32(streams);
    avih.U32(0);  // suggested buffer size
    avih.U32(video != nullptr ? video->width : 0);
    avih.U32(video != nullptr ? video->height : 0);
    avih.Zeros(16);
    PutChunk(out, "avih", avih.View());
  }
  if (movie.video) {
    const AviVideo& video = *movie.video;
    const std::size_t strl = OpenList(out, "LIST", "strl");
    PutChunk(out, "strh",
             StreamHeader("vids", video.handler, video.microsecondsPerFrame, 1000000, static_cast<std::uint32_t>(frames),
                          DibRowBytes(video.width, video.bitCount) * video.height, 0, video.width, video.height));
    PutChunk(out, "strf", BitmapFormat(video));
    CloseList(out, strl);
  }
  if (movie.sound) {
    const AviSound& sound = *movie.sound;
    const std::size_t strl = OpenList(out, "LIST", "strl");
    PutChunk(out, "strh",
             StreamHeader("auds", std::string(4, '\0'), BlockAlign(sound), sound.rate * BlockAlign(sound),
                          static_cast<std::uint32_t>(sound.pcm.size() / BlockAlign(sound)), 4096, BlockAlign(sound), 0,
                          0));
    PutChunk(out, "strf", WaveFormat(sound));
    CloseList(out, strl);
  }
  CloseList(out, hdrl);

  std::vector<IndexEntry> index;
  const std::size_t movi = OpenList(out, "LIST", "movi");
  // movi is the list's size field, and four bytes on sits the 'movi' type code that relative index
  // offsets count from; a chunk right after it gets offset 4.
  const std::size_t moviType = movi + 4;
  // When one stream has more chunks than the other, the later turns write only the longer stream.
  const std::size_t turns = std::max(frames, soundPieces.size());
  for (std::size_t i = 0; i < turns; ++i) {
    if (i < frames) {
      // The position is recorded before PutChunk, so it points at the chunk's id. Every video
      // frame is flagged as a key frame, while sound chunks get no flags.
      index.push_back({"00db", kKeyFrame, static_cast<std::uint32_t>(out.Size()),
                       static_cast<std::uint32_t>(movie.video->frames[i].size())});
      PutChunk(out, "00db", movie.video->frames[i]);
    }
    if (i < soundPieces.size()) {
      const auto [at, size] = soundPieces[i];
      const auto begin = movie.sound->pcm.begin() + static_cast<std::ptrdiff_t>(at);
      index.push_back({soundId, 0, static_cast<std::uint32_t>(out.Size()), static_cast<std::uint32_t>(size)});
      PutChunk(out, soundId, Bytes(begin, begin + static_cast<std::ptrdiff_t>(size)));
    }
  }
  CloseList(out, movi);

  if (movie.writeIndex) {
    ByteWriter idx1 = LittleEndian();
    for (const IndexEntry& entry : index) {
      idx1.Code(entry.id);
      idx1.U32(entry.flags);
      // Absolute offsets add offsetBase to positions that already include the leading bytes.
      idx1.U32(movie.absoluteIndexOffsets ? static_cast<std::uint32_t>(offsetBase + entry.headerAt)
                                          : static_cast<std::uint32_t>(entry.headerAt - moviType));
      idx1.U32(entry.size);
    }
    PutChunk(out, "idx1", idx1.View());
  }
  CloseList(out, riff);
  return out.Take();
}

}  // namespace moview
