/*
 * Reads an MPEG-1 system stream through a window of at least 64 KiB, refilled only when a read
 * falls outside it. Each Next call finds the next start code and steps over pack headers, system
 * headers, other codes and packets of the other kind. For a wanted packet it strips the header and
 * returns the rest, with its presentation stamp when the packet carries one.
 */
#include "system_demux.h"

#include <algorithm>
#include <utility>

#include "platform/byte_fields.h"

namespace mpeg_component {
namespace {

constexpr std::uint32_t kWindowBytes = 64 * 1024;

}  // namespace

std::uint64_t ReadClock(const std::uint8_t* b) {
  // The 33 bits sit in five bytes around marker bits: bits 3 to 1 of byte 0, all of byte 1, bits 7
  // to 1 of byte 2, all of byte 3 and bits 7 to 1 of byte 4.
  return (std::uint64_t{b[0]} >> 1 & 7) << 30 | std::uint64_t{b[1]} << 22 | (std::uint64_t{b[2]} >> 1) << 15 |
         std::uint64_t{b[3]} << 7 | b[4] >> 1;
}

SystemDemux::SystemDemux(StreamReader reader, std::uint32_t size, PacketKind kind)
    : reader_(std::move(reader)), size_(size), kind_(kind) {}

bool SystemDemux::Fill(std::uint32_t at, std::uint32_t count) {
  // Written as count > size_ - at so that at + count cannot overflow.
  if (at > size_ || count > size_ - at) return false;
  if (at >= windowAt_ && at + count <= windowAt_ + window_.size()) return true;
  // Reads at least kWindowBytes but never past the stream's end; a failed read empties the window.
  const std::uint32_t bytes = std::min(std::max(count, kWindowBytes), size_ - at);
  window_.resize(bytes);
  if (!reader_(at, window_.data(), bytes)) {
    window_.clear();
    return false;
  }
  windowAt_ = at;
  return true;
}

std::uint32_t SystemDemux::FindStartCode(std::uint32_t at) {
  while (at + 4 <= size_) {
    if (!Fill(at, 4)) return size_;
    const std::uint8_t* b = window_.data() + (at - windowAt_);
    const std::uint32_t available = static_cast<std::uint32_t>(window_.size()) - (at - windowAt_);
    for (std::uint32_t i = 0; i + 4 <= available; ++i) {
      if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return at + i;
    }
    // The last three bytes are looked at again from the next window. Fill made at least four bytes
    // available, so at always moves forward.
    at += available - 3;  // a start code may straddle the window's end
  }
  return size_;
}

bool SystemDemux::Wanted(std::uint8_t streamId) const {
  if (kind_ == PacketKind::kVideo) return streamId >= 0xE0 && streamId <= 0xEF;
  return streamId >= 0xC0 && streamId <= 0xDF;
}

std::optional<Payload> SystemDemux::Next() {
  for (;;) {
    at_ = FindStartCode(at_);
    if (at_ + 4 > size_ || !Fill(at_, 4)) return std::nullopt;
    const std::uint8_t code = window_[at_ - windowAt_ + 3];
    if (code == 0xBA) {  // a pack header: 12 bytes
      at_ += 12;
      continue;
    }
    // Includes the end code 0xB9; only its four bytes are skipped.
    if (code < 0xBB) {  // an end code, or something that is no system start code
      at_ += 4;
      continue;
    }
    if (!Fill(at_, 6)) return std::nullopt;
    const std::uint8_t* head = window_.data() + (at_ - windowAt_);
    // The 16-bit length counts the bytes after the six-byte head.
    const std::uint32_t length = platform::LoadBigEndianU16(head + 4);
    const std::uint32_t packetBytes = length + 6;
    if (packetBytes > size_ - at_) {  // cut short: skip to the next start code
      at_ += 4;
      continue;
    }
    const std::uint32_t packetAt = at_;
    at_ += packetBytes;
    // System headers (0xBB) and packets of the other kind are stepped over whole.
    if (code == 0xBB || !Wanted(code)) continue;
    if (!Fill(packetAt, packetBytes)) return std::nullopt;
    const std::uint8_t* packet = window_.data() + (packetAt - windowAt_);
    std::uint32_t p = 6;
    // Up to 16 stuffing bytes, then an optional two-byte buffer field whose top bits are 01.
    for (int stuffing = 0; stuffing < 16 && p < packetBytes && packet[p] == 0xFF; ++stuffing) ++p;
    if (p + 2 <= packetBytes && (packet[p] & 0xC0) == 0x40) p += 2;
    if (p >= packetBytes) continue;
    Payload payload;
    // Top bits 0010 mean a five-byte presentation stamp, 0011 a presentation stamp and a decoding
    // stamp (ten bytes, presentation first), and 0x0F no stamp.
    if ((packet[p] & 0xF0) == 0x20 && p + 5 <= packetBytes) {
      payload.presentation = ReadClock(packet + p);
      p += 5;
    } else if ((packet[p] & 0xF0) == 0x30 && p + 10 <= packetBytes) {
      payload.presentation = ReadClock(packet + p);
      p += 10;
    } else if (packet[p] == 0x0F) {
      p += 1;
    } else {
      continue;  // a damaged packet header: its data cannot be placed
    }
    payload.bytes.assign(packet + p, packet + packetBytes);
    return payload;
  }
}

}  // namespace mpeg_component
