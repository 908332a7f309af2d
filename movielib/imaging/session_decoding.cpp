// Decoding a sample through a session's codec and drawing what it leaves:
// whole, or band by band over the clip box, into the buffers, a caller's
// buffer, a surface or video memory.
#include <algorithm>
#include <cstring>

#include "imaging/blit_paths.h"
#include "imaging/colour_maps.h"
#include "imaging/decompression_session.h"
#include "imaging/display_info.h"
#include "imaging/palette_tracking.h"
#include "imaging/pixel_rows.h"
#include "imaging/session_codecs.h"
#include "imaging/session_internals.h"
#include "imaging/surface_access.h"

namespace movielib::imaging {
namespace {

// The translation is rebuilt only when the palette sequence changed or none is held. The old one
// is disposed only after a new one is made, so a failure leaves the previous translation in use.
void RefreshTranslation(DecompressionSession& s) {
  const std::uint16_t sequence = UpdatePaletteTranslation();
  if (sequence == s.params.paletteSequence && s.translation != nullptr) return;
  s.params.paletteSequence = sequence;
  std::uint8_t* fresh = MakeTranslation(s);
  if (fresh == nullptr) return;
  Services().DisposeColorTranslation(s.translation);
  s.translation = fresh;
  s.params.translation = fresh;
}

// The length comes from the display mode and the description's depth. When that pair has no size,
// the 8-bit DIB size is used instead.
std::span<const std::uint8_t> TranslationSpan(const DecompressionSession& s) {
  if (s.translation == nullptr) return {};
  const DisplayInfo* display = CurrentDisplay();
  const DisplayMode mode = display != nullptr ? display->mode : DisplayMode::kDib;
  std::size_t bytes = ColorTranslationBytes(mode, s.native.depth);
  if (bytes == 0) bytes = ColorTranslationBytes(DisplayMode::kDib, 8);
  return {s.translation, bytes};
}

void WaitWhileBusy(DecompressionSession& s) {
  CinInstanceArgs busy{s.codec};
  while (s.codec != 0 && CodecCall(kCodecBusy, &busy) > 0) {
  }
}

// Bounds are left, top, right, bottom in image coordinates. The codec is waited on until idle
// before the decode call.
std::int32_t Decode(DecompressionSession& s, int firstRow, int lastRow, int left, int right) {
  s.params.firstRow = firstRow;
  s.params.lastRow = lastRow;
  s.pixelMap.bounds[0] = left;
  s.pixelMap.bounds[1] = firstRow;
  s.pixelMap.bounds[2] = right;
  s.pixelMap.bounds[3] = lastRow;
  WaitWhileBusy(s);
  s.params.instance = s.codec;
  return CodecCall(kCodecDecode, &s.params);
}

// 16.16 fixed point to the nearest integer, halves rounding up. Example: 0x18000 gives 2.
LONG Rounded(std::int64_t value) { return static_cast<LONG>((value + 0x8000) >> 16); }

// Output mode 1 with an image taller than the codec's bands: band by band,
// each drawn as soon as it is decoded, only the part the clip box shows.
std::int32_t DecompressBanded(DecompressionSession& s, HDC dc, GrownBuffer& image, int destWidth, int destHeight) {
  // An empty clip, a clip error or a destination size of 0 draws nothing and returns 0.
  RECT clip;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind == NULLREGION || clipKind == ERROR || destWidth <= 0 || destHeight <= 0) return 0;
  const std::int64_t width = s.native.width;
  const std::int64_t height = s.native.height;
  // Image columns and rows under the clip box; factors in 64 bits.
  const std::int64_t xFactor = (width << 16) / destWidth;
  const std::int64_t yFactor = (height << 16) / destHeight;
  std::int64_t left = std::max<std::int64_t>(xFactor * clip.left >> 16, 0);
  std::int64_t right = std::min<std::int64_t>((xFactor * clip.right + 0xFFFF) >> 16, width);
  std::int64_t top = std::max<std::int64_t>(yFactor * clip.top >> 16, 0);
  std::int64_t bottom = std::min<std::int64_t>((yFactor * clip.bottom + 0xFFFF) >> 16, height);
  const int depth = SessionImageDepth(&s);
  if (depth < 8) left = 0, right = width;  // packed rows are decoded whole
  if (left >= right || top >= bottom) return 0;

  // Held at 1 or more so the capacity division below never divides by zero.
  const std::size_t rowBytes = std::max<std::size_t>(SourceRowBytes(depth, static_cast<std::size_t>(right - left)), 1);
  const std::int64_t step = std::max<std::int16_t>(s.decodeParams.bandStep, 1);
  std::int64_t bandRows = bottom - top;
  // Band rows are limited to what the buffer holds, rounded down to a multiple of the codec's
  // step, with at least 1. Example: room for 37 rows with step 8 gives 32.
  if (static_cast<std::size_t>(bandRows) > image.size() / rowBytes)
    bandRows = std::max<std::int64_t>(static_cast<std::int64_t>(image.size() / rowBytes) / step * step, 1);

  POINT saved{};
  GetViewportOrgEx(dc, &saved);
  const std::int64_t xBack = (std::int64_t{destWidth} << 16) / width;
  const std::int64_t yBack = (std::int64_t{destHeight} << 16) / height;
  const LONG destLeft = Rounded(left * xBack);
  const LONG destRight = Rounded(right * xBack);
  std::int32_t result = 0;
  bool first = true;
  for (std::int64_t row = top; row < bottom;) {
    // The first band ends on a step boundary, so the others start on one.
    std::int64_t end = first ? std::min(bottom, (row / step) * step + bandRows) : std::min(bottom, row + bandRows);
    // When bandRows is less than top's offset into its step, the rounded end falls at or before
    // row, so a plain band of bandRows is used instead.
    if (end <= row) end = std::min(bottom, row + bandRows);
    s.params.flags = first ? kCodecFirstBand : 0;
    s.params.image = image.data();
    result = Decode(s, static_cast<int>(row), static_cast<int>(end), static_cast<int>(left), static_cast<int>(right));
    if (result != 0) break;
    const LONG destTop = Rounded(row * yBack);
    const LONG destBottom = Rounded(end * yBack);
    // The viewport is moved so DrawImage draws at the band's destination origin. It is restored
    // after the loop, also after a break on error.
    SetViewportOrgEx(dc, saved.x + destLeft, saved.y + destTop, nullptr);
    RefreshTranslation(s);
    result = DrawImage(dc, image.data(), depth, static_cast<int>(right - left), static_cast<int>(end - row),
                       destRight - destLeft, destBottom - destTop, TranslationSpan(s));
    if (result != 0) break;
    first = false;
    row = end;
  }
  SetViewportOrgEx(dc, saved.x, saved.y, nullptr);
  return result;
}

bool Banded(const DecompressionSession& s) {
  return s.outputMode == kOutputPlain && s.imageBufferSize < s.plainBufferSize;
}

// Plain output is scaled from native to destination size with the translation. Screen and direct
// output without a surface use the screen-format blit at destination size with the codec's band
// rows. With a surface, the image is copied inside the access bracket and 0 is returned.
std::int32_t DrawImageOfSession(DecompressionSession& s, HDC dc, const std::uint8_t* image, int destWidth,
                                int destHeight) {
  switch (s.outputMode) {
    case kOutputPlain:
      RefreshTranslation(s);
      return DrawImage(dc, image, SessionImageDepth(&s), s.native.width, s.native.height, destWidth, destHeight,
                       TranslationSpan(s));
    case kOutputScreen:
    case kOutputDirect:
      if (s.surface == 0) return DrawScreenFormatImage(dc, image, destWidth, destHeight, s.params.bandRows);
      BeginSurfaceAccess(s, dc, destWidth, destHeight);
      DrawToSurface({s.surfaceAccess, s.params.pixelFormat, s.native.width, s.bytesPerPixel}, image, s.native.height,
                    s.params.bandRows);
      EndSurfaceAccess(s);
      return 0;
    default:
      return kSessionBadSession;
  }
}

}  // namespace

// Fits the buffers, fills the parameter block, then decodes banded, straight to video memory, or
// whole and draws. pending becomes true only after a whole decode outside direct mode.
std::int32_t DecompressFrame(DecompressionSession* session, HDC dc, const std::uint8_t* data, std::uint32_t size,
                             GrownBuffer& image, GrownBuffer& mask, int destWidth, int destHeight, bool* pending,
                             bool decodeOnly) {
  if (!IsDecompressionSession(session)) return kSessionBadSession;
  DecompressionSession& s = *session;
  if (pending != nullptr) *pending = false;
  // A decode-only call is never banded.
  const bool banded = Banded(s) && !decodeOnly;
  if (s.outputMode != kOutputDirect) {
    // A decode that is not drawn at once keeps the whole image.
    const std::size_t wanted = Banded(s) && decodeOnly ? s.plainBufferSize : s.imageBufferSize;
    if (!image.Fit(wanted)) return kSessionNoMemory;
    // A mask buffer is needed only by codecs that write video memory, and it is zeroed when the
    // session is direct.
    if ((s.decodeParams.flags & kCodecWritesVideoMemory) != 0) {
      if (!mask.Fit(s.maskBufferSize)) return kSessionNoMemory;
      if (s.direct) std::memset(mask.data(), 0, mask.size());
    }
  }
  // Plain output refreshes its translation later, when it draws.
  if (s.outputMode == kOutputScreen || s.outputMode == kOutputDirect) RefreshTranslation(s);
  s.params.dc = dc;
  s.params.data = data;
  s.params.sampleSize = size;
  s.params.image = image.data();
  s.pixelMap.mask = mask.data();
  s.params.flags = decodeOnly ? kCodecDecodeOnly : kCodecDecodeAndDraw;
  if (banded) return DecompressBanded(s, dc, image, destWidth, destHeight);
  // In direct mode the codec writes the display during the decode itself, inside the surface
  // access bracket; nothing is drawn afterwards.
  if (s.outputMode == kOutputDirect) {
    BeginSurfaceAccess(s, dc, destWidth, destHeight);
    const std::int32_t error = Decode(s, 0, s.native.height, 0, s.native.width);
    EndSurfaceAccess(s);
    return error;
  }
  if (const std::int32_t error = Decode(s, 0, s.native.height, 0, s.native.width); error != 0) return error;
  if (pending != nullptr) *pending = true;
  if (decodeOnly) return 0;
  // The masked direct draw is tried first; only kBlitBadDepth falls through to the ordinary draw.
  if (const std::int32_t masked = DrawMaskedDirect(s, dc, image.data(), mask.data(), destWidth, destHeight);
      masked != kBlitBadDepth)
    return masked;
  return DrawImageOfSession(s, dc, image.data(), destWidth, destHeight);
}

// A null DC and decode-only, so the whole image stays in the buffer; pending is discarded.
std::int32_t DecompressFrameToOffscreen(DecompressionSession* session, const std::uint8_t* data, std::uint32_t size,
                                        GrownBuffer& image, GrownBuffer& mask) {
  bool pending = false;
  return DecompressFrame(session, nullptr, data, size, image, mask, 0, 0, &pending, true);
}

// The codec writes rows 0 to height into the caller's buffer. Its size is not checked here.
std::int32_t DecompressFrameToBuffer(DecompressionSession* session, const std::uint8_t* data, std::uint32_t size,
                                     std::uint8_t* buffer) {
  if (!IsDecompressionSession(session)) return kSessionBadSession;
  DecompressionSession& s = *session;
  if (s.outputMode != kOutputPlain) return kSessionNotPlain;
  if (buffer == nullptr) return kSessionNoMemory;
  s.params.dc = nullptr;
  s.params.data = data;
  s.params.sampleSize = size;
  s.params.image = buffer;
  s.params.flags = kCodecDecodeToCaller;
  return Decode(s, 0, s.native.height, 0, s.native.width);
}

std::int32_t DrawDecompressedFrame(DecompressionSession* session, HDC dc, const std::uint8_t* image, int destWidth,
                                   int destHeight) {
  if (!IsDecompressionSession(session) || image == nullptr) return kSessionBadSession;
  return DrawImageOfSession(*session, dc, image, destWidth, destHeight);
}

}  // namespace movielib::imaging
