#include "mpeg_elementary_mux.h"

#include <algorithm>
#include <array>
#include <vector>

#include "mpeg_audio_frames.h"
#include "mpeg_syntax.h"

namespace moview {
namespace {

constexpr std::uint64_t kClockHz = 90000;

// A piece of one elementary stream and when it is shown (or heard).
struct AccessUnit {
  std::size_t begin, end;
  std::uint64_t time;  // from the stream's start, 90 kHz
};

bool StartCodeAt(std::span<const std::uint8_t> bytes, std::size_t i) {
  return i + 3 < bytes.size() && bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1;
}

// Pictures a second in thousandths, by picture rate code (0 when invalid).
std::uint32_t PictureRateMilli(std::uint8_t code) {
  static constexpr std::array<std::uint32_t, 9> kRates = {0, 23976, 24000, 25000, 29970, 30000, 50000, 59940, 60000};
  return code < kRates.size() ? kRates[code] : 0;
}

// The video's pictures: each starts where the headers before its picture
// start code begin (sequence, group) and ends where the next one starts.
std::optional<std::vector<AccessUnit>> Pictures(std::span<const std::uint8_t> video, std::uint64_t* end) {
  if (!StartCodeAt(video, 0) || video[3] != 0xB3 || video.size() < 12) return std::nullopt;
  const std::uint32_t rate = PictureRateMilli(video[7] & 0xF);
  if (rate == 0) return std::nullopt;
  std::vector<std::size_t> starts;  // where each picture's unit starts
  std::size_t headersAt = 0;
  bool inHeaders = true;
  for (std::size_t i = 0; i + 3 < video.size(); ++i) {
    if (!StartCodeAt(video, i)) continue;
    const std::uint8_t code = video[i + 3];
    if ((code == 0xB3 || code == 0xB8) && !inHeaders) {
      headersAt = i;
      inHeaders = true;
    } else if (code == 0x00) {
      starts.push_back(inHeaders ? headersAt : i);
      inHeaders = false;
    }
  }
  if (starts.empty()) return std::nullopt;
  starts[0] = 0;
  std::vector<AccessUnit> units;
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const std::size_t stop = n + 1 < starts.size() ? starts[n + 1] : video.size();
    units.push_back({starts[n], stop, n * kClockHz * 1000 / rate});
  }
  *end = starts.size() * kClockHz * 1000 / rate;
  return units;
}

// The audio's frames by their headers.
std::optional<std::vector<AccessUnit>> Frames(std::span<const std::uint8_t> audio, std::uint64_t* end) {
  const std::optional<MpegAudioFrames> found = FindMpegAudioFrames(audio);
  if (!found) return std::nullopt;
  std::vector<AccessUnit> units;
  for (const MpegAudioFrame& frame : found->frames)
    units.push_back({frame.begin, frame.end, frame.firstSample * kClockHz / found->sampleRate});
  *end = found->samples * kClockHz / found->sampleRate;
  return units;
}

struct Packetiser {
  std::span<const std::uint8_t> bytes;
  std::vector<AccessUnit> units;
  std::uint8_t streamId;
  std::size_t next = 0;  // the next unit not yet written

  bool Done() const { return next >= units.size(); }
  std::uint64_t NextTime() const { return units[next].time; }

  // The next packet: whole units up to the payload size (a unit larger than
  // that goes over several packets, the first stamped).
  void Put(ByteWriter& out, std::uint64_t firstClock, std::uint32_t packetBytes) {
    const std::size_t begin = units[next].begin;
    const std::uint64_t time = firstClock + units[next].time;
    std::size_t end = units[next].end;
    ++next;
    while (next < units.size() && units[next].end - begin <= packetBytes) end = units[next++].end;
    for (std::size_t at = begin; at < end;) {
      const std::size_t count = std::min<std::size_t>(end - at, packetBytes);
      ByteWriter body = BigEndian();
      body.U16(streamId == kMpegVideoStream ? 0x6000 | 46 : 0x4000 | 32);  // buffer size
      if (at == begin) PutClock(body, 0x2, time);
      else body.U8(0x0F);
      for (std::size_t i = at; i < at + count; ++i) body.U8(bytes[i]);
      PutStartCode(out, streamId);
      out.U16(static_cast<std::uint16_t>(body.Size()));
      out.Append(body.View());
      at += count;
    }
  }
};

}  // namespace

std::optional<Bytes> MuxMpegSystemStream(const ElementaryStreams& streams) {
  const std::uint32_t packetBytes = std::clamp<std::uint32_t>(streams.packetBytes, 64, 60000);
  std::vector<Packetiser> packetisers;
  std::uint64_t end = 0;
  if (!streams.video.empty()) {
    std::uint64_t videoEnd = 0;
    auto pictures = Pictures(streams.video, &videoEnd);
    if (!pictures) return std::nullopt;
    packetisers.push_back({streams.video, std::move(*pictures), kMpegVideoStream});
    end = std::max(end, videoEnd);
  }
  if (!streams.audio.empty()) {
    std::uint64_t audioEnd = 0;
    auto frames = Frames(streams.audio, &audioEnd);
    if (!frames) return std::nullopt;
    packetisers.push_back({streams.audio, std::move(*frames), kMpegAudioStream});
    end = std::max(end, audioEnd);
  }
  if (packetisers.empty()) return std::nullopt;
  // The mux rate: every byte within the stream's time, rounded up to 50 bytes
  // a second, with room for the pack and packet headers.
  const std::uint64_t payload = streams.video.size() + streams.audio.size();
  const std::uint64_t seconds1000 = std::max<std::uint64_t>(end * 1000 / kClockHz, 1);
  const auto muxRate = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((payload * 1100 / seconds1000 + 49) / 50 + 1, 0x3FFFFF));
  const bool audio = !streams.audio.empty();
  const bool video = !streams.video.empty();

  ByteWriter out = BigEndian();
  bool first = true;
  for (;;) {
    Packetiser* due = nullptr;
    for (Packetiser& p : packetisers)
      if (!p.Done() && (due == nullptr || p.NextTime() < due->NextTime())) due = &p;
    if (due == nullptr) break;
    PutPack(out, streams.firstClock + due->NextTime(), muxRate);
    if (first) PutSystemHeader(out, muxRate, audio, video);
    first = false;
    due->Put(out, streams.firstClock, packetBytes);
  }
  PutPack(out, streams.firstClock + end, muxRate);
  PutStartCode(out, 0xB9);
  return out.Take();
}

}  // namespace moview
