#include "audio/mpeg/mpeg_frame_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/mpeg/mpeg_bit_reader.h"

namespace vorlak::audio::mpeg {

namespace {

// Room for the search window plus the two frames that confirm a header
// found at its very end.
constexpr std::uint32_t kInputCapacity = 32768;
// Decoding reads ahead by two whole frames and the header after them: a
// free-format frame's length is confirmed by the frame that follows it, and
// that frame may carry a padding slot (up to four bytes) this one does not.
constexpr std::uint32_t kMaxPaddingBytes = 4;
constexpr std::uint32_t kFrameLookahead = 2 * kMaxFrameBytes + kMaxPaddingBytes + 4;
static_assert(kInputCapacity >= kSearchWindow + kFrameLookahead);
// The shortest free-format frame: a header and a few bytes of allocation.
constexpr std::uint32_t kMinFreeFormatBytes = 8;

bool ConfigInRange(const FrameDecoderConfig& config) {
  return config.sampleSize <= 1 && config.modeA <= 3 && config.ancillaryReader <= 1 && config.modeB <= 3 &&
         config.modeC <= 2 && config.extension <= 1;
}

}  // namespace

std::unique_ptr<FrameDecoder> FrameDecoder::Make(const FrameDecoderConfig& config, MpegReadProcedure read) {
  if (!ConfigInRange(config) || !read) return nullptr;
  const std::optional<RoutingCode> routing = RoutingCode::From(config.routing);
  if (!routing) return nullptr;
  return std::unique_ptr<FrameDecoder>(new (std::nothrow) FrameDecoder(*routing, config.sampleSize == 1, std::move(read)));
}

FrameDecoder::FrameDecoder(const RoutingCode& routing, bool sixteenBit, MpegReadProcedure read)
    : routing_(routing), sixteenBit_(sixteenBit), read_(std::move(read)), input_(kInputCapacity),
      frame_(kPaddedFrameBytes, 0) {}

int FrameDecoder::Reset() {
  state_ = State::kSearching;
  begin_ = end_ = 0;
  dataEnded_ = false;
  freeFormatBytes_ = 0;
  for (SynthesisFilter& filter : filters_) filter.Reset();
  return kMpegOk;
}

int FrameDecoder::Fill() {
  if (begin_ > 0) {
    std::memmove(input_.data(), input_.data() + begin_, Available());
    end_ -= begin_;
    begin_ = 0;
  }
  while (!dataEnded_ && end_ < kInputCapacity) {
    const std::uint32_t wanted = kInputCapacity - end_;
    std::uint32_t count = wanted;
    if (read_(input_.data() + end_, &count) != 0) return kMpegErrRead;
    if (count == 0) {
      dataEnded_ = true;
      break;
    }
    end_ += std::min(count, wanted);
  }
  return kMpegOk;
}

bool FrameDecoder::Confirmed(std::uint32_t offset, const FrameHeader& header) const {
  // Free format names no length, so nothing can confirm it.
  if (header.FreeFormat()) return true;
  const std::uint32_t available = Available();
  if (available - offset < static_cast<std::uint32_t>(header.frameBytes)) return true;
  std::uint32_t next = offset + static_cast<std::uint32_t>(header.frameBytes);
  for (int following = 0; following < 2; ++following) {
    if (next + 4 > available) return true;  // accepted on what the data shows
    const std::optional<FrameHeader> nextHeader = ParseFrameHeader(input_.data() + begin_ + next);
    if (!nextHeader) return false;
    if (nextHeader->FreeFormat()) return true;
    next += static_cast<std::uint32_t>(nextHeader->frameBytes);
  }
  return true;
}

int FrameDecoder::Search() {
  if (const int error = Fill(); error != 0) return error;
  const std::uint32_t available = Available();
  const std::uint32_t positions = available >= 4 ? std::min(kSearchWindow, available - 3) : 0;
  for (std::uint32_t offset = 0; offset < positions; ++offset) {
    const std::uint8_t* at = input_.data() + begin_ + offset;
    if (!HasSyncWord(at)) continue;
    const std::optional<FrameHeader> header = ParseFrameHeader(at);
    if (!header || !Confirmed(offset, *header)) continue;
    begin_ += offset;
    state_ = State::kDecoding;
    return kMpegOk;
  }
  // The window is passed over; the next search starts behind it.
  begin_ += positions;
  if (dataEnded_ && Available() < 4) state_ = State::kEnded;
  return kMpegErrNoFrame;
}

int FrameDecoder::DecodeFrame(void* output, std::uint32_t* frames) {
  *frames = 0;
  for (;;) {
    switch (state_) {
      case State::kEnded: return kMpegErrNoFrame;
      case State::kSearching:
        if (const int error = Search(); error != 0) return error;
        break;
      case State::kDecoding: {
        if (Available() < kFrameLookahead && !dataEnded_) {
          if (const int error = Fill(); error != 0) return error;
        }
        if (Available() < 4) {
          state_ = State::kEnded;
          return kMpegErrNoFrame;
        }
        // A frame that does not start where the last one ended means
        // damaged or inserted data: find the stream again.
        const std::optional<FrameHeader> header = ParseFrameHeader(input_.data() + begin_);
        if (!header) {
          state_ = State::kSearching;
          break;
        }
        header_ = *header;
        if (header_.FreeFormat() && !MeasureFreeFormatFrame()) {
          // No frame of its stream follows: a sync word inside other data.
          ++begin_;
          state_ = State::kSearching;
          break;
        }
        return DecodeHere(output, frames);
      }
    }
  }
}

bool FrameDecoder::FrameMayEndAt(std::uint32_t offset) const {
  const std::uint32_t available = Available();
  if (offset + 4 > available) return dataEnded_;
  return SameStream(header_, input_.data() + begin_ + offset);
}

bool FrameDecoder::MeasureFreeFormatFrame() {
  const auto padding = static_cast<std::uint32_t>(header_.PaddingBytes());
  if (freeFormatBytes_ != 0 && FrameMayEndAt(freeFormatBytes_ + padding)) {
    header_.frameBytes = static_cast<int>(freeFormatBytes_ + padding);
    return true;
  }
  // Learnt afresh: the nearest header of the same stream whose own frame
  // ends at the header after it (or at the end of the data), so that a
  // sync pattern inside the frame's data is not taken for the next frame.
  const std::uint32_t available = Available();
  for (std::uint32_t length = kMinFreeFormatBytes; length <= kMaxFrameBytes && length + 4 <= available; ++length) {
    if (!SameStream(header_, input_.data() + begin_ + length)) continue;
    const std::uint32_t base = length - padding;
    const std::optional<FrameHeader> next = ParseFrameHeader(input_.data() + begin_ + length);
    if (!FrameMayEndAt(length + base + static_cast<std::uint32_t>(next->PaddingBytes()))) continue;
    freeFormatBytes_ = base;
    header_.frameBytes = static_cast<int>(length);
    return true;
  }
  // The stream's last frame runs to the end of the data.
  if (dataEnded_ && available <= kMaxFrameBytes) {
    header_.frameBytes = static_cast<int>(available);
    return true;
  }
  return false;
}

int FrameDecoder::DecodeHere(void* output, std::uint32_t* frames) {
  // The last frame of the data may be cut short: its missing bytes read as
  // zeros, which decode as silence.
  const std::uint32_t length = std::min(static_cast<std::uint32_t>(header_.frameBytes), Available());
  std::memcpy(frame_.data(), input_.data() + begin_, length);
  // Past the frame the buffer must read as zeros; only what a longer frame
  // before left there needs clearing.
  if (length < frameBytesHeld_) std::memset(frame_.data() + length, 0, frameBytesHeld_ - length);
  frameBytesHeld_ = length;
  begin_ += length;

  const bool intact = header_.layer == 1 ? DecodeLayerOne(header_, frame_.data(), subbands_)
                                         : DecodeLayerTwo(header_, frame_.data(), subbands_);
  for (int ch = 0; ch < header_.channels; ++ch) filters_[ch].Run(subbands_.samples[ch], subbands_.slots, pcm_[ch]);

  const int count = subbands_.slots * kSubbands;
  const std::uint32_t clipped = WritePcm(routing_.For(header_.channels), sixteenBit_, pcm_[0],
                                         header_.channels == 2 ? pcm_[1] : pcm_[0], count, output);
  clipped_ += clipped;
  *frames = static_cast<std::uint32_t>(count);
  if (!intact) return kMpegErrCrc;
  return clipped != 0 ? kMpegClipped : kMpegOk;
}

}  // namespace vorlak::audio::mpeg
