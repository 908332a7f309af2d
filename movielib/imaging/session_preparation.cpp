// Preparing a session for its destination: the output mode (a surface
// component for a scaled image when the settings allow, else the display's
// own roads), the codec chosen for it, and the buffer sizes of what the
// codec delivers.
#include <algorithm>
#include <cstring>

#include "imaging/blit_paths.h"
#include "imaging/decompression_session.h"
#include "imaging/display_info.h"
#include "imaging/session_codecs.h"
#include "imaging/session_internals.h"
#include "imaging/video_hardware.h"

namespace movielib::imaging {
namespace {

// Plain images larger than this may be decoded in bands, and a banded plain buffer is never made
// smaller than this.
constexpr std::size_t kBandedPlainLimit = 0x20000;

// Example: RoundUp(13, 4) = 16; multiple must not be 0.
std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The buffer sizes of the output kind the codec delivers.
std::int32_t SizeBuffers(DecompressionSession& s, int scaleClass) {
  // Negative codec values are clamped, so granularity is at least 1 and the header at least 0.
  const CinCodecDecodeParams& d = s.decodeParams;
  const std::size_t granularity = std::max<std::int16_t>(d.bandGranularity, 1);
  const std::size_t header = static_cast<std::size_t>(std::max<std::int16_t>(d.headerBytes, 0));
  const auto width = static_cast<std::size_t>(std::max<std::int16_t>(s.native.width, 0));
  const auto height = static_cast<std::size_t>(std::max<std::int16_t>(s.native.height, 0));
  switch (s.outputMode) {
    case kOutputDirect:
      return 0;
    case kOutputScreen: {
      // Screen rows are padded to an even byte count. Double scale doubles both row bytes and
      // rows; half scale halves them, keeping rows even.
      std::size_t rowBytes = RoundUp(width * static_cast<std::size_t>(s.bytesPerPixel), 2);
      std::size_t rows = height;
      if (scaleClass == kScaleDouble) rowBytes *= 2, rows *= 2;
      if (scaleClass == kScaleHalf) rowBytes = RoundUp(rowBytes / 2, 2), rows /= 2;
      rowBytes = std::max<std::size_t>(rowBytes, 1);
      // A band never 0 rows, even when one granule of rows is wider than a
      // segment.
      const std::size_t bandRows = std::max(
          (kBandSegment - std::min(header, kBandSegment)) / (granularity * rowBytes) * granularity, granularity);
      // Example: header 40, granularity 4 and rowBytes 30 give floor((segment - 40) / 120) * 4
      // rows, capped at 0xFFFF.
      s.params.bandRows = static_cast<std::uint16_t>(std::min<std::size_t>(bandRows, 0xFFFF));
      const std::size_t total = RoundUp(rows, granularity);
      const std::size_t fullBands = total / bandRows;
      const std::size_t lastRows = total % bandRows;
      // Every full band before the last uses a whole segment, and the last band only its rows.
      // Example: bandRows 10 and 25 rows give 2 segments plus 5 rows; 20 rows give 1 segment plus
      // 10 rows.
      s.imageBufferSize = lastRows == 0 ? (fullBands == 0 ? 0 : (fullBands - 1) * kBandSegment + bandRows * rowBytes)
                                        : fullBands * kBandSegment + lastRows * rowBytes;
      s.imageBufferSize += header;
      // One mask segment for each image segment begun.
      s.maskBufferSize = (s.imageBufferSize + kBandSegment - 1) / kBandSegment * kMaskSegment;
      return 0;
    }
    case kOutputPlain: {
      const int depth = std::max<std::int16_t>(d.depth, 1);
      // Rows are rounded up to whole bytes, and padded to 4 bytes except at depth 24; 4 spare
      // bytes follow the header.
      std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
      if (depth != 24) rowBytes = RoundUp(rowBytes, 4);
      s.plainBufferSize = RoundUp(height, granularity) * rowBytes + header + 4;
      s.imageBufferSize = s.plainBufferSize;
      const auto bandHeight = static_cast<std::size_t>(std::max<std::int16_t>(d.bandHeight, 0));
      // When the whole image passes the limit and the codec's bands are shorter than the image,
      // only one band is buffered, never below the limit. This is what Banded later detects.
      if (s.plainBufferSize > kBandedPlainLimit && bandHeight != 0 && height > bandHeight)
        s.imageBufferSize = std::max(bandHeight * rowBytes + header + 4, kBandedPlainLimit);
      return 0;
    }
    default:
      return kSessionBadSession;
  }
}

// Tries the surface components for a scaled destination: true when one
// serves and the codec fits it.
bool PrepareForSurface(DecompressionSession& s, bool offscreen) {
  // An open surface is kept only while its rectangle equals the native image rectangle; otherwise
  // it is closed and the search starts again.
  const RECT image{0, 0, s.native.width, s.native.height};
  const bool sameRect = s.surfaceRect.left == image.left && s.surfaceRect.top == image.top &&
                        s.surfaceRect.right == image.right && s.surfaceRect.bottom == image.bottom;
  if (s.surface == 0 || !sameRect) {
    if (s.surface != 0) Services().CloseComponentInstance(s.surface);
    s.surface = 0;
    s.surfaceAccess = nullptr;
    char name[80] = "None";
    char description[82] = "Not directly supported";
    ComponentPattern pattern;
    pattern.type = CIN_FOUR_CC('S', 'U', 'R', 'F');
    for (ComponentId c = Services().FindNextComponent(0, pattern); c != 0 && c != kRegistryUnreachable;
         c = Services().FindNextComponent(c, pattern)) {
      const ComponentInstance instance = Services().OpenComponent(c);
      if (instance == 0 || instance == kRegistryUnreachable) continue;
      RECT kept = image;
      // The surface may change kept. The stored value is what the next call compares, so a surface
      // that changed it is searched for again on every call.
      SurfaceGetInfo(instance, &kept, nullptr);
      char n[80] = {};
      char d[82] = {};
      if (FrameBufferAccessProc access = Services().SurfaceOpenAccess(instance, 0, n, d)) {
        s.surface = instance;
        s.surfaceAccess = access;
        s.surfaceRect = kept;
        std::memcpy(name, n, sizeof name);
        std::memcpy(description, d, sizeof description);
        // A component may fill both texts to the end, so both are terminated here.
        name[sizeof name - 1] = description[sizeof description - 1] = '\0';
        break;
      }
      Services().CloseComponentInstance(instance);
    }
    Services().WriteSetting("Cinevo for Windows 32", "Surface Component", name, "CVW.INI");
    Services().WriteSetting("Cinevo for Windows 32", "Video Hardware Stretch", description, "CVW.INI");
  }
  if (s.surface == 0) return false;
  const std::uint32_t subtype = Services().ComponentSubtype(s.surface);
  int format;
  // Only B555 and UYVY surfaces are used. Any other subtype returns false with the surface still
  // open, and PrepareDecompressionSession then closes it.
  if (subtype == CIN_FOUR_CC('B', '5', '5', '5')) format = 6;
  else if (subtype == CIN_FOUR_CC('U', 'Y', 'V', 'Y')) format = 22;
  else return false;
  s.params.pixelFormat = format;
  s.bytesPerPixel = 2;
  if (offscreen) {
    s.outputMode = kOutputScreen;
    s.pixelMap.rowBytes = static_cast<std::int16_t>(s.native.width * s.bytesPerPixel);
    s.direct = false;
  } else {
    s.outputMode = kOutputDirect;
    s.pixelMap.rowBytes = static_cast<std::int16_t>(s.surfaceAccess(kQueryRowBytes, 0));
    s.direct = true;
  }
  s.params.access = s.surfaceAccess;
  // Static, so the pointer stays valid after this function returns.
  static constexpr std::uint8_t kEndOnly[2] = {0xFF, 0xFF};
  s.params.bankCrossings = kEndOnly;
  s.params.destRect[0] = s.params.destRect[1] = 0;
  s.params.destRect[2] = s.native.width;
  s.params.destRect[3] = s.native.height;
  s.params.lookup16 = nullptr;
  s.params.rowBuffer = nullptr;
  const int wantedMode = s.outputMode;
  // ChooseCodec overwrites the output mode with the codec's output kind. The surface is used only
  // if mode, access and pixel format all come back unchanged.
  if (ChooseCodec(s) != 0 || s.outputMode != wantedMode || s.params.access != s.surfaceAccess ||
      s.params.pixelFormat != format)
    return false;
  // Direct output needs no buffers.
  if (s.outputMode == kOutputScreen) SizeBuffers(s, kScaleSame);
  return true;
}

}  // namespace

// A surface is tried first for scaled, non-plain output when settings allow. Otherwise any surface
// is dropped, display access is taken, a mode is chosen, the scale matrix is set, and a codec is
// chosen and its buffers sized.
std::int32_t PrepareDecompressionSession(DecompressionSession* session, bool noDirect, int scaleClass, bool offscreen,
                                         bool plainBuffer) {
  if (!IsDecompressionSession(session)) return kSessionBadSession;
  DecompressionSession& s = *session;
  if (scaleClass != kScaleSame && !noDirect && !plainBuffer && GetHardwareStretchSetting() != 0 &&
      PrepareForSurface(s, offscreen))
    return 0;
  if (s.surface != 0) {
    ClientVideoHardware* client = Services().CurrentClientVideoHardware();
    // The client's own surface instance is left open; any other is closed. Both are cleared from
    // the session.
    if (client == nullptr || s.surface != client->instance) Services().CloseComponentInstance(s.surface);
    s.surface = 0;
    s.surfaceAccess = nullptr;
  }
  TakeDisplayAccess(s);
  const bool hasAccess = s.params.access != nullptr;
  if (plainBuffer || GetDisplayMode() == 0 || scaleClass == kScaleOther) {
    s.outputMode = kOutputPlain;
  } else if (!noDirect && !offscreen && hasAccess) {
    s.outputMode = kOutputDirect;
  } else {
    s.outputMode = kOutputScreen;
  }
  s.scale = {};
  // Entries 0 and 4 hold the 16.16 scale: 2.0, 0.5 or 1.0.
  s.scale[0] = s.scale[4] = scaleClass == kScaleDouble ? 0x20000 : scaleClass == kScaleHalf ? 0x8000 : 0x10000;
  s.scale[8] = 0x40000000;
  s.params.scaleMatrix = s.scale.data();
  s.params.outputMode = s.outputMode;
  s.directPossible = scaleClass != kScaleOther && !noDirect && hasAccess;
  s.direct = s.outputMode == kOutputDirect;
  if (const std::int32_t error = ChooseCodec(s); error != 0) return error;
  // Direct output is dropped when the chosen codec does not write video memory; effectiveOutput
  // records what remains.
  if (s.direct && (s.decodeParams.flags & kCodecWritesVideoMemory) == 0) s.direct = false;
  s.effectiveOutput = s.direct ? kOutputDirect : s.outputMode;
  return SizeBuffers(s, scaleClass);
}

}  // namespace movielib::imaging
