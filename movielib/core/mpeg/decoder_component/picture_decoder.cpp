#include "picture_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {

namespace {

mpeg2dec_t* Handle(void* decoder) { return reinterpret_cast<mpeg2dec_t*>(decoder); }

constexpr std::uint8_t kPictureCode = 0x00, kTopRowSliceCode = 0x01, kUserDataCode = 0xB2, kExtensionCode = 0xB5;

// Black: the lowest luma and neutral chroma.
constexpr std::uint8_t kBlackLuma = 16, kNeutralChroma = 128;

// A slice of the first row whose macroblocks cannot be read (its first
// address increment is all zero bits): the decoder takes the picture as
// having data and leaves its buffer as it is.
constexpr std::uint8_t kEmptySlice[] = {0x00, 0x00, 0x01, 0x01, 0x08, 0x00};

// Zero bytes before a start code are stuffing: they change nothing of a
// whole stream. The decoder reads a unit's bits from the buffer it gathers
// units in, and a slice or header cut short (or whose damaged fields ask
// for more than is there) reads on past the next start code into what that
// buffer held from earlier units, or never held. Each start code is handed
// over behind this many zeros, longer than the most a header can ask for
// beyond its data (two quantiser matrices) and than what a slice's
// unfinished bits go on to read from zeros: a damaged unit ends within them.
constexpr std::uint8_t kStuffing[128] = {};

}  // namespace

PictureDecoder::PictureDecoder() { decoder_ = mpeg2_init(); }

PictureDecoder::~PictureDecoder() {
  if (decoder_ != nullptr) mpeg2_close(Handle(decoder_));
  ReleaseSequenceBuffers();
}

void PictureDecoder::Reset() {
  if (decoder_ != nullptr) mpeg2_reset(Handle(decoder_), 1);
  ForgetReferences();
  ReleaseSequenceBuffers();
  waiting_.clear();
  pictureAwaitsSlice_ = false;
}

void PictureDecoder::ForgetReferences() { olderReference_ = newerReference_ = lastBidirectional_ = PictureBuffer{}; }

void PictureDecoder::ReleaseSequenceBuffers() {
  for (PictureBuffer& buffer : sequenceBuffers_) {
    for (std::uint8_t*& plane : buffer.planes) {
      mpeg2_free(plane);
      plane = nullptr;
    }
  }
}

void PictureDecoder::GiveSequenceBuffers(std::size_t lumaBytes, std::size_t chromaBytes) {
  ReleaseSequenceBuffers();
  const std::size_t bytes[3] = {lumaBytes, chromaBytes, chromaBytes};
  const std::uint8_t fill[3] = {kBlackLuma, kNeutralChroma, kNeutralChroma};
  for (PictureBuffer& buffer : sequenceBuffers_) {
    for (int plane = 0; plane < 3; ++plane) {
      auto* block = static_cast<std::uint8_t*>(mpeg2_malloc(static_cast<unsigned>(bytes[plane]), MPEG2_ALLOC_YUV));
      if (block == nullptr) {
        // The decoder allocates its own.
        ReleaseSequenceBuffers();
        return;
      }
      std::memset(block, fill[plane], bytes[plane]);
      buffer.planes[plane] = block;
    }
  }
  for (PictureBuffer& buffer : sequenceBuffers_) mpeg2_set_buf(Handle(decoder_), buffer.planes, nullptr);
}

void PictureDecoder::PrepareBuffer(const PictureBuffer& buffer, bool bidirectional, std::size_t lumaBytes,
                                   std::size_t chromaBytes) {
  // A picture predicted both ways takes the picture shown just before it:
  // the bidirectional one before it, still in its buffer, or else the
  // earlier of its two references. Any other picture takes the newest
  // reference.
  const bool followsBidirectional = bidirectional && lastBidirectional_.planes[0] == buffer.planes[0];
  const PictureBuffer& source = followsBidirectional                                    ? buffer
                                : bidirectional && olderReference_.planes[0] != nullptr ? olderReference_
                                                                                        : newerReference_;
  const std::size_t bytes[3] = {lumaBytes, chromaBytes, chromaBytes};
  if (source.planes[0] == nullptr) {
    std::memset(buffer.planes[0], kBlackLuma, lumaBytes);
    std::memset(buffer.planes[1], kNeutralChroma, chromaBytes);
    std::memset(buffer.planes[2], kNeutralChroma, chromaBytes);
  } else if (source.planes[0] != buffer.planes[0]) {
    for (int plane = 0; plane < 3; ++plane) std::memcpy(buffer.planes[plane], source.planes[plane], bytes[plane]);
  }
  if (bidirectional) {
    lastBidirectional_ = buffer;
  } else {
    olderReference_ = newerReference_;
    newerReference_ = buffer;
    lastBidirectional_ = PictureBuffer{};
  }
}

void PictureDecoder::NoteBufferShape(const BufferShape& shape) {
  // libmpeg2 decodes into a few buffers at a time; a handful of shapes
  // covers every buffer a picture can still be shown from.
  constexpr std::size_t kKept = 8;
  std::erase_if(shapes_, [&](const BufferShape& kept) { return kept.y == shape.y; });
  if (shapes_.size() == kKept) shapes_.erase(shapes_.begin());
  shapes_.push_back(shape);
}

const PictureDecoder::BufferShape* PictureDecoder::ShapeOf(const std::uint8_t* y) const {
  for (const BufferShape& shape : shapes_)
    if (shape.y == y) return &shape;
  return nullptr;
}

void PictureDecoder::Parse(const PictureSink& sink) {
  mpeg2dec_t* decoder = Handle(decoder_);
  const mpeg2_info_t* info = mpeg2_info(decoder);
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(decoder);
    if (state == STATE_BUFFER) return;
    const mpeg2_sequence_t* sequence = info->sequence;
    // A new sequence header releases the buffers of the sequence before
    // it, though the decoder may still name one of them as shown. A
    // repeated one, even when it differs in what does not touch the
    // pictures (such as the bit rate), keeps them and the pictures in them.
    if (state == STATE_SEQUENCE) {
      shapes_.clear();
      ForgetReferences();
      if (sequence != nullptr) {
        GiveSequenceBuffers(std::size_t{sequence->width} * sequence->height,
                            std::size_t{sequence->chroma_width} * sequence->chroma_height);
      }
    }
    const mpeg2_fbuf_t* decoding = info->current_fbuf;
    // A picture's buffer is known when its header has been read, before
    // any of its slices is decoded; its second field goes into the same.
    if (state == STATE_PICTURE && sequence != nullptr && decoding != nullptr && decoding->buf[0] != nullptr &&
        decoding->buf[1] != nullptr && decoding->buf[2] != nullptr && info->current_picture != nullptr) {
      const bool bidirectional = (info->current_picture->flags & PIC_MASK_CODING_TYPE) == PIC_FLAG_CODING_TYPE_B;
      PrepareBuffer({{decoding->buf[0], decoding->buf[1], decoding->buf[2]}}, bidirectional,
                    std::size_t{sequence->width} * sequence->height,
                    std::size_t{sequence->chroma_width} * sequence->chroma_height);
    }
    if ((state == STATE_PICTURE || state == STATE_SLICE_1ST) && sequence != nullptr && decoding != nullptr &&
        decoding->buf[0] != nullptr) {
      NoteBufferShape({decoding->buf[0], sequence->width, sequence->chroma_width,
                       std::min(sequence->picture_width, sequence->width),
                       std::min(sequence->picture_height, sequence->height)});
    }
    if (state != STATE_SLICE && state != STATE_END && state != STATE_INVALID_END) continue;
    const mpeg2_fbuf_t* shown = info->display_fbuf;
    if (shown == nullptr || shown->buf[0] == nullptr) continue;
    // A buffer no picture of this sequence was seen decoded into is gone or
    // has no size to trust.
    const BufferShape* shape = ShapeOf(shown->buf[0]);
    if (shape == nullptr) continue;
    const PicturePlanes planes{shown->buf[0],       shown->buf[1], shown->buf[2], shape->yStride,
                               shape->chromaStride, shape->width,  shape->height};
    sink(planes);
  }
}

void PictureDecoder::Decode(const std::uint8_t* data, std::size_t size, const PictureSink& sink) {
  if (size == 0) return;
  mpeg2_buffer(Handle(decoder_), const_cast<std::uint8_t*>(data), const_cast<std::uint8_t*>(data) + size);
  Parse(sink);
}

void PictureDecoder::Watch(const std::uint8_t* data, std::size_t size, const PictureSink& sink) {
  std::size_t passed = 0;  // bytes handed to the decoder
  // Each start code: 00 00 01 and its code byte, whose prefix starts after
  // the code byte before (as the decoder reads them). The search is for the
  // 01 of a prefix that has its code byte in the data.
  std::size_t from = 2;
  std::size_t afterCode = 0;
  while (from + 1 < size) {
    const auto* one = static_cast<const std::uint8_t*>(std::memchr(data + from, 1, size - 1 - from));
    if (one == nullptr) break;
    const auto at = static_cast<std::size_t>(one - data);
    from = at + 1;
    if (data[at - 1] != 0 || data[at - 2] != 0) continue;
    const std::uint8_t code = data[at + 1];
    afterCode = at + 2;
    from = at + 4;
    const std::size_t prefix = at - 2;
    Decode(data + passed, prefix - passed, sink);
    Decode(kStuffing, sizeof kStuffing, sink);
    passed = prefix;
    if (code == kUserDataCode || code == kExtensionCode) continue;
    if (pictureAwaitsSlice_ && code != kTopRowSliceCode) {
      Decode(kEmptySlice, sizeof kEmptySlice, sink);
      Decode(kStuffing, sizeof kStuffing, sink);
    }
    pictureAwaitsSlice_ = code == kPictureCode;
  }
  // The start of a prefix whose code byte is still to come waits.
  std::size_t waiting = 0;
  if (size >= 3 && data[size - 3] == 0 && data[size - 2] == 0 && data[size - 1] == 1) {
    waiting = 3;
  } else {
    while (waiting < 2 && waiting < size && data[size - 1 - waiting] == 0) ++waiting;
  }
  waiting = std::min(waiting, size - std::max(passed, afterCode));
  Decode(data + passed, size - waiting - passed, sink);
  waiting_.assign(data + size - waiting, data + size);
}

void PictureDecoder::Feed(const std::uint8_t* data, std::size_t size, const PictureSink& sink) {
  if (decoder_ == nullptr || size == 0) return;
  if (waiting_.empty()) {
    Watch(data, size, sink);
    return;
  }
  joined_.assign(waiting_.begin(), waiting_.end());
  joined_.insert(joined_.end(), data, data + size);
  Watch(joined_.data(), joined_.size(), sink);
}

void PictureDecoder::Finish(const PictureSink& sink) {
  // A sequence end code lets the decoder give up the picture it holds back.
  static const std::uint8_t kSequenceEnd[] = {0, 0, 1, 0xB7};
  Feed(kSequenceEnd, sizeof kSequenceEnd, sink);
}

}  // namespace mpeg_component
