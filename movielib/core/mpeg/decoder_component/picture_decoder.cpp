#include "picture_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {

namespace {

mpeg2dec_t* Handle(void* decoder) { return reinterpret_cast<mpeg2dec_t*>(decoder); }

}  // namespace

PictureDecoder::PictureDecoder() { decoder_ = mpeg2_init(); }

PictureDecoder::~PictureDecoder() {
  if (decoder_ != nullptr) mpeg2_close(Handle(decoder_));
}

void PictureDecoder::Reset() {
  if (decoder_ != nullptr) mpeg2_reset(Handle(decoder_), 1);
  ForgetReferences();
}

void PictureDecoder::ForgetReferences() { olderReference_ = newerReference_ = PictureBuffer{}; }

void PictureDecoder::PrepareBuffer(const PictureBuffer& buffer, bool bidirectional, std::size_t lumaBytes,
                                   std::size_t chromaBytes) {
  // A picture predicted both ways takes the earlier of its two references,
  // the one shown just before it; any other the newest reference.
  const PictureBuffer& source =
      bidirectional && olderReference_.planes[0] != nullptr ? olderReference_ : newerReference_;
  const std::size_t bytes[3] = {lumaBytes, chromaBytes, chromaBytes};
  if (source.planes[0] == nullptr) {
    // Black: the lowest luma and neutral chroma.
    std::memset(buffer.planes[0], 16, lumaBytes);
    std::memset(buffer.planes[1], 128, chromaBytes);
    std::memset(buffer.planes[2], 128, chromaBytes);
  } else if (source.planes[0] != buffer.planes[0]) {
    for (int plane = 0; plane < 3; ++plane) std::memcpy(buffer.planes[plane], source.planes[plane], bytes[plane]);
  }
  if (!bidirectional) {
    olderReference_ = newerReference_;
    newerReference_ = buffer;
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
    // it, though the decoder may still name one of them as shown.
    if (state == STATE_SEQUENCE) shapes_.clear();
    if (state == STATE_SEQUENCE || state == STATE_SEQUENCE_MODIFIED) ForgetReferences();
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
    const PicturePlanes planes{shown->buf[0], shown->buf[1],  shown->buf[2], shape->yStride,
                               shape->chromaStride, shape->width, shape->height};
    sink(planes);
  }
}

void PictureDecoder::Feed(const std::uint8_t* data, std::size_t size, const PictureSink& sink) {
  if (decoder_ == nullptr || size == 0) return;
  mpeg2_buffer(Handle(decoder_), const_cast<std::uint8_t*>(data), const_cast<std::uint8_t*>(data) + size);
  Parse(sink);
}

void PictureDecoder::Finish(const PictureSink& sink) {
  // A sequence end code lets the decoder give up the picture it holds back.
  static const std::uint8_t kSequenceEnd[] = {0, 0, 1, 0xB7};
  Feed(kSequenceEnd, sizeof kSequenceEnd, sink);
}

}  // namespace mpeg_component
