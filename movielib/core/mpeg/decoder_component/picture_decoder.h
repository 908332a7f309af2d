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
  // is decoded its buffer takes the picture it is predicted from (for a
  // picture coded on its own, the reference picture before it), or black
  // when the sequence has none yet: what the data lacks shows the last good
  // picture, the same on every run.
  struct PictureBuffer {
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  };
  void PrepareBuffer(const PictureBuffer& buffer, bool bidirectional, std::size_t lumaBytes, std::size_t chromaBytes);
  void ForgetReferences();

  void* decoder_ = nullptr;  // libmpeg2's decoder
  std::vector<BufferShape> shapes_;  // newest last
  // The buffers of the last two reference pictures of the sequence, older
  // first; empty until there are such.
  PictureBuffer olderReference_, newerReference_;
};

}  // namespace mpeg_component
