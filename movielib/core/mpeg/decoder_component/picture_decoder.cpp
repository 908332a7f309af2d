#include "picture_decoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {

namespace {

mpeg2dec_t* Handle(void* decoder) { return reinterpret_cast<mpeg2dec_t*>(decoder); }

// ITU-R BT.601 with video levels, in 3.13 fixed point: small enough for
// 16-bit lanes, whose products the vector form sums in 32 bits.
constexpr int kShift = 13;
constexpr int kRound = 1 << (kShift - 1);
constexpr int kLuma = 9539;          // 1.164383
constexpr int kRedFromCr = 13075;    // 1.596027
constexpr int kGreenFromCb = -3209;  // -0.391762
constexpr int kGreenFromCr = -6660;  // -0.812968
constexpr int kBlueFromCb = 16525;   // 2.017232

inline std::uint8_t Clamp(int sum) { return static_cast<std::uint8_t>(std::clamp(sum >> kShift, 0, 255)); }

// Pixels from `first` on, one at a time, as B, G, R, 0.
void RowToRgbFrom(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t first,
                  std::uint32_t width, std::uint8_t* out) {
  for (std::uint32_t x = first; x < width; ++x) {
    const int luma = (y[x] - 16) * kLuma + kRound;
    const int cb = u[x / 2] - 128;
    const int cr = v[x / 2] - 128;
    std::uint8_t* to = out + 4 * std::size_t{x};
    to[0] = Clamp(luma + kBlueFromCb * cb);
    to[1] = Clamp(luma + kGreenFromCb * cb + kGreenFromCr * cr);
    to[2] = Clamp(luma + kRedFromCr * cr);
    to[3] = 0;
  }
}

#if defined(__SSE2__)
// Eight pixels at a time (four chroma samples): the products summed in 32
// bits, packed back with saturation, which is the clamp.
std::uint32_t RowToRgbEights(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t width,
                             std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sixteen = _mm_set1_epi16(16);
  const __m128i half = _mm_set1_epi16(128);
  const __m128i round = _mm_set1_epi32(kRound);
  const __m128i lumaCr = _mm_set_epi16(kRedFromCr, kLuma, kRedFromCr, kLuma, kRedFromCr, kLuma, kRedFromCr, kLuma);
  const __m128i lumaCb = _mm_set_epi16(kBlueFromCb, kLuma, kBlueFromCb, kLuma, kBlueFromCb, kLuma, kBlueFromCb, kLuma);
  const __m128i lumaGreenCb =
      _mm_set_epi16(kGreenFromCb, kLuma, kGreenFromCb, kLuma, kGreenFromCb, kLuma, kGreenFromCb, kLuma);
  const __m128i greenCr = _mm_set_epi16(0, kGreenFromCr, 0, kGreenFromCr, 0, kGreenFromCr, 0, kGreenFromCr);
  // Two lanes of (a, b) pairs times the coefficients, four 32-bit sums each
  // for the low and high four pixels, scaled back and packed to 16 bits.
  const auto channel = [&](__m128i a, __m128i b, __m128i coefficients, __m128i extraLow, __m128i extraHigh) {
    __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), coefficients), extraLow);
    __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), coefficients), extraHigh);
    low = _mm_srai_epi32(_mm_add_epi32(low, round), kShift);
    high = _mm_srai_epi32(_mm_add_epi32(high, round), kShift);
    return _mm_packs_epi32(low, high);
  };
  std::uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i luma;
    std::int64_t lumaBytes;
    std::memcpy(&lumaBytes, y + x, 8);
    luma = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(lumaBytes), zero), sixteen);
    std::int32_t cbBytes, crBytes;
    std::memcpy(&cbBytes, u + x / 2, 4);
    std::memcpy(&crBytes, v + x / 2, 4);
    __m128i cb = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(cbBytes), zero), half);
    __m128i cr = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(crBytes), zero), half);
    cb = _mm_unpacklo_epi16(cb, cb);  // each chroma sample for its two pixels
    cr = _mm_unpacklo_epi16(cr, cr);
    const __m128i red = channel(luma, cr, lumaCr, zero, zero);
    const __m128i blue = channel(luma, cb, lumaCb, zero, zero);
    const __m128i greenCrLow = _mm_madd_epi16(_mm_unpacklo_epi16(cr, zero), greenCr);
    const __m128i greenCrHigh = _mm_madd_epi16(_mm_unpackhi_epi16(cr, zero), greenCr);
    const __m128i green = channel(luma, cb, lumaGreenCb, greenCrLow, greenCrHigh);
    const __m128i blue8 = _mm_packus_epi16(blue, zero);
    const __m128i green8 = _mm_packus_epi16(green, zero);
    const __m128i red8 = _mm_packus_epi16(red, zero);
    const __m128i blueGreen = _mm_unpacklo_epi8(blue8, green8);
    const __m128i redZero = _mm_unpacklo_epi8(red8, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * std::size_t{x}), _mm_unpacklo_epi16(blueGreen, redZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * std::size_t{x} + 16), _mm_unpackhi_epi16(blueGreen, redZero));
  }
  return x;
}
#else
std::uint32_t RowToRgbEights(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint32_t,
                             std::uint8_t*) {
  return 0;
}
#endif

}  // namespace

void PlanesToRgb(const PicturePlanes& planes, RgbPicture* picture) {
  picture->width = planes.width;
  picture->height = planes.height;
  picture->pixels.resize(std::size_t{planes.width} * planes.height * 4);
  for (std::uint32_t row = 0; row < planes.height; ++row) {
    const std::uint8_t* y = planes.y + std::size_t{row} * planes.yStride;
    const std::uint8_t* u = planes.u + std::size_t{row / 2} * planes.chromaStride;
    const std::uint8_t* v = planes.v + std::size_t{row / 2} * planes.chromaStride;
    std::uint8_t* out = picture->pixels.data() + std::size_t{row} * planes.width * 4;
    const std::uint32_t done = RowToRgbEights(y, u, v, planes.width, out);
    RowToRgbFrom(y, u, v, done, planes.width, out);
  }
}

PictureDecoder::PictureDecoder() { decoder_ = mpeg2_init(); }

PictureDecoder::~PictureDecoder() {
  if (decoder_ != nullptr) mpeg2_close(Handle(decoder_));
}

void PictureDecoder::Reset() {
  if (decoder_ != nullptr) mpeg2_reset(Handle(decoder_), 1);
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
    const mpeg2_fbuf_t* decoding = info->current_fbuf;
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
