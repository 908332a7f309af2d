#include "core/moviefile/mpeg_stream_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

constexpr std::uint64_t kClockModulus = std::uint64_t{1} << 33;
constexpr std::uint32_t kWindow = 4096;
constexpr std::uint32_t kWindowOverlap = 15;
constexpr std::int32_t kAudioRates[4] = {44100, 48000, 32000, 0};

std::uint64_t Clock(const std::uint8_t* b) {
  return (std::uint64_t{b[0]} >> 1 & 7) << 30 | std::uint64_t{b[1]} << 22 | (std::uint64_t{b[2]} >> 1) << 15 |
         std::uint64_t{b[3]} << 7 | b[4] >> 1;
}

// Reads the stream through a window so that parsing a byte at a time does
// not read the file a byte at a time.
class StreamBytes {
 public:
  StreamBytes(MovieData& data, std::uint64_t begin, std::uint64_t end) : data_(data), begin_(begin), end_(end) {}

  std::uint64_t End() const { return end_; }
  // n bytes at the position (absolute in the file), or null when they are
  // not all in the stream or cannot be read.
  const std::uint8_t* At(std::uint64_t position, std::uint32_t n) {
    if (position < begin_ || position > end_ || n > end_ - position) return nullptr;
    if (position < windowAt_ || position + n > windowAt_ + window_.size()) {
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max(n, kWindow), end_ - position));
      window_.resize(count);
      if (data_.Read(static_cast<std::uint32_t>(position), window_.data(), count) != 0) {
        window_.clear();
        return nullptr;
      }
      windowAt_ = position;
    }
    return window_.data() + (position - windowAt_);
  }

 private:
  MovieData& data_;
  std::uint64_t begin_, end_;
  std::uint64_t windowAt_ = 0;
  std::vector<std::uint8_t> window_;
};

// kWalk only follows the packs, taking nothing from them.
enum class Pass { kHeaders, kStamps, kWalk };

class StreamScan {
 public:
  StreamScan(StreamBytes& bytes, MpegStreamFacts& facts) : bytes_(bytes), facts_(facts) {}

  // A run of zeros before a start code is stuffing: skipped up to its last two.
  std::uint64_t SkipStuffing(std::uint64_t at) {
    while (const std::uint8_t* b = bytes_.At(at, 3)) {
      if (b[0] != 0 || b[1] != 0 || b[2] != 0) break;
      ++at;
    }
    return at;
  }

  // The position after the pack at `at`, or nothing when it cannot be parsed.
  std::optional<std::uint64_t> Pack(std::uint64_t at, Pass pass) {
    at = SkipStuffing(at);
    const std::uint8_t* head = bytes_.At(at, 12);
    if (head == nullptr || head[0] != 0 || head[1] != 0 || head[2] != 1 || head[3] != 0xBA) return std::nullopt;
    const std::uint64_t clock = Clock(head + 4);
    if (pass == Pass::kHeaders && !firstPackSeen_) {
      firstPackSeen_ = true;
      facts_.firstClock = clock;
    }
    if (pass == Pass::kStamps) Stamp(clock);
    at += 12;
    at = SkipStuffing(at);
    if (const std::uint8_t* b = bytes_.At(at, 6); b != nullptr && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xBB) {
      const std::uint64_t length = std::uint64_t{platform::LoadBigEndianU16(b + 4)} + 6;
      const std::uint8_t* header = bytes_.At(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 12)));
      if (header == nullptr || length > bytes_.End() - at) return std::nullopt;
      if (pass == Pass::kHeaders && length >= 12) SystemHeader(header);
      at += length;
    }
    for (;;) {
      at = SkipStuffing(at);
      const std::uint8_t* b = bytes_.At(at, 6);
      if (b == nullptr || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] < 0xBC) break;
      const std::uint8_t streamId = b[3];
      const std::uint64_t length = std::uint64_t{platform::LoadBigEndianU16(b + 4)} + 6;
      if (length > bytes_.End() - at) return std::nullopt;
      if (!Packet(at, static_cast<std::uint32_t>(length), streamId, pass)) return std::nullopt;
      at += length;
    }
    return at;
  }

  // An end code at `at` (after stuffing): the position after it.
  std::optional<std::uint64_t> EndCode(std::uint64_t at) {
    at = SkipStuffing(at);
    const std::uint8_t* b = bytes_.At(at, 4);
    if (b == nullptr || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0xB9) return std::nullopt;
    return at + 4;
  }

  bool NeedsHeaders() const { return audioNeeded_ || videoNeeded_; }
  bool Stamped() const { return stamped_; }

 private:
  void Stamp(std::uint64_t value) {
    stamped_ = true;
    facts_.largestStamp = std::max(facts_.largestStamp, value);
  }

  void SystemHeader(const std::uint8_t* h) {
    const std::uint32_t rateBound = (std::uint32_t{h[6]} & 0x7F) << 15 | std::uint32_t{h[7]} << 7 | h[8] >> 1;
    facts_.muxRate = rateBound * 50;
    facts_.audioBound = h[9] >> 2;
    facts_.fixed = (h[9] & 0x2) != 0;
    facts_.constrained = (h[9] & 0x1) != 0;
    facts_.audioLock = (h[10] & 0x80) != 0;
    facts_.videoLock = (h[10] & 0x40) != 0;
    facts_.videoBound = h[10] & 0x1F;
  }

  // The packet's data after its stuffing, buffer size and time stamps; false
  // only for a video sequence header that is missing or invalid.
  bool Packet(std::uint64_t at, std::uint32_t length, std::uint8_t streamId, Pass pass) {
    const bool audio = streamId >= 0xC0 && streamId <= 0xDF;
    const bool video = streamId >= 0xE0 && streamId <= 0xEF;
    if (!audio && !video) return true;
    if (pass == Pass::kWalk) return true;
    if (pass == Pass::kHeaders && !(audio && audioNeeded_) && !(video && videoNeeded_)) return true;
    const std::uint8_t* packet = bytes_.At(at, length);
    if (packet == nullptr) return false;
    std::uint32_t p = 6;
    for (int stuffing = 0; stuffing < 16 && p < length && packet[p] == 0xFF; ++stuffing) ++p;
    if (p + 2 <= length && (packet[p] & 0xC0) == 0x40) p += 2;
    if (p >= length) return true;
    std::uint64_t stamps[2];
    int stampCount = 0;
    if ((packet[p] & 0xF0) == 0x20 && p + 5 <= length) {
      stamps[stampCount++] = Clock(packet + p);
      p += 5;
    } else if ((packet[p] & 0xF0) == 0x30 && p + 10 <= length) {
      stamps[stampCount++] = Clock(packet + p);
      stamps[stampCount++] = Clock(packet + p + 5);
      p += 10;
    } else if (packet[p] == 0x0F) {
      p += 1;
    } else {
      return true;  // an invalid packet: nothing in it is used
    }
    if (pass == Pass::kStamps) {
      for (int s = 0; s < stampCount; ++s) Stamp(stamps[s]);
      return true;
    }
    const std::uint8_t* payload = packet + p;
    const std::uint32_t payloadBytes = length - p;
    if (audio) {
      if (payloadBytes >= 4 && payload[0] == 0xFF && (payload[1] & 0xF0) == 0xF0) {
        facts_.audioRate = static_cast<std::uint32_t>(kAudioRates[payload[2] >> 2 & 3]) << 16;
        facts_.stereo = (payload[3] >> 6) <= 1;
        facts_.audioFound = true;
        audioNeeded_ = false;
      }
      return true;
    }
    if (payloadBytes < 11 || platform::LoadBigEndianU32(payload) != 0x1B3) return false;
    facts_.width = static_cast<std::uint16_t>(payload[4] << 4 | payload[5] >> 4);
    facts_.height = static_cast<std::uint16_t>((payload[5] & 0xF) << 8 | payload[6]);
    facts_.aspectCode = payload[7] >> 4;
    facts_.pictureRateCode = payload[7] & 0xF;
    facts_.videoBitRate = std::uint32_t{payload[8]} << 10 | std::uint32_t{payload[9]} << 2 | payload[10] >> 6;
    // Nothing can be shown, or timed, of a picture without a size or a rate.
    if (facts_.aspectCode == 0 || facts_.pictureRateCode == 0 || facts_.width == 0 || facts_.height == 0)
      return false;
    facts_.videoFound = true;
    videoNeeded_ = false;
    return true;
  }

  StreamBytes& bytes_;
  MpegStreamFacts& facts_;
  bool firstPackSeen_ = false;
  bool audioNeeded_ = true;
  bool videoNeeded_ = true;
  bool stamped_ = false;
};

// Pictures per second by picture rate code, 16.16: 24, 23.976, 24, 25,
// 29.97, 30, 50, 59.94, and 60 for every code from 8.
std::int32_t PictureRate(std::uint8_t code) {
  static constexpr std::array<std::int32_t, 9> kRates = {24 << 16, 0x17F9DB, 24 << 16, 25 << 16, 0x1DF852,
                                                         30 << 16, 50 << 16, 0x3BF0A4, 60 << 16};
  return kRates[std::min<std::size_t>(code, 8)];
}

// The last pack in the stream's last muxRate bytes: the first place there
// that holds a pack start followed, 12 bytes on, by another start code.
std::optional<std::uint64_t> FindLastPack(StreamBytes& bytes, std::uint64_t begin, std::uint64_t end,
                                          std::uint32_t muxRate) {
  const std::uint64_t from = end - begin > muxRate ? end - muxRate : begin;
  for (std::uint64_t window = from; window < end;) {
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kWindow, end - window));
    const std::uint8_t* b = bytes.At(window, count);
    if (b == nullptr) return std::nullopt;
    for (std::uint32_t i = 0; i + 15 <= count; ++i) {
      if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == 0xBA && b[i + 12] == 0 && b[i + 13] == 0 &&
          b[i + 14] == 1) {
        return window + i;
      }
    }
    if (count < kWindow) break;
    window += kWindow - kWindowOverlap;
  }
  return std::nullopt;
}

// Where the stream itself ends when more data follows it (a stream kept
// inside a larger file, such as an archive): after its end code, or where
// its packs stop.
std::uint64_t WalkToStreamEnd(StreamBytes& bytes, std::uint64_t begin, std::uint64_t end) {
  MpegStreamFacts ignored;
  StreamScan walk(bytes, ignored);
  std::uint64_t at = begin;
  while (at < end) {
    if (const auto after = walk.EndCode(at)) return *after;
    const auto next = walk.Pack(at, Pass::kWalk);
    if (!next || *next <= at) return at;
    at = *next;
  }
  return end;
}

// The time stamps of the stream's last pack onwards into the facts; false
// when they do not parse to the end or hold no stamp.
bool ScanTail(StreamBytes& bytes, MpegStreamFacts& found, std::uint64_t begin, std::uint64_t end) {
  found.largestStamp = 0;
  StreamScan scan(bytes, found);
  const auto last = FindLastPack(bytes, begin, end, found.muxRate);
  if (!last) return false;
  for (std::uint64_t at = *last; at < end;) {
    auto after = scan.Pack(at, Pass::kStamps);
    if (!after) after = scan.EndCode(at);
    if (!after) return false;
    // Stuffing to the end of the stream is not a pack.
    at = *after;
    if (const std::uint8_t* rest = bytes.At(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(end - at, 3)));
        rest != nullptr && end - at < 3 &&
        std::all_of(rest, rest + (end - at), [](std::uint8_t b) { return b == 0; })) {
      break;
    }
  }
  return scan.Stamped();
}

}  // namespace

std::int16_t ScanMpegSystemStream(MovieData& data, std::int64_t offset, std::int64_t size,
                                  std::int32_t searchForHeaders, MpegStreamFacts* facts) {
  if (offset < 0 || size < 1 || size > std::numeric_limits<std::int64_t>::max() - offset) return kBadStreamBounds;
  const std::uint64_t begin = static_cast<std::uint64_t>(offset);
  const std::uint64_t end = std::min<std::uint64_t>(begin + static_cast<std::uint64_t>(size), 0x100000000ULL);
  StreamBytes bytes(data, begin, end);
  MpegStreamFacts found;
  StreamScan scan(bytes, found);

  auto next = scan.Pack(begin, Pass::kHeaders);
  if (!next) return kBadStream;
  const std::uint64_t product =
      std::uint64_t{found.muxRate} * static_cast<std::uint64_t>(std::max(searchForHeaders, 0));
  const std::uint64_t limit =
      searchForHeaders < 2 || found.muxRate == 0 || product > 0x7FFFFFFF ? 2 * std::uint64_t{found.muxRate} : product;
  while (end - *next > 12 && *next - begin < limit && scan.NeedsHeaders()) {
    next = scan.Pack(*next, Pass::kHeaders);
    if (!next) return kBadStream;
  }

  if (!ScanTail(bytes, found, begin, end)) {
    // Data that is not the stream's may follow it: the stream ends where
    // its packs do.
    const std::uint64_t streamEnd = WalkToStreamEnd(bytes, begin, end);
    if (streamEnd >= end || !ScanTail(bytes, found, begin, streamEnd)) return kBadStream;
    found.streamBytes = streamEnd - begin;
  }

  std::uint64_t span = (found.largestStamp + kClockModulus - found.firstClock) % kClockModulus;
  // A span of half the clock's range or more is a stamp before the first
  // clock reference, not a clock that wrapped; with no span at all there is
  // no time to divide pictures over.
  if (span == 0 || span >= kClockModulus / 2) return kBadStream;
  found.duration = static_cast<std::int32_t>(
      std::min<std::uint64_t>(span * kMpegTimeScale / 90000, std::numeric_limits<std::int32_t>::max()));
  const std::int64_t rate = PictureRate(found.pictureRateCode);
  const std::int64_t scaled = (std::int64_t{found.duration} * rate + 0x8000) >> 16;
  found.pictures = static_cast<std::uint32_t>((scaled + 300) / 600);
  *facts = found;
  return 0;
}

}  // namespace movielib::core::moviefile
