// The frame decoder: pulls encoded bytes through a read procedure, finds
// and confirms frames, and turns each into PCM frames in the output layout
// its configuration asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/mpeg/mpeg_header.h"
#include "audio/mpeg/mpeg_layers.h"
#include "audio/mpeg/mpeg_pcm_output.h"
#include "audio/mpeg/mpeg_synthesis.h"

namespace vorlak::audio::mpeg {

// Answers of the frame decoder and its read procedure.
inline constexpr int kMpegOk = 0;
inline constexpr int kMpegClipped = -14;        // decoded; some samples were clipped
inline constexpr int kMpegErrRead = -19;        // the read procedure failed
inline constexpr int kMpegErrCrc = 1002;        // the frame's check word did not match; it plays as silence
inline constexpr int kMpegErrNoFrame = -1004;   // no frame within the search window (or none left)

// Bytes searched for a frame before giving up.
inline constexpr std::uint32_t kSearchWindow = 23040;
// The most sample frames one frame yields.
inline constexpr int kMaxFrameSamples = 1152;

// Eight bytes, in this order.
struct FrameDecoderConfig {
  std::uint8_t sampleSize = 1;      // 0: 8-bit unsigned, 1: 16-bit signed
  std::uint8_t modeA = 0;           // 0..3, no effect here
  std::uint8_t ancillaryReader = 0; // 0 or 1; ancillary data is never read here
  std::uint8_t modeB = 0;           // 0..3, no effect here
  std::uint8_t routing = kRouteToStereo;
  std::uint8_t modeC = 0;           // 0..2, no effect here
  std::uint8_t enabled = 1;
  std::uint8_t extension = 0;       // 0 or 1; the extension's frames are refused either way
};

// Reads up to *count bytes into buffer and sets *count to the bytes read (0
// at the end of the data). 0, or kMpegErrRead.
using MpegReadProcedure = std::function<int(std::uint8_t* buffer, std::uint32_t* count)>;

class FrameDecoder {
 public:
  // Null when the configuration is refused.
  static std::unique_ptr<FrameDecoder> Make(const FrameDecoderConfig& config, MpegReadProcedure read);

  // Forgets buffered input and filter history and searches again; the
  // caller rewinds what its read procedure reads. 0.
  int Reset();

  // Decodes the next frame into output (room for kMaxFrameSamples frames in
  // the output layout) and sets *frames to the sample frames written (0 on
  // failure). 0, kMpegClipped, kMpegErrCrc (frames written, silent),
  // kMpegErrNoFrame or kMpegErrRead.
  int DecodeFrame(void* output, std::uint32_t* frames);

  // True once the data ran out: no frame will follow.
  bool Ended() const { return state_ == State::kEnded; }
  int OutputChannels() const { return routing_.Outputs(); }
  int BytesPerSample() const { return sixteenBit_ ? 2 : 1; }
  std::uint64_t ClippedSamples() const { return clipped_; }
  // The header of the last frame decoded.
  const FrameHeader& LastHeader() const { return header_; }

 private:
  enum class State : std::uint8_t { kSearching, kDecoding, kEnded };

  FrameDecoder(const RoutingCode& routing, bool sixteenBit, MpegReadProcedure read);

  std::uint32_t Available() const { return end_ - begin_; }
  // Moves the unread bytes to the front and reads until the buffer is full
  // or the data ends.
  int Fill();
  // From the buffer's first byte: finds and confirms a frame and leaves it
  // first. 0 or an error.
  int Search();
  // Whether a frame starting at offset is followed by two more where its
  // length says, as far as the data at hand shows.
  bool Confirmed(std::uint32_t offset, const FrameHeader& header) const;
  // A free-format frame's length (its header names none): the distance to
  // the next header of the same stream, learnt once and kept for the
  // frames that follow. False when no such header follows where one must.
  bool MeasureFreeFormatFrame();
  // Whether a frame of the current header's stream may end at offset from
  // the buffer's first byte: the next frame's header is there, or the data
  // ends there.
  bool FrameMayEndAt(std::uint32_t offset) const;
  int DecodeHere(void* output, std::uint32_t* frames);

  RoutingCode routing_;
  bool sixteenBit_;
  MpegReadProcedure read_;
  State state_ = State::kSearching;
  std::vector<std::uint8_t> input_;
  std::uint32_t begin_ = 0;
  std::uint32_t end_ = 0;
  bool dataEnded_ = false;
  std::vector<std::uint8_t> frame_;  // kPaddedFrameBytes, zeros past the frame
  std::uint32_t frameBytesHeld_ = 0;
  FrameHeader header_;
  std::uint32_t freeFormatBytes_ = 0;  // a free-format frame's length without padding; 0 until learnt
  SubbandFrame subbands_;
  SynthesisFilter filters_[2];
  alignas(32) float pcm_[2][kMaxFrameSamples];
  std::uint64_t clipped_ = 0;
};

}  // namespace vorlak::audio::mpeg
