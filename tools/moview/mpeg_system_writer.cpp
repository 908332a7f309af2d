#include "mpeg_system_writer.h"

#include <algorithm>

namespace moview {
namespace {

constexpr std::uint8_t kVideoStream = 0xE0;
constexpr std::uint8_t kAudioStream = 0xC0;
constexpr std::uint64_t kClockMask = (std::uint64_t{1} << 33) - 1;

void StartCode(ByteWriter& out, std::uint8_t code) {
  out.U8(0);
  out.U8(0);
  out.U8(1);
  out.U8(code);
}

// A 33-bit clock value in the five-byte form shared by clock references and
// time stamps, under a four-bit prefix.
void PutClock(ByteWriter& out, std::uint8_t prefix, std::uint64_t clock) {
  clock &= kClockMask;
  out.U8(static_cast<std::uint8_t>(prefix << 4 | (clock >> 29 & 0x0E) | 1));
  out.U8(static_cast<std::uint8_t>(clock >> 22));
  out.U8(static_cast<std::uint8_t>((clock >> 14 & 0xFE) | 1));
  out.U8(static_cast<std::uint8_t>(clock >> 7));
  out.U8(static_cast<std::uint8_t>((clock << 1 & 0xFE) | 1));
}

void PutPack(ByteWriter& out, std::uint64_t clock, std::uint32_t muxRate) {
  StartCode(out, 0xBA);
  PutClock(out, 0x2, clock);
  out.U8(static_cast<std::uint8_t>(0x80 | (muxRate >> 15 & 0x7F)));
  out.U8(static_cast<std::uint8_t>(muxRate >> 7));
  out.U8(static_cast<std::uint8_t>((muxRate << 1 & 0xFE) | 1));
}

void PutSystemHeader(ByteWriter& out, const MpegStream& stream) {
  const std::uint8_t streams = (stream.video ? 1 : 0) + (stream.audio ? 1 : 0);
  StartCode(out, 0xBB);
  out.U16(static_cast<std::uint16_t>(6 + 3 * streams));
  const std::uint32_t rateBound = stream.muxRate & 0x3FFFFF;
  out.U8(static_cast<std::uint8_t>(0x80 | (rateBound >> 15 & 0x7F)));
  out.U8(static_cast<std::uint8_t>(rateBound >> 7));
  out.U8(static_cast<std::uint8_t>((rateBound << 1 & 0xFE) | 1));
  out.U8(static_cast<std::uint8_t>((stream.audio ? 1 : 0) << 2 | 0x0));  // audio bound, not fixed, not constrained
  out.U8(static_cast<std::uint8_t>(0xC0 | 0x20 | (stream.video ? 1 : 0)));  // audio and video locked, video bound
  out.U8(0xFF);
  if (stream.audio) {
    out.U8(kAudioStream);
    out.U16(0xC000 | 32);  // buffer bound 32 x 128 bytes
  }
  if (stream.video) {
    out.U8(kVideoStream);
    out.U16(0xE000 | 46);  // buffer bound 46 x 1024 bytes
  }
}

Bytes SequenceHeader(const MpegStream& stream) {
  ByteWriter out = BigEndian();
  StartCode(out, 0xB3);
  out.U8(static_cast<std::uint8_t>(stream.width >> 4));
  out.U8(static_cast<std::uint8_t>((stream.width & 0xF) << 4 | (stream.height >> 8 & 0xF)));
  out.U8(static_cast<std::uint8_t>(stream.height));
  out.U8(static_cast<std::uint8_t>((stream.aspectCode & 0xF) << 4 | (stream.pictureRateCode & 0xF)));
  const std::uint32_t bitRate = 1150000 / 400;
  out.U8(static_cast<std::uint8_t>(bitRate >> 10));
  out.U8(static_cast<std::uint8_t>(bitRate >> 2));
  out.U8(static_cast<std::uint8_t>((bitRate & 3) << 6 | 0x20 | 0x0));  // marker, buffer size high bits
  out.U8(0x40);  // buffer size, not constrained, no matrices
  return out.Take();
}

Bytes AudioFrameHeader(const MpegStream& stream) {
  ByteWriter out = BigEndian();
  out.U8(0xFF);
  out.U8(0xFD);  // MPEG-1 Layer II, no checksum
  out.U8(static_cast<std::uint8_t>(0xC0 | (stream.audioRateIndex & 3) << 2));
  out.U8(static_cast<std::uint8_t>((stream.audioMode & 3) << 6));
  return out.Take();
}

// A packet: header, buffer size field, time stamps, then the payload padded
// with filler to the stream's payload size.
void PutPacket(ByteWriter& out, std::uint8_t streamId, const Bytes& head, std::uint16_t payloadBytes,
               std::uint64_t presentation, const std::uint64_t* decoding) {
  ByteWriter body = BigEndian();
  body.U16(streamId == kVideoStream ? 0x6000 | 46 : 0x4000 | 32);
  if (decoding != nullptr) {
    PutClock(body, 0x3, presentation);
    PutClock(body, 0x1, *decoding);
  } else {
    PutClock(body, 0x2, presentation);
  }
  body.Append(head);
  for (std::size_t i = head.size(); i < payloadBytes; ++i) body.U8(0x55);
  StartCode(out, streamId);
  out.U16(static_cast<std::uint16_t>(body.Size()));
  out.Append(body.View());
}

}  // namespace

Bytes WriteMpegSystemStream(const MpegStream& stream) {
  ByteWriter out = BigEndian();
  const std::uint32_t packs = std::max<std::uint32_t>(stream.packs, 1);
  const std::uint64_t span = std::uint64_t{stream.durationMs} * 90;
  // The last packet's stamp lands on the end of the stream's time.
  const std::uint64_t step = packs > 1 ? span / (packs - 1) : 0;
  const std::uint16_t payload = std::max<std::uint16_t>(stream.payloadBytes, 16);
  for (std::uint32_t i = 0; i < packs; ++i) {
    const std::uint64_t clock = stream.firstClock + step * i;
    const std::uint64_t stamp = i + 1 == packs ? stream.firstClock + span : clock;
    PutPack(out, clock, stream.muxRate);
    if (i == 0) PutSystemHeader(out, stream);
    if (stream.video) {
      const std::uint64_t decoding = stamp > 3600 ? stamp - 3600 : stamp;
      PutPacket(out, kVideoStream, i == 0 ? SequenceHeader(stream) : Bytes{}, payload, stamp,
                stream.decodingStamps ? &decoding : nullptr);
    }
    if (stream.audio) PutPacket(out, kAudioStream, AudioFrameHeader(stream), payload, stamp, nullptr);
  }
  if (stream.endCode) StartCode(out, 0xB9);
  return out.Take();
}

}  // namespace moview
