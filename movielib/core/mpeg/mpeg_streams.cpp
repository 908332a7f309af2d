/*
 * Turns a byte range of a data handler's file into an MPEG stream record with an open decoder.
 * ScanMPEGStream first checks the range and scans the system stream into facts. It copies those
 * facts into a scan state held in a GetMemory block and into the caller's record. OpenMPEGDecoder
 * then offers the record to each decoder component, with MPEGStreamRead as the read procedure. The
 * record points at the scan state only while decoders open; FreeMPEGStreamRecord closes the
 * decoder that was kept.
 */
#include "mpeg/mpeg_streams.h"

#include <cstring>

#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/mpeg_stream_scan.h"
#include "memory_exports.h"
#include "moviefile/data_handler_movie_data.h"
#include "mpeg/mpeg_decoder_client.h"
#include "win/kernel.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;

// Fallback for SearchForHeaders when the INI file lacks the key.
constexpr std::int32_t kDefaultSearchForHeaders = 2;

// The scan state is a block from GetMemory, as decoders may keep a look at
// it while they open the stream; it is freed when the scan ends.
struct ScanStateBlock {
  // Allocated as the block is built, so a null state means GetMemory failed; ScanMPEGStream checks
  // this before any use.
  CinMpegScanState* state = static_cast<CinMpegScanState*>(GetMemory(sizeof(CinMpegScanState)));
  ~ScanStateBlock() {
    if (state != nullptr) FreeMemory(state);
  }
  ScanStateBlock() = default;
  // Copying is deleted so that two blocks never free the same state.
  ScanStateBlock(const ScanStateBlock&) = delete;
  ScanStateBlock& operator=(const ScanStateBlock&) = delete;
};

// The 64-bit stamp and clock are split into 32-bit halves: a firstClock of 0x100000002 gives high
// 1 and low 2. Each needed flag is the inverse of its found flag, and firstPackSeen is set to 1 on
// every fill.
void FillScanState(const mf::MpegStreamFacts& facts, CinMpegScanState& scan) {
  scan.largestStampLow = static_cast<std::uint32_t>(facts.largestStamp);
  scan.largestStampHigh = static_cast<std::uint32_t>(facts.largestStamp >> 32);
  scan.videoBitRate = facts.videoBitRate;
  scan.muxRate = facts.muxRate;
  scan.firstClockHigh = static_cast<std::uint32_t>(facts.firstClock >> 32);
  scan.firstClockLow = static_cast<std::uint32_t>(facts.firstClock);
  scan.audioRate = facts.audioRate;
  scan.audioLock = facts.audioLock;
  scan.fixed = facts.fixed;
  scan.constrained = facts.constrained;
  scan.audioNeeded = !facts.audioFound;
  scan.videoNeeded = !facts.videoFound;
  scan.videoLock = facts.videoLock;
  scan.firstPackSeen = 1;
  scan.width = facts.width;
  scan.height = facts.height;
  scan.audioBound = facts.audioBound;
  scan.videoBound = facts.videoBound;
  scan.aspectCode = facts.aspectCode;
  scan.pictureRateCode = facts.pictureRateCode;
  scan.stereo = facts.stereo;
  scan.videoFound = facts.videoFound;
  scan.audioFound = facts.audioFound;
}

// The bounds casts lose nothing only because ScanMPEGStream refuses offsets and sizes above
// INT32_MAX. The time scale is the fixed MPEG one, not a scanned value.
void FillStreamRecord(const mf::MpegStreamFacts& facts, std::uint32_t dataHandlerRecord, std::int64_t offset,
                      std::int64_t size, CinMpegStreamRecord& stream) {
  stream.tag = CIN_MPEG_STREAM_TAG;
  stream.dataHandler = dataHandlerRecord;
  stream.firstByte = static_cast<std::uint32_t>(offset);
  stream.size = static_cast<std::uint32_t>(size);
  stream.firstClockLow = static_cast<std::uint32_t>(facts.firstClock);
  stream.firstClockHigh = static_cast<std::uint32_t>(facts.firstClock >> 32);
  stream.largestStampLow = static_cast<std::uint32_t>(facts.largestStamp);
  stream.largestStampHigh = static_cast<std::uint32_t>(facts.largestStamp >> 32);
  stream.videoBitRate = facts.videoBitRate;
  stream.muxRate = facts.muxRate;
  stream.duration = facts.duration;
  stream.timeScale = mf::kMpegTimeScale;
  stream.pictures = facts.pictures;
  stream.audioRate = facts.audioRate;
  stream.width = facts.width;
  stream.height = facts.height;
  stream.videoFound = facts.videoFound;
  stream.audioFound = facts.audioFound;
  stream.audioLock = facts.audioLock;
  stream.videoLock = facts.videoLock;
  stream.fixed = facts.fixed;
  stream.constrained = facts.constrained;
  stream.stereo = facts.stereo;
  stream.audioBound = facts.audioBound;
  stream.videoBound = facts.videoBound;
  stream.aspectCode = facts.aspectCode;
  stream.pictureRateCode = facts.pictureRateCode;
}

}  // namespace

std::int32_t SearchForHeaders() {
  return static_cast<std::int32_t>(
      GetPrivateProfileIntA("MPEG 32", "SearchForHeaders", kDefaultSearchForHeaders, "CVW.INI"));
}

std::int16_t ScanMPEGStream(std::uint32_t dataHandlerRecord, std::int64_t offset, std::int64_t size,
                            CinMpegStreamRecord* stream) {
  // The record's fields are 32 bits wide: a stream must lie in the first 4 GB.
  if (offset < 0 || size < 1 || offset > INT32_MAX || size > INT32_MAX)
    return mf::kBadStreamBounds;
  if (stream == nullptr) return mf::kNoMemory;
  ScanStateBlock scan;
  if (scan.state == nullptr) return mf::kNoMemory;
  DataHandlerMovieData data(dataHandlerRecord);
  mf::MpegStreamFacts facts;
  // A nonzero scan error is returned unchanged, and the caller's record is left untouched.
  if (const std::int16_t error = mf::ScanMpegSystemStream(data, offset, size, SearchForHeaders(), &facts); error != 0)
    return error;
  FillScanState(facts, *scan.state);
  // The record's size is the byte count the scan found, or the caller's whole range when the scan
  // found none.
  FillStreamRecord(facts, dataHandlerRecord, offset,
                   facts.streamBytes != 0 ? static_cast<std::int64_t>(facts.streamBytes) : size, *stream);
  // Decoders can reach the scan state through the record while they open. The pointer is cleared
  // before the block frees the state on return, so the record never keeps a freed pointer.
  stream->scanState = scan.state;
  OpenMPEGDecoder(*stream, *scan.state);
  stream->scanState = nullptr;
  return stream->decoder != 0 ? 0 : mf::kBadStream;
}

void OpenMPEGDecoder(CinMpegStreamRecord& stream, const CinMpegScanState& scan) {
  ComponentInstance kept = 0;
  std::int32_t keptVersion = 0;
  for (ComponentId component = mpeg_decoder::FindNext(0); component != 0;
       component = mpeg_decoder::FindNext(component)) {
    const ComponentInstance instance = mpeg_decoder::Open(component);
    if (instance == 0) continue;
    if (mpeg_decoder::OpenStream(instance, scan, stream, &MPEGStreamRead) != 0) {
      mpeg_decoder::Close(instance);
      continue;
    }
    const std::int32_t version = mpeg_decoder::Version(instance);
    // A newcomer replaces the kept decoder unless its version is lower, so of equal versions the
    // later-found one stays. With 0x10000 and then 0x20000 both taking the stream, the first is
    // closed when the second arrives.
    if (kept != 0 && version < keptVersion) {
      mpeg_decoder::Close(instance);
      continue;
    }
    // The old keeper is closed before the newcomer takes its place, so at most one instance is
    // left open after the loop.
    mpeg_decoder::Close(kept);
    kept = instance;
    keptVersion = version;
  }
  stream.decoder = kept;
}

void FreeMPEGStreamRecord(CinMpegStreamRecord* stream) {
  if (stream == nullptr) return;
  mpeg_decoder::Close(stream->decoder);
  stream->decoder = 0;
  if (stream->scanState != nullptr) FreeMemory(stream->scanState);
  stream->scanState = nullptr;
}

}  // namespace cincore
