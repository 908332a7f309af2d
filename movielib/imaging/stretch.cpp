/*
 * Scales an image of one pixel depth by nearest-neighbour 16.16 stepping, one destination band per
 * call. Stretch rejects empty or out-of-range jobs. A Stretcher then walks the band's rows with a
 * vertical accumulator and makes each row through ProduceRow, which copies equal-width rows whole,
 * hands the direct depths to the kernels and packs 1-, 2- and 4-bit rows itself. For 1-bit images
 * the source rows skipped between two samples are ORed into the row just made.
 */
#include "imaging/stretch.h"

#include <algorithm>
#include <cstring>

#include "imaging/pixel_rows.h"
#include "imaging/stretch_kernels.h"

namespace movielib::imaging {
namespace {

constexpr std::uint32_t kOne = 0x10000;  // 1.0 in 16.16

// Source size over destination size in 16.16, truncated: Step(2, 3) is 131072 / 3 = 43690, so
// destination pixel 2 takes source pixel 87380 >> 16 = 1.
std::uint32_t Step(std::uint16_t from, std::uint16_t to) { return (std::uint32_t{from} << 16) / to; }

// Source pixel x of a packed row of `bits` bits per pixel.
unsigned PackedPixel(const std::uint8_t* row, std::size_t x, unsigned bits) {
  const std::size_t bit = x * bits;
  // Pixels are counted from the most significant bit of each byte: with 4 bits, x = 3 starts at
  // bit 12, the shift is 8 - 4 - 4 = 0, and the low nibble of byte 1 is returned.
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
}

// A packed destination row: pixel i from `pixelOf(i)`, padding pixels 0,
// assembled into big-endian words. With `orInto` the result is ORed into
// the row already there.
template <typename PixelOf>
void WritePackedRow(std::uint8_t* d, std::uint16_t width, unsigned bits, bool orInto, PixelOf pixelOf) {
  const std::size_t rowBytes = SourceRowBytes(static_cast<int>(bits), width);
  const unsigned perWord = 32u / bits;
  std::size_t i = 0;
  for (std::size_t w = 0; w < rowBytes / 4; ++w) {
    std::uint32_t word = 0;
    for (unsigned k = 0; k < perWord; ++k, ++i) {
      // Each pixel is shifted in from the right, so the first pixel of a word ends in its top
      // bits; with 4 bits a word holds 8 pixels, and for width 3 the last five are 0.
      word = (word << bits) | (i < width ? pixelOf(i) : 0u);
    }
    // Loading before the store lets the passed-over 1-bit rows build up in d.
    if (orInto) word |= platform::LoadBigEndianU32(d + 4 * w);
    platform::StoreBigEndianU32(d + 4 * w, word);
  }
}

void StepPackedRow(const std::uint8_t* s, std::uint8_t* d, std::uint16_t width, unsigned bits, std::uint32_t step) {
  WritePackedRow(d, width, bits, false,
                 [&](std::size_t i) { return PackedPixel(s, (std::uint64_t{i} * step) >> 16, bits); });
}

// One-bit rows when shrinking: pixel i ORs the source pixels that its step
// passed over, so a set pixel between two samples is not lost.
void StepOneBitRow(const std::uint8_t* s, std::uint8_t* d, std::uint16_t width, std::uint32_t step, bool orInto) {
  WritePackedRow(d, width, 1, orInto, [&](std::size_t i) -> unsigned {
    const std::size_t current = (std::uint64_t{i} * step) >> 16;
    // Pixel 0 has no earlier sample, so it takes source pixel 0 alone.
    if (i == 0) return PackedPixel(s, 0, 1);
    const std::size_t previous = (std::uint64_t{i - 1} * step) >> 16;
    // Pixel i covers source pixels previous + 1 through current, and the scan stops at the first
    // set one; for 64 pixels to 3 the step is 1398101, so pixel 1 covers 1 to 21 and pixel 2
    // covers 22 to 42.
    unsigned any = PackedPixel(s, current, 1);
    for (std::size_t x = previous + 1; x < current && any == 0; ++x) any = PackedPixel(s, x, 1);
    return any;
  });
}

class Stretcher {
 public:
  Stretcher(int depth, const StretchJob& job)
      : depth_(depth),
        job_(job),
        destRowBytes_(SourceRowBytes(depth, job.destWidth)),
        hStep_(Step(job.sourceWidth, job.destWidth)),
        vStep_(Step(job.sourceHeight, job.destHeight)) {}

  void Run() {
    // The band is cut at the scaled image's end: destination height 8, first row 6 and count 5
    // give 2 rows.
    const std::uint16_t count =
        static_cast<std::uint16_t>(std::min<unsigned>(job_.rowCount, job_.destHeight - job_.firstRow));
    // Both accumulators stay below source size x 65536 <= 0xFFFF0000: the
    // band is cut to the scaled image, so they cannot wrap.
    std::uint32_t accumulator = std::uint32_t{job_.firstRow} * vStep_;
    // Starting at firstRow x vStep and adding vStep per row gives exactly (firstRow + r) x vStep,
    // so a band's rows match the same rows of a whole-image call.
    std::size_t sourceRow = accumulator >> 16;
    for (std::uint16_t r = 0; r < count; ++r) {
      std::uint8_t* d = DestRow(r);
      // The r > 0 test is needed because previousSourceRow_ holds nothing for this band yet and
      // there is no earlier destination row to copy.
      if (r > 0 && sourceRow == previousSourceRow_) {
        std::memcpy(d, DestRow(r - 1), destRowBytes_);
      } else {
        ProduceRow(SourceRow(sourceRow), d, false);
      }
      previousSourceRow_ = sourceRow;
      accumulator += vStep_;
      const std::size_t next = accumulator >> 16;
      // One-bit shrinking ORs the rows passed over into the row just made;
      // the band's last row has none ORed into it.
      if (depth_ == 1 && r + 1 < count) {
        for (std::size_t passed = sourceRow + 1; passed < next; ++passed) ProduceRow(SourceRow(passed), d, true);
      }
      sourceRow = next;
    }
  }

 private:
  const std::uint8_t* SourceRow(std::size_t y) const {
    return job_.source + static_cast<std::ptrdiff_t>(y) * job_.sourceStride;
  }
  std::uint8_t* DestRow(std::size_t r) const { return job_.dest + static_cast<std::ptrdiff_t>(r) * job_.destStride; }

  void ProduceRow(const std::uint8_t* s, std::uint8_t* d, bool orInto) const {
    // Equal widths give a step of exactly 1.0, so the row is copied or ORed byte for byte, padding
    // included.
    if (hStep_ == kOne) {
      if (!orInto) {
        std::memcpy(d, s, destRowBytes_);
      } else {
        for (std::size_t i = 0; i < destRowBytes_; ++i) d[i] |= s[i];
      }
      return;
    }
    const std::uint16_t w = job_.destWidth;
    // ProduceRow is called with orInto set only when the depth is 1, so the other depths always
    // overwrite the row.
    switch (depth_) {
      case 32:
        StepRow32(s, d, w, hStep_);
        break;
      case 24:
        StepRow24(s, d, w, hStep_);
        break;
      case 16:
        StepRow16(s, d, w, hStep_, destRowBytes_);
        break;
      case 8:
        StepRow8(s, d, w, hStep_, destRowBytes_);
        break;
      case 4:
        StepPackedRow(s, d, w, 4, hStep_);
        break;
      case 2:
        StepPackedRow(s, d, w, 2, hStep_);
        break;
      case 1:
        StepOneBitRow(s, d, w, hStep_, orInto);
        break;
    }
  }

  int depth_;
  StretchJob job_;
  std::size_t destRowBytes_;
  std::uint32_t hStep_;
  std::uint32_t vStep_;
  std::size_t previousSourceRow_ = 0;
};

StretchJob StandardJob(int depth, const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight,
                       std::uint8_t* dest, std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow,
                       std::uint16_t rowCount) {
  StretchJob job;
  job.source = source;
  // Both strides are the standard row length for their width and are positive, so rows lie one
  // after another, top-down.
  job.sourceStride = static_cast<std::ptrdiff_t>(SourceRowBytes(depth, sourceWidth));
  job.sourceWidth = sourceWidth;
  job.sourceHeight = sourceHeight;
  job.dest = dest;
  job.destStride = static_cast<std::ptrdiff_t>(SourceRowBytes(depth, destWidth));
  job.destWidth = destWidth;
  job.destHeight = destHeight;
  job.firstRow = firstRow;
  job.rowCount = rowCount;
  return job;
}

}  // namespace

void Stretch(int depth, const StretchJob& job) {
  // Nothing is written when the depth gives no bytes for a one-pixel row, any size is zero, the
  // band starts at or past the scaled image's end, or no rows are asked for.
  if (SourceRowBytes(depth, 1) == 0 || job.sourceWidth == 0 || job.sourceHeight == 0 || job.destWidth == 0 ||
      job.destHeight == 0 || job.firstRow >= job.destHeight || job.rowCount == 0) {
    return;
  }
  Stretcher(depth, job).Run();
}

#define VELMOR_STRETCH_ROUTINE(name, depth)                                                                          \
  void name(const std::uint8_t* source, std::uint16_t sourceWidth, std::uint16_t sourceHeight, std::uint8_t* dest,   \
            std::uint16_t destWidth, std::uint16_t destHeight, std::uint16_t firstRow, std::uint16_t rowCount) {     \
    Stretch(depth,                                                                                                   \
            StandardJob(depth, source, sourceWidth, sourceHeight, dest, destWidth, destHeight, firstRow, rowCount)); \
  }
VELMOR_STRETCH_ROUTINE(Stretch32, 32)
VELMOR_STRETCH_ROUTINE(Stretch24, 24)
VELMOR_STRETCH_ROUTINE(Stretch16, 16)
VELMOR_STRETCH_ROUTINE(Stretch8, 8)
VELMOR_STRETCH_ROUTINE(Stretch4, 4)
VELMOR_STRETCH_ROUTINE(Stretch2, 2)
VELMOR_STRETCH_ROUTINE(Stretch1, 1)
#undef VELMOR_STRETCH_ROUTINE

}  // namespace movielib::imaging
