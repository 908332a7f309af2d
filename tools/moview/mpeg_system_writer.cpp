/*
 * Writes an MPEG-1 system stream of evenly spaced packs, each holding a filler-padded video
 * packet, audio packet or both. The stamps walk from the first clock to the first clock plus the
 * duration. Only the first pack carries the system header, and only the first video packet a
 * sequence header; every audio packet starts with the same frame header. The mux rate and codes
 * are written as given.
 */
#include "mpeg_system_writer.h"

#include <algorithm>

#include "mpeg_syntax.h"

namespace moview {
namespace {

Bytes SequenceHeader(const MpegStream& stream) {
  ByteWriter out = BigEndian();
  PutStartCode(out, 0xB3);
  // Width and height take 12 bits each across three bytes; for example, 352 x 240 gives 0x16,
  // 0x00, 0xF0.
  out.U8(static_cast<std::uint8_t>(stream.width >> 4));
  out.U8(static_cast<std::uint8_t>((stream.width & 0xF) << 4 | (stream.height >> 8 & 0xF)));
  out.U8(static_cast<std::uint8_t>(stream.height));
  out.U8(static_cast<std::uint8_t>((stream.aspectCode & 0xF) << 4 | (stream.pictureRateCode & 0xF)));
  // The bit rate in 400 bit/s units, 2875, fills 18 bits: eight, eight, then two in the top of the
  // seventh byte before its marker.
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
  body.U16(streamId == kMpegVideoStream ? 0x6000 | 46 : 0x4000 | 32);
  if (decoding != nullptr) {
    PutClock(body, 0x3, presentation);
    PutClock(body, 0x1, *decoding);
  } else {
    PutClock(body, 0x2, presentation);
  }
  body.Append(head);
  // Filler pads the payload up to payloadBytes; a head already that long gets none.
  for (std::size_t i = head.size(); i < payloadBytes; ++i) body.U8(0x55);
  PutStartCode(out, streamId);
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
    // The last stamp is set on the end directly because the step is rounded down. For example, 8
    // packs over 1000 ms step by 90000 / 7 = 12857, which would leave the last clock at 89999.
    const std::uint64_t stamp = i + 1 == packs ? stream.firstClock + span : clock;
    PutPack(out, clock, stream.muxRate);
    if (i == 0) PutSystemHeader(out, stream.muxRate, stream.audio, stream.video);
    if (stream.video) {
      // Decoding runs 3600 ticks (40 ms at 90 kHz) before presentation. When the stamp is 3600 or
      // less, decoding is kept at the presentation stamp so it cannot go below zero.
      const std::uint64_t decoding = stamp > 3600 ? stamp - 3600 : stamp;
      PutPacket(out, kMpegVideoStream, i == 0 ? SequenceHeader(stream) : Bytes{}, payload, stamp,
                stream.decodingStamps ? &decoding : nullptr);
    }
    if (stream.audio) PutPacket(out, kMpegAudioStream, AudioFrameHeader(stream), payload, stamp, nullptr);
  }
  if (stream.endCode) PutStartCode(out, 0xB9);
  return out.Take();
}

}  // namespace moview
