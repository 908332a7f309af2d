// A decoded picture's planes turned into pixels: every pixel of every row
// width and height gets its BT.601 colour; every format takes each
// channel's top bits in its mask; the vector kernels give every colour
// exactly what the plain ones give; and a kept copy of planes with wide
// strides shows the same pixels as the planes themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kept_picture.h"
#include "picture_pixels.h"
#include "yuv_kernels.h"

namespace mpeg_component {
namespace {

// Planes of a picture with every value, extremes included, in a scattered
// order; strides may be wider than the picture, as the decoder's are.
struct TestPlanes {
  std::uint32_t width, height, yStride, chromaStride;
  std::vector<std::uint8_t> y, u, v;

  TestPlanes(std::uint32_t w, std::uint32_t h, std::uint32_t extra = 0)
      : width(w), height(h), yStride(w + extra), chromaStride((w + 1) / 2 + extra / 2) {
    const std::uint32_t chromaRows = (h + 1) / 2;
    y.resize(std::size_t{yStride} * h);
    u.resize(std::size_t{chromaStride} * chromaRows);
    v.resize(u.size());
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<std::uint8_t>(i * 97 + 13);
    for (std::size_t i = 0; i < u.size(); ++i) {
      u[i] = static_cast<std::uint8_t>(i * 59 + (i % 2 == 0 ? 0 : 255));
      v[i] = static_cast<std::uint8_t>(255 - i * 31);
    }
  }
  PicturePlanes Planes() const { return {y.data(), u.data(), v.data(), yStride, chromaStride, width, height}; }
};

std::uint32_t PixelAt(const std::vector<std::uint8_t>& pixels, const ScreenFormat& format, std::uint32_t width,
                      std::uint32_t row, std::uint32_t x) {
  const std::uint8_t* at = pixels.data() + row * RowBytesOf(width, format) + x * (format.bits / 8);
  if (format.bits == 16) return static_cast<std::uint32_t>(at[0] | at[1] << 8);
  std::uint32_t pixel;
  std::memcpy(&pixel, at, 4);
  return pixel;
}

TEST(MpegPicturePixels, EveryPixelOfEverySizeGetsItsColour) {
  // Widths around the vector kernels' groups of 32, odd heights whose last
  // row has a chroma row to itself.
  for (std::uint32_t width : {1u, 2u, 7u, 8u, 9u, 16u, 21u, 31u, 32u, 33u, 63u, 64u, 66u, 352u}) {
    for (std::uint32_t height : {1u, 3u, 4u}) {
      const TestPlanes planes(width, height);
      std::vector<std::uint8_t> pixels;
      const ScreenFormat plain;
      PlanesToPixels(planes.Planes(), plain, &pixels);
      ASSERT_EQ(pixels.size(), std::size_t{width} * height * 4);
      int worst = 0;
      for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const double luma = 1.164383 * (planes.y[row * width + x] - 16);
          const double cb = planes.u[row / 2 * planes.chromaStride + x / 2] - 128;
          const double cr = planes.v[row / 2 * planes.chromaStride + x / 2] - 128;
          const double expected[3] = {luma + 2.017232 * cb, luma - 0.391762 * cb - 0.812968 * cr,
                                      luma + 1.596027 * cr};
          const std::uint8_t* shown = pixels.data() + (std::size_t{row} * width + x) * 4;
          for (int c = 0; c < 3; ++c) {
            const int want = static_cast<int>(std::lround(std::fmin(std::fmax(expected[c], 0.0), 255.0)));
            worst = std::max(worst, std::abs(shown[c] - want));
          }
          EXPECT_EQ(shown[3], 0);
        }
      }
      EXPECT_LE(worst, 1) << width << " x " << height;
    }
  }
}

// A channel's 8-bit value in a mask: its top bits, or for a mask of more
// than 8 bits the whole value at the mask's top.
std::uint32_t InMask(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  return width >= 8 ? value << (shift + width - 8) : (value >> (8 - width)) << shift;
}

TEST(MpegPicturePixels, EveryFormatTakesEachChannelsTopBits) {
  const ScreenFormat formats[] = {
      {16, 0x7C00, 0x03E0, 0x001F},          // 5-5-5
      {16, 0xF800, 0x07E0, 0x001F},          // 5-6-5
      {16, 0x001F, 0x07E0, 0xF800},          // 5-6-5, blue on top
      {16, 0x0F00, 0x00F0, 0x000F},          // 4-4-4
      {32, 0x0000FF, 0x00FF00, 0xFF0000},    // 8-8-8, red in the low byte
      {32, 0x3FF00000, 0x000FFC00, 0x3FF},   // 10-10-10
      {32, 0xFF000000, 0x00FF0000, 0},       // no blue
  };
  for (const ScreenFormat& format : formats) {
    for (std::uint32_t width : {5u, 32u, 77u}) {
      const TestPlanes planes(width, 3);
      std::vector<std::uint8_t> plain, pixels;
      PlanesToPixels(planes.Planes(), ScreenFormat{}, &plain);
      PlanesToPixels(planes.Planes(), format, &pixels);
      ASSERT_EQ(pixels.size(), RowBytesOf(width, format) * 3);
      int wrong = 0;
      for (std::uint32_t row = 0; row < 3; ++row) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::uint32_t bgr = PixelAt(plain, ScreenFormat{}, width, row, x);
          const std::uint32_t want = InMask(bgr >> 16 & 0xFF, format.red) | InMask(bgr >> 8 & 0xFF, format.green) |
                                     InMask(bgr & 0xFF, format.blue);
          if (PixelAt(pixels, format, width, row, x) != (format.bits == 16 ? want & 0xFFFF : want)) ++wrong;
        }
        // A 16-bit row of an odd width ends in two bytes of padding.
        const std::size_t used = std::size_t{width} * (format.bits / 8);
        for (std::size_t b = used; b < RowBytesOf(width, format); ++b) {
          EXPECT_EQ(pixels[row * RowBytesOf(width, format) + b], 0);
        }
      }
      EXPECT_EQ(wrong, 0) << std::hex << format.red << " " << format.green << " " << format.blue << std::dec
                          << ", width " << width;
    }
  }
}

// Every luma value against every pair of chroma values, in both rows of a
// pair and both pixel sizes: each vector form the processor has (then the
// plain one for the rest) against the plain kernels alone.
TEST(MpegPicturePixels, TheVectorKernelsGiveEveryColourThePlainOnes) {
  std::vector<const YuvKernels*> forms;
  for (const YuvKernels* form : {Avx2YuvKernels(), Avx512YuvKernels()}) {
    if (form != nullptr) forms.push_back(form);
  }
  if (forms.empty()) GTEST_SKIP() << "this processor has no vector form";
  // Chroma sample i has cr = i (mod 256), so a row pair covers every cr;
  // its two pixels in the two rows take four luma values in a run that
  // moves on by four a pass, and differs from sample to sample, so that a
  // pixel given its neighbour's values shows.
  constexpr std::uint32_t kWidth = 512 + 50;  // whole groups and a rest
  std::vector<std::uint8_t> cb((kWidth + 1) / 2), cr(cb.size());
  for (std::size_t i = 0; i < cr.size(); ++i) cr[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> luma[2] = {std::vector<std::uint8_t>(kWidth), std::vector<std::uint8_t>(kWidth)};
  const PixelPlaces places[] = {
      {PlaceOfMask(0x7C00), PlaceOfMask(0x03E0), PlaceOfMask(0x001F)},
      {PlaceOfMask(0xFF0000), PlaceOfMask(0x00FF00), PlaceOfMask(0x0000FF)},
      {PlaceOfMask(0x3FF00000), PlaceOfMask(0x000FFC00), PlaceOfMask(0)},
  };
  std::vector<std::uint16_t> vector16(2 * kWidth), plain16(2 * kWidth);
  std::vector<std::uint32_t> vector32(2 * kWidth), plain32(2 * kWidth);
  std::uint16_t* const vectorRows16[2] = {vector16.data(), vector16.data() + kWidth};
  std::uint16_t* const plainRows16[2] = {plain16.data(), plain16.data() + kWidth};
  std::uint32_t* const vectorRows32[2] = {vector32.data(), vector32.data() + kWidth};
  std::uint32_t* const plainRows32[2] = {plain32.data(), plain32.data() + kWidth};
  std::vector<int> wrong(forms.size());
  for (int blue = 0; blue < 256; ++blue) {
    std::fill(cb.begin(), cb.end(), static_cast<std::uint8_t>(blue));
    for (int run = 0; run < 64; ++run) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        for (int r = 0; r < 2; ++r) {
          luma[r][x] = static_cast<std::uint8_t>(x / 2 * 37 + 4 * run + 2 * r + x % 2);
        }
      }
      const PixelPlaces& place = places[(blue + run) % 3];
      const YuvRows rows{{luma[0].data(), luma[1].data()}, cb.data(), cr.data(), kWidth, 2};
      PlainYuvKernels().rows16(rows, place, plainRows16);
      PlainYuvKernels().rows32(rows, place, plainRows32);
      for (std::size_t f = 0; f < forms.size(); ++f) {
        ConvertYuvRows(rows, place, vectorRows16, forms[f]);
        ConvertYuvRows(rows, place, vectorRows32, forms[f]);
        if (vector16 != plain16 || vector32 != plain32) ++wrong[f];
      }
    }
  }
  for (std::size_t f = 0; f < forms.size(); ++f) EXPECT_EQ(wrong[f], 0) << forms[f]->name << ": row pairs that differ";
  // One row alone (an odd picture's last) leaves the second row's pixels be.
  const YuvRows one{{luma[0].data(), nullptr}, cb.data(), cr.data(), kWidth, 1};
  std::uint32_t* const plainRow[2] = {plain32.data(), nullptr};
  PlainYuvKernels().rows32(one, places[1], plainRow);
  for (const YuvKernels* form : forms) {
    std::vector<std::uint32_t> alone(2 * kWidth, 0xDEADBEEF);
    std::uint32_t* const aloneRows[2] = {alone.data(), nullptr};
    ConvertYuvRows(one, places[1], aloneRows, form);
    EXPECT_TRUE(std::equal(alone.begin(), alone.begin() + kWidth, plain32.begin())) << form->name;
    EXPECT_TRUE(std::all_of(alone.begin() + kWidth, alone.end(), [](std::uint32_t p) { return p == 0xDEADBEEF; }))
        << form->name;
  }
}

TEST(MpegPicturePixels, AKeptPictureShowsAsItsPlanes) {
  for (std::uint32_t width : {33u, 90u, 352u}) {
    for (std::uint32_t height : {1u, 31u, 62u}) {
      // Strides as the decoder's: rows of the coded width, wider than the picture.
      const TestPlanes planes(width, height, 16 + width % 16);
      KeptPicture kept;
      kept.CopyFrom(planes.Planes());
      EXPECT_EQ(kept.Width(), width);
      EXPECT_EQ(kept.Height(), height);
      std::vector<std::uint8_t> direct, fromKept;
      const ScreenFormat format{16, 0xF800, 0x07E0, 0x001F};
      PlanesToPixels(planes.Planes(), format, &direct);
      PlanesToPixels(kept.Planes(), format, &fromKept);
      EXPECT_EQ(direct, fromKept) << width << " x " << height;
    }
  }
}

}  // namespace
}  // namespace mpeg_component
