/*
 * Converts between the layer's gdi::Surface buffers and DirectDraw pixel formats. OfferedDepth
 * accepts only the formats the layer can hold and maps each to a bit depth. MakeOffscreenPixels
 * builds a buffer of that depth with 4-byte row alignment, and PixelFormatOf describes an existing
 * buffer back, reporting any depth of 8 or less as palette-indexed with no masks.
 */
#include "ddraw/pixel_format.h"

namespace platform::ddraw {
namespace {

constexpr int kRowAlignment = 4;

struct Masks {
  DWORD red, green, blue;
};
constexpr Masks kMasks555{0x7C00, 0x03E0, 0x001F};
constexpr Masks kMasks565{0xF800, 0x07E0, 0x001F};
constexpr Masks kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

bool HasMasks(const DDPIXELFORMAT& format, const Masks& masks) {
  return format.dwRBitMask == masks.red && format.dwGBitMask == masks.green && format.dwBBitMask == masks.blue;
}

// The layer's depth for a format, 0 when not offered.
int OfferedDepth(const DDPIXELFORMAT& format) {
  constexpr DWORD kKnown = DDPF_RGB | DDPF_PALETTEINDEXED8;
  // The format must carry DDPF_RGB and no flag other than DDPF_RGB and DDPF_PALETTEINDEXED8.
  if ((format.dwFlags & DDPF_RGB) == 0 || (format.dwFlags & ~kKnown) != 0) return 0;
  const bool indexed = (format.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  switch (format.dwRGBBitCount) {
    case 8: return indexed ? 8 : 0;
    // At 16 bits either 5-5-5 or 5-6-5 masks are accepted; at 24 and 32 bits only 8-8-8, and an
    // indexed flag refuses all three.
    case 16: return !indexed && (HasMasks(format, kMasks555) || HasMasks(format, kMasks565)) ? 16 : 0;
    case 24:
    case 32: return !indexed && HasMasks(format, kMasks888) ? static_cast<int>(format.dwRGBBitCount) : 0;
    default: return 0;
  }
}

}  // namespace

DDPIXELFORMAT PixelFormatOf(const gdi::Surface& pixels) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  format.dwRGBBitCount = static_cast<DWORD>(pixels.bitsPerPixel);
  if (pixels.bitsPerPixel <= 8) {
    format.dwFlags |= DDPF_PALETTEINDEXED8;
    return format;
  }
  format.dwRBitMask = pixels.redMask;
  format.dwGBitMask = pixels.greenMask;
  format.dwBBitMask = pixels.blueMask;
  return format;
}

std::optional<gdi::Surface> MakeOffscreenPixels(int width, int height, const DDPIXELFORMAT& format) {
  const int depth = OfferedDepth(format);
  if (depth == 0) return std::nullopt;
  gdi::Surface pixels = gdi::MakeSurface(width, height, depth, kRowAlignment);
  if (depth == 8) pixels.usesSystemPalette = true;
  // Only 16 bits offers two layouts, so the requested masks are copied to the buffer to tell them
  // apart.
  if (depth == 16) gdi::SetRgbMasks(pixels, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
  return pixels;
}

}  // namespace platform::ddraw
