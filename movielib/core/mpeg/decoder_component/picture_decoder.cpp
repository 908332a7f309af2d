#include "picture_decoder.h"

#include <algorithm>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {

namespace {

mpeg2dec_t* Handle(void* decoder) { return reinterpret_cast<mpeg2dec_t*>(decoder); }

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

void PlanesToRgb(const PicturePlanes& planes, RgbPicture* picture) {
  picture->width = planes.width;
  picture->height = planes.height;
  picture->pixels.resize(std::size_t{planes.width} * planes.height * 4);
  std::uint8_t* out = picture->pixels.data();
  // ITU-R BT.601 with video levels, in 16.16 fixed point; the two pixels
  // that share a chroma sample share its terms.
  const auto put = [](std::uint8_t*& to, int luma, int blue, int green, int red) {
    *to++ = Clamp((luma + blue) >> 16);
    *to++ = Clamp((luma + green) >> 16);
    *to++ = Clamp((luma + red) >> 16);
    *to++ = 0;
  };
  for (std::uint32_t row = 0; row < planes.height; ++row) {
    const std::uint8_t* y = planes.y + std::size_t{row} * planes.yStride;
    const std::uint8_t* u = planes.u + std::size_t{row / 2} * planes.chromaStride;
    const std::uint8_t* v = planes.v + std::size_t{row / 2} * planes.chromaStride;
    for (std::uint32_t x = 0; x < planes.width; x += 2) {
      const int cb = u[x / 2] - 128;
      const int cr = v[x / 2] - 128;
      const int blue = 132201 * cb + 0x8000;
      const int green = -25675 * cb - 53279 * cr + 0x8000;
      const int red = 104597 * cr + 0x8000;
      put(out, (y[x] - 16) * 76309, blue, green, red);
      if (x + 1 < planes.width) put(out, (y[x + 1] - 16) * 76309, blue, green, red);
    }
  }
}

PictureDecoder::PictureDecoder() { decoder_ = mpeg2_init(); }

PictureDecoder::~PictureDecoder() {
  if (decoder_ != nullptr) mpeg2_close(Handle(decoder_));
}

void PictureDecoder::Reset() {
  if (decoder_ != nullptr) mpeg2_reset(Handle(decoder_), 1);
}

void PictureDecoder::Parse(const PictureSink& sink) {
  mpeg2dec_t* decoder = Handle(decoder_);
  const mpeg2_info_t* info = mpeg2_info(decoder);
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(decoder);
    if (state == STATE_BUFFER) return;
    if (state != STATE_SLICE && state != STATE_END && state != STATE_INVALID_END) continue;
    const mpeg2_sequence_t* sequence = info->sequence;
    const mpeg2_fbuf_t* shown = info->display_fbuf;
    if (sequence == nullptr || shown == nullptr || shown->buf[0] == nullptr) continue;
    const PicturePlanes planes{shown->buf[0],
                               shown->buf[1],
                               shown->buf[2],
                               sequence->width,
                               sequence->chroma_width,
                               std::min(sequence->picture_width, sequence->width),
                               std::min(sequence->picture_height, sequence->height)};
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
