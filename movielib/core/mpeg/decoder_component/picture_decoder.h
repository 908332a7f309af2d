// MPEG-1 video through libmpeg2: elementary-stream bytes in, pictures out
// in display order. A picture is handed over as its planes while it is the
// current one; the caller keeps or converts what it needs of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mpeg_component {

// The planes of a decoded 4:2:0 picture, valid during the callback.
struct PicturePlanes {
  const std::uint8_t* y;
  const std::uint8_t* u;
  const std::uint8_t* v;
  std::uint32_t yStride, chromaStride;
  std::uint32_t width, height;  // the picture's own size
};

class PictureDecoder {
 public:
  PictureDecoder();
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Decodes what the bytes complete; each picture ready for display goes to
  // the callback in display order.
  using PictureSink = std::function<void(const PicturePlanes&)>;
  void Feed(const std::uint8_t* data, std::size_t size, const PictureSink& sink);
  // The stream ended: the picture still held back comes out.
  void Finish(const PictureSink& sink);
  // Forgets everything fed, as at the stream's start.
  void Reset();

  bool Valid() const { return decoder_ != nullptr; }

 private:
  void Parse(const PictureSink& sink);
  void Decode(const std::uint8_t* data, std::size_t size, const PictureSink& sink);

  // The size of a buffer's picture, noted when a picture is decoded into
  // it, for the buffers of the current sequence. After a new sequence
  // header the decoder can still name a picture of the sequence before as
  // shown (at the stream's end, or when the header breaks a sequence off),
  // though that sequence's buffers went with it: such a picture is not
  // handed over.
  struct BufferShape {
    const std::uint8_t* y;
    std::uint32_t yStride, chromaStride, width, height;
  };
  void NoteBufferShape(const BufferShape& shape);
  const BufferShape* ShapeOf(const std::uint8_t* y) const;

  // The decoder writes only what a picture's data holds: slices that are
  // missing or cut short leave their part of the picture's buffer as it
  // was, memory never written when the buffer is new. So before a picture
  // is decoded its buffer takes the picture shown before it when that is
  // known (for a bidirectional picture, the one before it or the earlier
  // reference), else the reference it is predicted from (for a picture
  // coded on its own, the reference picture before it), or black when the
  // sequence has none yet: what the data lacks shows the last good picture,
  // the same on every run.
  struct PictureBuffer {
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  };
  void PrepareBuffer(const PictureBuffer& buffer, bool bidirectional, std::size_t lumaBytes, std::size_t chromaBytes);
  void ForgetReferences();
  // A picture can be predicted from a reference the stream never gave (the
  // first pictures of a stream cut or damaged at its start, the
  // bidirectional pictures that open a group predicted from the group
  // before): the decoder then reads a buffer no picture was decoded into.
  // So each sequence decodes into three buffers given to the decoder,
  // black when the sequence starts.
  void GiveSequenceBuffers(std::size_t lumaBytes, std::size_t chromaBytes);
  void ReleaseSequenceBuffers();

  // A picture whose data is gone altogether (its header followed by no
  // slice), or whose first slice is not of its top row (that slice gone),
  // would be dropped by the decoder, and every later picture would show
  // one place early in display order. The bytes are watched for start
  // codes on their way in, and such a picture gets an empty slice of its
  // top row before the next start code: it keeps its place and shows what
  // its buffer was prepared with where its slices do not reach. Every start code goes to the decoder behind
  // zero stuffing, so that a unit cut short ends in defined bits. The bytes
  // of a start code's prefix at the end of a feed wait for the next (the
  // decoder could not finish a unit on them anyway).
  void Watch(const std::uint8_t* data, std::size_t size, const PictureSink& sink);

  void* decoder_ = nullptr;  // libmpeg2's decoder
  std::vector<BufferShape> shapes_;  // newest last
  // The buffers of the last two reference pictures of the sequence, older
  // first; empty until there are such. And the buffer of the picture
  // before, when that was bidirectional: the next bidirectional picture
  // goes into the same buffer and finds it there.
  PictureBuffer olderReference_, newerReference_, lastBidirectional_;
  PictureBuffer sequenceBuffers_[3];
  std::vector<std::uint8_t> waiting_;  // a start code's prefix from the end of the last feed
  std::vector<std::uint8_t> joined_;   // those and the next feed
  bool pictureAwaitsSlice_ = false;    // a picture header came, and no slice since
};

}  // namespace mpeg_component
