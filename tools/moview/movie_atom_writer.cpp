/*
 * Builds a movie-atom file from a Movie in two passes. First, each track is laid out into a
 * TrackLayout (sample count, sizes, time runs, sync samples) and into Chunk entries in one shared
 * list. Next, the chunks are sorted by start time and concatenated into the 'mdat' payload. The
 * 'moov' atom is built once only to learn its size, which fixes where the data starts, and is then
 * rebuilt with the real chunk offsets. Every atom is wrapped by AtomBytes with a big-endian size
 * and four-character type.
 */
#include "movie_atom_writer.h"

#include <algorithm>
#include <utility>

namespace moview {
namespace {

// Concatenates already built child atoms in the order given and wraps them as one atom. The
// pointed-to children must stay alive for the call.
Bytes Container(const std::string& type, std::initializer_list<const Bytes*> children) {
  Bytes payload;
  for (const Bytes* child : children) payload.insert(payload.end(), child->begin(), child->end());
  return AtomBytes(type, payload);
}

// Writes each matrix entry as a signed 32-bit field, in stored order.
void PutMatrix(ByteWriter& out, const Matrix& matrix) {
  for (std::int32_t value : matrix) out.I32(value);
}

// One chunk of one track: which samples, where their bytes come from, and
// when it starts playing (to interleave the tracks by time).
struct Chunk {
  std::size_t track = 0;
  std::size_t firstSample = 0;  // of the track, for chunks gathered from samples
  std::uint16_t description = 1;
  std::uint32_t sampleCount = 0;
  // Non-null only for sound chunks. It then points into the track's pcm, so the Movie must outlive
  // the chunk list until ChunkBytes has copied the bytes.
  const std::uint8_t* data = nullptr;
  std::size_t byteCount = 0;
  double startSeconds = 0;
  // Absolute file offset. It stays 0 until WriteMovieAtomFile knows where the data atom starts.
  std::uint32_t offset = 0;
};

// What a track's sample table holds, before the chunk offsets are known.
struct TrackLayout {
  std::uint32_t sampleCount = 0;
  std::uint32_t uniformSize = 0;  // 0: sizes follow
  std::vector<std::uint32_t> sizes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> timeRuns;  // count, duration
  std::vector<std::uint32_t> syncSamples;                        // 1-based
  bool writeSync = false;
  // The sum of sample durations, in the track's time scale.
  std::uint32_t mediaDuration = 0;
  std::vector<std::size_t> chunks;  // indices into the file's chunk list, in track order
};

// Rounds to the nearest value. For example, 1500 units at scale 600 into scale 1000 gives (1500000
// + 300) / 600 = 2500. A zero source scale yields 0 instead of dividing.
std::uint32_t Rescale(std::uint64_t value, std::uint32_t from, std::uint32_t to) {
  if (from == 0) return 0;
  return static_cast<std::uint32_t>((value * to + from / 2) / from);
}

// Merges into the previous run when the duration matches. For example, three samples of 100
// followed by two of 100 give the single run (5, 100).
void AddTimeRun(TrackLayout& layout, std::uint32_t count, std::uint32_t duration) {
  if (!layout.timeRuns.empty() && layout.timeRuns.back().second == duration) layout.timeRuns.back().first += count;
  else layout.timeRuns.emplace_back(count, duration);
}

// Each PCM frame is a sample of duration 1, so the sample size is uniformly 1 and a single time
// run covers the whole track. Chunks hold whole packets only.
TrackLayout LayOutSound(const Track& track, std::size_t index, std::vector<Chunk>& chunks) {
  TrackLayout layout;
  const SoundSamples& sound = *track.sound;
  const std::uint32_t packetBytes = std::max<std::uint32_t>(sound.frameBytes, 1);
  const std::uint32_t packetFrames = std::max<std::uint32_t>(sound.framesPerPacket, 1);
  // framesPerChunk is rounded down to a multiple of framesPerPacket, with at least one packet. For
  // example, 1000 frames with 64-frame packets gives 15 packets, which is 960 frames a chunk.
  const std::uint32_t perChunk = std::max<std::uint32_t>(sound.framesPerChunk / packetFrames, 1) * packetFrames;
  // Only whole packets count: with 34-byte packets of 64 frames and 100 pcm bytes, this gives 2
  // packets and 128 samples.
  layout.sampleCount = static_cast<std::uint32_t>(sound.pcm.size() / packetBytes * packetFrames);
  layout.uniformSize = 1;
  if (layout.sampleCount > 0) AddTimeRun(layout, layout.sampleCount, 1);
  layout.mediaDuration = layout.sampleCount;
  for (std::uint32_t first = 0; first < layout.sampleCount; first += perChunk) {
    const std::uint32_t count = std::min(perChunk, layout.sampleCount - first);
    layout.chunks.push_back(chunks.size());
    // The byte count rounds a short last chunk up to whole packets. The start time is the first
    // frame divided by timeScale, and it is used only to interleave chunks.
    chunks.push_back({index, first, 1, count, sound.pcm.data() + std::size_t{first / packetFrames} * packetBytes,
                      std::size_t{(count + packetFrames - 1) / packetFrames} * packetBytes,
                      track.timeScale != 0 ? static_cast<double>(first) / track.timeScale : 0.0, 0});
  }
  return layout;
}

// Walks the samples in order, starting a new chunk at the first sample, whenever the description
// changes, or when the open chunk already holds samplesPerChunk samples.
TrackLayout LayOutSamples(const Track& track, std::size_t index, std::vector<Chunk>& chunks) {
  TrackLayout layout;
  layout.sampleCount = static_cast<std::uint32_t>(track.samples.size());
  bool sameSize = !track.samples.empty();
  std::uint64_t time = 0;
  for (std::uint32_t i = 0; i < layout.sampleCount; ++i) {
    const Sample& sample = track.samples[i];
    layout.sizes.push_back(static_cast<std::uint32_t>(sample.data.size()));
    // A uniform size needs every sample to match the first sample's size with none empty, because
    // a uniform size of 0 would mean the sizes follow.
    sameSize = sameSize && sample.data.size() == track.samples[0].data.size() && !sample.data.empty();
    AddTimeRun(layout, 1, sample.duration);
    // Sync numbers are 1-based. Any non-sync sample makes the stss atom necessary, since a table
    // without stss marks every sample as sync.
    if (sample.sync) layout.syncSamples.push_back(i + 1);
    else layout.writeSync = true;
    // A chunk holds samples of one description, at most samplesPerChunk.
    const std::uint32_t perChunk = std::max<std::uint32_t>(track.samplesPerChunk, 1);
    // The pointer is taken again on each pass because push_back on chunks may reallocate it.
    Chunk* last = layout.chunks.empty() ? nullptr : &chunks[layout.chunks.back()];
    if (last == nullptr || last->description != sample.description || last->sampleCount >= perChunk) {
      layout.chunks.push_back(chunks.size());
      // The new chunk starts with sampleCount 0 and null data, so ChunkBytes gathers its bytes
      // from the samples. The increment below counts the current sample.
      chunks.push_back({index, i, sample.description, 0, nullptr, 0,
                        track.timeScale != 0 ? static_cast<double>(time) / track.timeScale : 0.0, 0});
      last = &chunks.back();
    }
    ++last->sampleCount;
    time += sample.duration;
  }
  layout.mediaDuration = static_cast<std::uint32_t>(time);
  if (sameSize) layout.uniformSize = layout.sizes.front();
  // writeSyncTable forces stss even when every sample is sync, and the table then lists them all.
  layout.writeSync = layout.writeSync || track.writeSyncTable;
  return layout;
}

// The chunk's bytes: sound chunks point into the track's PCM; sample chunks
// are gathered from their samples.
Bytes ChunkBytes(const Track& track, const Chunk& chunk) {
  if (chunk.data != nullptr) return Bytes(chunk.data, chunk.data + chunk.byteCount);
  Bytes bytes;
  // Copies the chunk's samples in order, so the bytes match the sizes that stsz lists.
  for (std::size_t s = chunk.firstSample; s < chunk.firstSample + chunk.sampleCount; ++s)
    bytes.insert(bytes.end(), track.samples[s].data.begin(), track.samples[s].data.end());
  return bytes;
}

// Emits stsd, stts, the optional stss, stsc, stsz, stco, and then the track's extra atoms. Each
// table begins with a zero version/flags word, followed by its entry count.
Bytes SampleTable(const Track& track, const TrackLayout& layout, const std::vector<Chunk>& chunks) {
  ByteWriter stsd = BigEndian();
  stsd.U32(0);
  stsd.U32(static_cast<std::uint32_t>(track.descriptions.size()));
  for (const Bytes& description : track.descriptions) stsd.Append(description);

  ByteWriter stts = BigEndian();
  stts.U32(0);
  stts.U32(static_cast<std::uint32_t>(layout.timeRuns.size()));
  for (const auto& [count, duration] : layout.timeRuns) {
    stts.U32(count);
    stts.U32(duration);
  }

  ByteWriter stsc = BigEndian();
  // An stsc entry (1-based first chunk, samples per chunk, description) starts only where the
  // count or description differs from the previous chunk. For example, chunk counts 10, 10, 10, 4
  // give (1,10,1) and (4,4,1).
  std::vector<std::array<std::uint32_t, 3>> runs;
  for (std::size_t c = 0; c < layout.chunks.size(); ++c) {
    const Chunk& chunk = chunks[layout.chunks[c]];
    if (runs.empty() || runs.back()[1] != chunk.sampleCount || runs.back()[2] != chunk.description)
      runs.push_back({static_cast<std::uint32_t>(c + 1), chunk.sampleCount, chunk.description});
  }
  stsc.U32(0);
  stsc.U32(static_cast<std::uint32_t>(runs.size()));
  for (const auto& run : runs)
    for (std::uint32_t field : run) stsc.U32(field);

  ByteWriter stsz = BigEndian();
  stsz.U32(0);
  stsz.U32(layout.uniformSize);
  stsz.U32(layout.sampleCount);
  // Sizes are listed one by one only when no uniform size applies.
  if (layout.uniformSize == 0)
    for (std::uint32_t size : layout.sizes) stsz.U32(size);

  ByteWriter stco = BigEndian();
  stco.U32(0);
  stco.U32(static_cast<std::uint32_t>(layout.chunks.size()));
  // These offsets are 0 on the sizing pass and real on the second, and they do not change the
  // atom's length.
  for (std::size_t index : layout.chunks) stco.U32(chunks[index].offset);

  Bytes payload;
  auto add = [&payload](const Bytes& atom) { payload.insert(payload.end(), atom.begin(), atom.end()); };
  add(AtomBytes("stsd", stsd.View()));
  add(AtomBytes("stts", stts.View()));
  if (layout.writeSync) {
    ByteWriter stss = BigEndian();
    stss.U32(0);
    stss.U32(static_cast<std::uint32_t>(layout.syncSamples.size()));
    for (std::uint32_t number : layout.syncSamples) stss.U32(number);
    add(AtomBytes("stss", stss.View()));
  }
  add(AtomBytes("stsc", stsc.View()));
  add(AtomBytes("stsz", stsz.View()));
  add(AtomBytes("stco", stco.View()));
  for (const RawAtom& extra : track.extraTableAtoms) add(AtomBytes(extra.type, extra.payload));
  return AtomBytes("stbl", payload);
}

// The name is written as a length byte followed by the characters, cut at 255.
Bytes Handler(const std::string& componentType, const std::string& subtype, const std::string& name) {
  ByteWriter out = BigEndian();
  out.U32(0);
  out.Code(componentType);
  out.Code(subtype);
  out.U32(0);  // manufacturer
  out.U32(0);  // flags
  out.U32(0);  // flags mask
  out.U8(static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255)));
  for (std::size_t i = 0; i < name.size() && i < 255; ++i) out.U8(static_cast<std::uint8_t>(name[i]));
  return AtomBytes("hdlr", out.View());
}

// The media header follows the track kind: vmhd for 'vide', smhd for 'soun', and otherwise a gmhd
// with an empty payload.
Bytes MediaInformation(const Track& track, const TrackLayout& layout, const std::vector<Chunk>& chunks) {
  ByteWriter mediaHeader = BigEndian();
  std::string mediaHeaderType = "gmhd";
  if (track.kind == "vide") {
    mediaHeaderType = "vmhd";
    mediaHeader.U32(0x1);        // version/flags
    mediaHeader.U16(0x40);       // graphics mode: copy
    mediaHeader.Zeros(6);        // op colour
  } else if (track.kind == "soun") {
    mediaHeaderType = "smhd";
    mediaHeader.U32(0);
    mediaHeader.U16(0);  // balance
    mediaHeader.U16(0);
  }
  const Bytes header = AtomBytes(mediaHeaderType, mediaHeader.View());
  const Bytes dataHandler = Handler("dhlr", "alis", "");

  Bytes dataInformation;
  // A single 12-byte dref entry holds its type and flags, where flag 1 marks data in this same
  // file. Without a data reference, dinf is written empty.
  if (track.writeDataReference) {
    ByteWriter dref = BigEndian();
    dref.U32(0);
    dref.U32(1);
    dref.U32(12);
    dref.Code(track.dataReferenceType);
    dref.U32(track.dataInThisFile ? 1 : 0);
    const Bytes drefAtom = AtomBytes("dref", dref.View());
    dataInformation = Container("dinf", {&drefAtom});
  } else {
    dataInformation = AtomBytes("dinf", {});
  }
  const Bytes table = SampleTable(track, layout, chunks);
  return Container("minf", {&header, &dataHandler, &dataInformation, &table});
}

// An explicit trackDuration wins. Otherwise the edit durations are summed as given. Failing both,
// the media duration is rescaled into movie time, so 44100 samples at 22050 into scale 600 give
// 1200.
std::uint32_t TrackDurationInMovie(const Track& track, const TrackLayout& layout, std::uint32_t movieTimeScale) {
  if (track.trackDuration) return *track.trackDuration;
  if (track.edits) {
    std::uint64_t total = 0;
    for (const Edit& edit : *track.edits) total += edit.duration;
    return static_cast<std::uint32_t>(total);
  }
  return Rescale(track.mediaDuration.value_or(layout.mediaDuration), track.timeScale, movieTimeScale);
}

Bytes TrackAtom(const Track& track, const TrackLayout& layout, const std::vector<Chunk>& chunks,
                std::uint32_t movieTimeScale) {
  const std::uint32_t mediaDuration = track.mediaDuration.value_or(layout.mediaDuration);
  const std::uint32_t duration = TrackDurationInMovie(track, layout, movieTimeScale);

  ByteWriter tkhd = BigEndian();
  // Only the low 24 bits of flags are kept, so the version byte stays 0.
  tkhd.U32(track.flags & 0xFFFFFF);
  tkhd.U32(0);
  tkhd.U32(0);
  tkhd.U32(track.id);
  tkhd.U32(0);
  tkhd.U32(duration);
  tkhd.Zeros(8);
  tkhd.I16(track.layer);
  tkhd.I16(track.alternateGroup);
  tkhd.U16(track.volume);
  tkhd.U16(0);
  PutMatrix(tkhd, track.matrix);
  tkhd.I32(track.width);
  tkhd.I32(track.height);

  ByteWriter mdhd = BigEndian();
  mdhd.U32(0);
  mdhd.U32(0);
  mdhd.U32(0);
  mdhd.U32(track.timeScale);
  mdhd.U32(mediaDuration);
  mdhd.U16(track.language);
  mdhd.U16(track.quality);

  Bytes payload;
  auto add = [&payload](const Bytes& atom) { payload.insert(payload.end(), atom.begin(), atom.end()); };
  add(AtomBytes("tkhd", tkhd.View()));
  // Each edit entry is written as its duration, its media time and its rate.
  if (track.edits) {
    ByteWriter elst = BigEndian();
    elst.U32(0);
    elst.U32(static_cast<std::uint32_t>(track.edits->size()));
    for (const Edit& edit : *track.edits) {
      elst.U32(edit.duration);
      elst.I32(edit.mediaTime);
      elst.I32(edit.rate);
    }
    const Bytes list = AtomBytes("elst", elst.View());
    add(Container("edts", {&list}));
  }
  if (track.load) add(AtomBytes("load", *track.load));
  const Bytes mediaHeader = AtomBytes("mdhd", mdhd.View());
  const Bytes handler = Handler("mhlr", track.kind, "");
  const Bytes information = MediaInformation(track, layout, chunks);
  add(Container("mdia", {&mediaHeader, &handler, &information}));
  for (const RawAtom& extra : track.extraTrackAtoms) add(AtomBytes(extra.type, extra.payload));
  return AtomBytes("trak", payload);
}

// The movie duration defaults to the longest track duration in movie time. The next track ID is
// one past the largest ID, and at least 1.
Bytes MovieAtom(const Movie& movie, const std::vector<TrackLayout>& layouts, const std::vector<Chunk>& chunks) {
  std::uint32_t duration = 0;
  std::uint32_t nextTrackId = 1;
  for (std::size_t t = 0; t < movie.tracks.size(); ++t) {
    duration = std::max(duration, TrackDurationInMovie(movie.tracks[t], layouts[t], movie.timeScale));
    nextTrackId = std::max(nextTrackId, movie.tracks[t].id + 1);
  }
  ByteWriter mvhd = BigEndian();
  mvhd.U32(0);
  mvhd.U32(movie.creationTime);
  mvhd.U32(movie.modificationTime);
  mvhd.U32(movie.timeScale);
  mvhd.U32(movie.duration.value_or(duration));
  mvhd.I32(movie.preferredRate);
  mvhd.U16(movie.preferredVolume);
  mvhd.Zeros(10);
  PutMatrix(mvhd, movie.matrix);
  mvhd.U32(0);  // preview time
  mvhd.U32(0);  // preview duration
  mvhd.U32(movie.posterTime);
  mvhd.U32(movie.selectionTime);
  mvhd.U32(movie.selectionDuration);
  mvhd.U32(movie.currentTime);
  mvhd.U32(nextTrackId);

  Bytes payload;
  auto add = [&payload](const Bytes& atom) { payload.insert(payload.end(), atom.begin(), atom.end()); };
  add(AtomBytes("mvhd", mvhd.View()));
  if (movie.colourTable) add(AtomBytes("ctab", ColourTableBytes(*movie.colourTable)));
  for (std::size_t t = 0; t < movie.tracks.size(); ++t)
    add(TrackAtom(movie.tracks[t], layouts[t], chunks, movie.timeScale));
  if (movie.userData) {
    Bytes items;
    // User data items are written in the order given, each as its own atom.
    for (const UserDataItem& item : *movie.userData) {
      const Bytes atom = AtomBytes(item.type, item.data);
      items.insert(items.end(), atom.begin(), atom.end());
    }
    items.insert(items.end(), 4, 0);  // the list's closing zero word
    add(AtomBytes("udta", items));
  }
  for (const RawAtom& extra : movie.extraMovieAtoms) add(AtomBytes(extra.type, extra.payload));
  return AtomBytes("moov", payload);
}

}  // namespace

// The size counts the 8-byte header, so an empty payload gives an atom of size 8.
Bytes AtomBytes(const std::string& type, const Bytes& payload) {
  ByteWriter out = BigEndian();
  out.U32(static_cast<std::uint32_t>(8 + payload.size()));
  out.Code(type);
  out.Append(payload);
  return out.Take();
}

Bytes ColourTableBytes(const std::vector<ColourEntry>& colours) {
  ByteWriter out = BigEndian();
  out.U32(0);  // seed
  out.U16(0);  // flags
  // The count field holds the number of entries minus one, so an empty list writes -1.
  out.I16(static_cast<std::int16_t>(static_cast<int>(colours.size()) - 1));
  for (const ColourEntry& colour : colours) {
    out.U16(colour.value);
    out.U16(colour.red);
    out.U16(colour.green);
    out.U16(colour.blue);
  }
  return out.Take();
}

Bytes PlainDescription(const std::string& format, const Bytes& body) {
  ByteWriter out = BigEndian();
  // The entry size includes the 16 header bytes: size, format, six reserved bytes, and data
  // reference index 1.
  out.U32(static_cast<std::uint32_t>(16 + body.size()));
  out.Code(format);
  out.Zeros(6);
  out.U16(1);  // data reference index
  out.Append(body);
  return out.Take();
}

Bytes ImageDescription(const std::string& codec, std::uint16_t width, std::uint16_t height, std::uint16_t depth,
                       const std::string& name, const std::optional<std::vector<ColourEntry>>& colours) {
  ByteWriter body = BigEndian();
  body.U16(0);  // version
  body.U16(0);  // revision
  body.Code("vlmr");
  body.U32(0);  // temporal quality
  body.U32(0x200);  // spatial quality
  body.U16(width);
  body.U16(height);
  body.U32(0x480000);
  body.U32(0x480000);
  body.U32(0);  // data size
  body.U16(1);  // frames per sample
  // The name fills a 32-byte field: a length byte capped at 31, then 31 characters padded with
  // zeros.
  body.U8(static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 31)));
  for (std::size_t i = 0; i < 31; ++i) body.U8(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  body.U16(depth);
  // A colour table ID of -1 says that a table follows the description, and 0 says there is none.
  body.I16(colours ? -1 : 0);
  if (colours) body.Append(ColourTableBytes(*colours));
  return PlainDescription(codec, body.View());
}

Bytes SoundDescription(const std::string& format, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
  ByteWriter body = BigEndian();
  body.U16(0);  // version
  body.U16(0);  // revision
  body.U32(0);  // vendor
  body.U16(channels);
  body.U16(bits);
  body.U16(0);  // compression id
  body.U16(0);  // packet size
  // The rate fills the integer half of a 16.16 fixed-point field, so 22050 becomes 0x56220000.
  body.U32(rate << 16);
  return PlainDescription(format, body.View());
}

Bytes WriteMovieAtomFile(const Movie& movie, std::uint32_t offsetBase) {
  std::vector<Chunk> chunks;
  std::vector<TrackLayout> layouts;
  for (std::size_t t = 0; t < movie.tracks.size(); ++t) {
    const Track& track = movie.tracks[t];
    // Sound tracks go through LayOutSound and all others through LayOutSamples. Both append to the
    // one chunk list, so chunk indices are shared across tracks.
    layouts.push_back(track.sound ? LayOutSound(track, t, chunks) : LayOutSamples(track, t, chunks));
  }
  // Chunks go into the data atom in the order they play, tracks taking
  // turns at equal times.
  std::vector<std::size_t> order(chunks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // stable_sort keeps chunks with equal start times in track order, and each track's chunks in
  // their own order.
  std::stable_sort(order.begin(), order.end(), [&chunks](std::size_t a, std::size_t b) {
    return chunks[a].startSeconds < chunks[b].startSeconds;
  });

  Bytes data;
  std::vector<std::size_t> dataPosition(chunks.size());
  // dataPosition is indexed by chunk number, not by play order, so each chunk can find its place
  // within the mdat payload.
  for (std::size_t index : order) {
    const Chunk& chunk = chunks[index];
    const Bytes bytes = ChunkBytes(movie.tracks[chunk.track], chunk);
    dataPosition[index] = data.size();
    data.insert(data.end(), bytes.begin(), bytes.end());
  }

  // The movie atom's size does not depend on the offsets it holds.
  const std::size_t movieAtomSize = MovieAtom(movie, layouts, chunks).size();
  // The data begins after the leading bytes and the 8-byte mdat header, plus the whole moov when
  // that comes first. For example, 100 leading bytes and a 500-byte moov placed first give 608.
  const std::size_t dataStart = movie.leading.size() + 8 + (movie.movieAtomFirst ? movieAtomSize : 0);
  for (std::size_t i = 0; i < chunks.size(); ++i)
    chunks[i].offset = static_cast<std::uint32_t>(offsetBase + dataStart + dataPosition[i]);
  // The second build has the same size as the first, because only the offset values changed.
  const Bytes movieAtom = MovieAtom(movie, layouts, chunks);
  const Bytes dataAtom = AtomBytes("mdat", data);

  Bytes file = movie.leading;
  const Bytes& first = movie.movieAtomFirst ? movieAtom : dataAtom;
  const Bytes& second = movie.movieAtomFirst ? dataAtom : movieAtom;
  file.insert(file.end(), first.begin(), first.end());
  file.insert(file.end(), second.begin(), second.end());
  // The extra top-level atoms always follow mdat, so they never shift the chunk offsets.
  for (const RawAtom& extra : movie.extraTopAtoms) {
    const Bytes atom = AtomBytes(extra.type, extra.payload);
    file.insert(file.end(), atom.begin(), atom.end());
  }
  return file;
}

}  // namespace moview
