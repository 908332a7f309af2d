#include "yuv_kernels.h"

#include <algorithm>
#include <bit>

namespace mpeg_component {
namespace {

using namespace bt601;

template <typename Pixel>
inline Pixel PixelOf(int luma, int cb, int cr, const PixelPlaces& places) {
  const int y = (luma - 16) * kLuma + kRound;
  const auto placed = [](int sum, const ChannelPlace& place) {
    return static_cast<std::uint32_t>(std::clamp(sum >> kShift, 0, 255)) >> place.down << place.up;
  };
  return static_cast<Pixel>(placed(y + kRedFromCr * cr, places.red) |
                            placed(y + kGreenFromCb * cb + kGreenFromCr * cr, places.green) |
                            placed(y + kBlueFromCb * cb, places.blue));
}

// Pixel by pixel, in pairs that share their chroma sample (a loop the
// compiler can vectorise).
template <typename Pixel>
std::uint32_t PlainRows(const YuvRows& rows, const PixelPlaces& places, Pixel* const out[2]) {
  const std::uint32_t pairs = rows.width / 2;
  for (int r = 0; r < rows.count; ++r) {
    const std::uint8_t* __restrict luma = rows.luma[r];
    const std::uint8_t* __restrict cbs = rows.cb;
    const std::uint8_t* __restrict crs = rows.cr;
    Pixel* __restrict to = out[r];
    for (std::uint32_t i = 0; i < pairs; ++i) {
      const int cb = cbs[i] - 128;
      const int cr = crs[i] - 128;
      to[2 * i] = PixelOf<Pixel>(luma[2 * i], cb, cr, places);
      to[2 * i + 1] = PixelOf<Pixel>(luma[2 * i + 1], cb, cr, places);
    }
    if (rows.width % 2 != 0) {
      to[rows.width - 1] = PixelOf<Pixel>(luma[rows.width - 1], cbs[pairs] - 128, crs[pairs] - 128, places);
    }
  }
  return rows.width;
}

// The rows from pixel `done` (even) on.
YuvRows RowsFrom(const YuvRows& rows, std::uint32_t done) {
  return {{rows.luma[0] + done, rows.count > 1 ? rows.luma[1] + done : nullptr},
          rows.cb + done / 2,
          rows.cr + done / 2,
          rows.width - done,
          rows.count};
}

// The next narrower vector form, whose groups are half as wide.
const YuvKernels* NarrowerThan(const YuvKernels* form) {
  return form != nullptr && form == Avx512YuvKernels() ? Avx2YuvKernels() : nullptr;
}

// Each form does the whole groups of what the one before left: a width
// such as 352 leaves half a group of the widest form, which the plain
// kernels would take several times as long for as a narrower form does.
template <typename Pixel, typename Kernel>
void Convert(const YuvRows& rows, const PixelPlaces& places, Pixel* const out[2], const YuvKernels* vector,
             Kernel vectorKernel) {
  std::uint32_t done = 0;
  for (const YuvKernels* form = vector; form != nullptr && done < rows.width; form = NarrowerThan(form)) {
    Pixel* const rest[2] = {out[0] + done, rows.count > 1 ? out[1] + done : nullptr};
    done += (form->*vectorKernel)(RowsFrom(rows, done), places, rest);
  }
  if (done >= rows.width) return;
  Pixel* const rest[2] = {out[0] + done, rows.count > 1 ? out[1] + done : nullptr};
  PlainRows(RowsFrom(rows, done), places, rest);
}

}  // namespace

ChannelPlace PlaceOfMask(std::uint32_t mask) {
  if (mask == 0) return {};
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  if (width >= 8) return {0, shift + width - 8};
  return {8 - width, shift};
}

const YuvKernels* VectorYuvKernels() {
  static const YuvKernels* widest = Avx512YuvKernels() != nullptr ? Avx512YuvKernels() : Avx2YuvKernels();
  return widest;
}

const YuvKernels& PlainYuvKernels() {
  static const YuvKernels plain{"plain", PlainRows<std::uint16_t>, PlainRows<std::uint32_t>};
  return plain;
}

void ConvertYuvRows(const YuvRows& rows, const PixelPlaces& places, std::uint16_t* const out[2],
                    const YuvKernels* vector) {
  Convert(rows, places, out, vector, &YuvKernels::rows16);
}

void ConvertYuvRows(const YuvRows& rows, const PixelPlaces& places, std::uint32_t* const out[2],
                    const YuvKernels* vector) {
  Convert(rows, places, out, vector, &YuvKernels::rows32);
}

}  // namespace mpeg_component
