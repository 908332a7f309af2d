#include "imaging/decompression_session.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/blit_paths.h"
#include "imaging/colour_maps.h"
#include "imaging/display_info.h"
#include "imaging/palette_tracking.h"
#include "imaging/pixel_rows.h"
#include "imaging/session_codecs.h"
#include "imaging/surface_access.h"
#include "imaging/video_hardware.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

constexpr std::size_t kStoredDescriptionBytes = 86;
constexpr std::size_t kClutIdOffset = 84;
constexpr std::size_t kBandedPlainLimit = 0x20000;

std::uint16_t Big16(const std::uint8_t* p) { return platform::LoadBigEndianU16(p); }
std::uint32_t Big32(const std::uint8_t* p) { return platform::LoadBigEndianU32(p); }

CinImageDescription NativeDescription(std::span<const std::uint8_t> stored) {
  CinImageDescription out{};
  const std::uint8_t* s = stored.data();
  out.size = static_cast<std::int32_t>(Big32(s));
  std::memcpy(&out.codecType, s + 4, 4);
  out.dataRefIndex = 1;
  out.version = static_cast<std::int16_t>(Big16(s + 16));
  out.revision = static_cast<std::int16_t>(Big16(s + 18));
  std::memcpy(&out.vendor, s + 20, 4);
  out.temporalQuality = Big32(s + 24);
  out.spatialQuality = Big32(s + 28);
  out.width = static_cast<std::int16_t>(Big16(s + 32));
  out.height = static_cast<std::int16_t>(Big16(s + 34));
  out.hRes = static_cast<std::int32_t>(Big32(s + 36));
  out.vRes = static_cast<std::int32_t>(Big32(s + 40));
  out.dataSize = static_cast<std::int32_t>(Big32(s + 44));
  out.frameCount = static_cast<std::int16_t>(Big16(s + 48));
  const std::size_t nameLength = std::min<std::size_t>(s[50], 31);
  std::memcpy(out.name, s + 51, nameLength);
  out.name[nameLength] = '\0';
  out.depth = static_cast<std::int16_t>(Big16(s + 82));
  const bool reportsTwentyFour = std::memcmp(s + 4, "jpeg", 4) == 0 || std::memcmp(s + 4, "cvid", 4) == 0;
  if (out.depth == 32 && reportsTwentyFour) out.depth = 24;
  out.clutId = static_cast<std::int16_t>(Big16(s + kClutIdOffset));
  return out;
}

bool IsKnownDepth(int depth) {
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 33:
    case 34:
    case 36:
    case 40:
      return true;
    default:
      return false;
  }
}

bool IsIndexedDepth(int depth) {
  return depth == 2 || depth == 4 || depth == 8 || depth == 34 || depth == 36 || depth == 40;
}

// The colour table a translation is made of: the description's own when
// one follows it (whatever its id says: writers differ on the mark), else
// the id alone, which names a default table.
std::vector<std::uint8_t> TableOfDescription(const DecompressionSession& session) {
  std::vector<std::uint8_t> table(session.stored.begin() + kClutIdOffset, session.stored.end());
  constexpr std::size_t kTableHeader = 10;
  if (table.size() > kTableHeader) {
    table[0] = 0;
    table[1] = 0;
  } else if (table.size() >= 2 && table[0] == 0 && table[1] == 0) {
    table[0] = table[1] = 0xFF;  // no table follows: the default one
  }
  return table;
}

std::uint8_t* MakeTranslation(const DecompressionSession& session) {
  return Services().MakeColorTranslation(session.native.depth, TableOfDescription(session));
}

void TakeDisplayAccess(DecompressionSession& s) {
  const DisplayInfo* display = CurrentDisplay();
  ClientVideoHardware* client = Services().CurrentClientVideoHardware();
  s.params.access = client != nullptr ? client->access : nullptr;
  s.params.pixelFormat = GetDisplayMode();
  s.pixelMap.rowBytes = static_cast<std::int16_t>(display != nullptr ? display->frameBufferRowBytes : 0);
  s.params.bankCrossings = display != nullptr ? display->bankCrossings.data() : nullptr;
  s.params.lookup16 = display != nullptr ? display->modeLookup : nullptr;
  s.params.rowBuffer = display != nullptr ? display->rowBuffer.get() : nullptr;
  s.bytesPerPixel = BytesPerPixel(static_cast<DisplayMode>(std::max(s.params.pixelFormat, 0)));
}

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The buffer sizes of the output kind the codec delivers.
std::int32_t SizeBuffers(DecompressionSession& s, int scaleClass) {
  const CinCodecDecodeParams& d = s.decodeParams;
  const std::size_t granularity = std::max<std::int16_t>(d.bandGranularity, 1);
  const std::size_t header = static_cast<std::size_t>(std::max<std::int16_t>(d.headerBytes, 0));
  const auto width = static_cast<std::size_t>(std::max<std::int16_t>(s.native.width, 0));
  const auto height = static_cast<std::size_t>(std::max<std::int16_t>(s.native.height, 0));
  switch (s.outputMode) {
    case kOutputDirect:
      return 0;
    case kOutputScreen: {
      std::size_t rowBytes = RoundUp(width * static_cast<std::size_t>(s.bytesPerPixel), 2);
      std::size_t rows = height;
      if (scaleClass == kScaleDouble) rowBytes *= 2, rows *= 2;
      if (scaleClass == kScaleHalf) rowBytes = RoundUp(rowBytes / 2, 2), rows /= 2;
      rowBytes = std::max<std::size_t>(rowBytes, 1);
      // A band never 0 rows, even when one granule of rows is wider than a
      // segment.
      const std::size_t bandRows = std::max(
          (kBandSegment - std::min(header, kBandSegment)) / (granularity * rowBytes) * granularity, granularity);
      s.params.bandRows = static_cast<std::uint16_t>(std::min<std::size_t>(bandRows, 0xFFFF));
      const std::size_t total = RoundUp(rows, granularity);
      const std::size_t fullBands = total / bandRows;
      const std::size_t lastRows = total % bandRows;
      s.imageBufferSize = lastRows == 0 ? (fullBands == 0 ? 0 : (fullBands - 1) * kBandSegment + bandRows * rowBytes)
                                        : fullBands * kBandSegment + lastRows * rowBytes;
      s.imageBufferSize += header;
      s.maskBufferSize = (s.imageBufferSize + kBandSegment - 1) / kBandSegment * kMaskSegment;
      return 0;
    }
    case kOutputPlain: {
      const int depth = std::max<std::int16_t>(d.depth, 1);
      std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
      if (depth != 24) rowBytes = RoundUp(rowBytes, 4);
      s.plainBufferSize = RoundUp(height, granularity) * rowBytes + header + 4;
      s.imageBufferSize = s.plainBufferSize;
      const auto bandHeight = static_cast<std::size_t>(std::max<std::int16_t>(d.bandHeight, 0));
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
      SurfaceGetInfo(instance, &kept, nullptr);
      char n[80] = {};
      char d[82] = {};
      if (FrameBufferAccessProc access = Services().SurfaceOpenAccess(instance, 0, n, d)) {
        s.surface = instance;
        s.surfaceAccess = access;
        s.surfaceRect = kept;
        std::memcpy(name, n, sizeof name);
        std::memcpy(description, d, sizeof description);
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
  static constexpr std::uint8_t kEndOnly[2] = {0xFF, 0xFF};
  s.params.bankCrossings = kEndOnly;
  s.params.destRect[0] = s.params.destRect[1] = 0;
  s.params.destRect[2] = s.native.width;
  s.params.destRect[3] = s.native.height;
  s.params.lookup16 = nullptr;
  s.params.rowBuffer = nullptr;
  const int wantedMode = s.outputMode;
  if (ChooseCodec(s) != 0 || s.outputMode != wantedMode || s.params.access != s.surfaceAccess ||
      s.params.pixelFormat != format)
    return false;
  if (s.outputMode == kOutputScreen) SizeBuffers(s, kScaleSame);
  return true;
}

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

LONG Rounded(std::int64_t value) { return static_cast<LONG>((value + 0x8000) >> 16); }

// Output mode 1 with an image taller than the codec's bands: band by band,
// each drawn as soon as it is decoded, only the part the clip box shows.
std::int32_t DecompressBanded(DecompressionSession& s, HDC dc, GrownBuffer& image, int destWidth, int destHeight) {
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

  const std::size_t rowBytes = std::max<std::size_t>(SourceRowBytes(depth, static_cast<std::size_t>(right - left)), 1);
  const std::int64_t step = std::max<std::int16_t>(s.decodeParams.bandStep, 1);
  std::int64_t bandRows = bottom - top;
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
    if (end <= row) end = std::min(bottom, row + bandRows);
    s.params.flags = first ? kCodecFirstBand : 0;
    s.params.image = image.data();
    result = Decode(s, static_cast<int>(row), static_cast<int>(end), static_cast<int>(left), static_cast<int>(right));
    if (result != 0) break;
    const LONG destTop = Rounded(row * yBack);
    const LONG destBottom = Rounded(end * yBack);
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

bool IsDecompressionSession(const DecompressionSession* session) {
  return session != nullptr && session->magic == std::array<char, 4>{'D', 'C', 'M', 'P'};
}

int SessionImageDepth(const DecompressionSession* session) {
  if (session->decodeParams.depth > 0) return session->decodeParams.depth;
  const int depth = session->native.depth;
  return depth > 32 ? depth - 32 : depth;
}

DecompressionSession* NewDecompressionSession(std::span<const std::uint8_t> stored, std::int16_t* error) {
  auto fail = [error](std::int16_t code) -> DecompressionSession* {
    Services().RecordError(code);
    if (error != nullptr) *error = code;
    return nullptr;
  };
  if (error != nullptr) *error = 0;
  if (stored.size() < kStoredDescriptionBytes) return fail(kSessionBadSession);
  // The description is as long as it says, but never longer than the bytes
  // that hold it.
  const std::size_t size = std::min<std::size_t>(Big32(stored.data()), stored.size());
  if (size < kStoredDescriptionBytes) return fail(kSessionBadSession);
  auto* s = new (std::nothrow) DecompressionSession;
  if (s == nullptr) return fail(kSessionNoMemory);
  s->stored.assign(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(size));
  s->native = NativeDescription(s->stored);
  s->native.size = static_cast<std::int32_t>(size);
  s->nativeCopy.resize(CIN_NATIVE_DESCRIPTION_BYTES + size - kClutIdOffset);
  std::memcpy(s->nativeCopy.data(), &s->native, CIN_NATIVE_DESCRIPTION_BYTES);
  std::memcpy(s->nativeCopy.data() + CIN_NATIVE_DESCRIPTION_BYTES, s->stored.data() + kClutIdOffset,
              size - kClutIdOffset);
  s->params.description = s->nativeCopy.data();
  s->params.firstRow = 0;
  s->params.lastRow = s->native.height;
  s->params.decodeParams = &s->decodeParams;
  s->params.pixelMap = &s->pixelMap;
  s->params.width = s->native.width;
  s->params.height = s->native.height;
  s->params.pixelFormat = GetDisplayMode();
  s->params.paletteSequence = UpdatePaletteTranslation();
  if (!IsKnownDepth(s->native.depth) || s->native.width <= 0 || s->native.height <= 0) {
    DisposeDecompressionSession(s);
    return fail(kSessionBadDepth);
  }
  s->translation = MakeTranslation(*s);
  s->params.translation = s->translation;
  if (IsIndexedDepth(s->native.depth) && s->translation == nullptr) {
    DisposeDecompressionSession(s);
    return fail(kSessionBadDepth);
  }
  TakeDisplayAccess(*s);
  // A description no decompressor takes makes no session.
  if (const std::int32_t refused = PrepareDecompressionSession(s, true, kScaleSame, true, true); refused != 0) {
    DisposeDecompressionSession(s);
    return fail(static_cast<std::int16_t>(refused));
  }
  s->outputMode = 0;
  return s;
}

void CloseSessionCodec(DecompressionSession* session) {
  if (!IsDecompressionSession(session) || session->codec == 0) return;
  Services().CloseComponentInstance(session->codec);
  session->codec = 0;
  session->codecComponent = 0;
}

void DisposeDecompressionSession(DecompressionSession* session) {
  if (!IsDecompressionSession(session)) return;
  CloseSessionCodec(session);
  ClientVideoHardware* client = Services().CurrentClientVideoHardware();
  if (session->surface != 0 && (client == nullptr || session->surface != client->instance))
    Services().CloseComponentInstance(session->surface);
  Services().DisposeColorTranslation(session->translation);
  Services().DisposeColorTranslation(session->secondTranslation);
  session->magic = {};
  delete session;
}

std::int32_t PrepareDecompressionSession(DecompressionSession* session, bool noDirect, int scaleClass, bool offscreen,
                                         bool plainBuffer) {
  if (!IsDecompressionSession(session)) return kSessionBadSession;
  DecompressionSession& s = *session;
  if (scaleClass != kScaleSame && !noDirect && !plainBuffer && GetHardwareStretchSetting() != 0 &&
      PrepareForSurface(s, offscreen))
    return 0;
  if (s.surface != 0) {
    ClientVideoHardware* client = Services().CurrentClientVideoHardware();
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
  s.scale[0] = s.scale[4] = scaleClass == kScaleDouble ? 0x20000 : scaleClass == kScaleHalf ? 0x8000 : 0x10000;
  s.scale[8] = 0x40000000;
  s.params.scaleMatrix = s.scale.data();
  s.params.outputMode = s.outputMode;
  s.directPossible = scaleClass != kScaleOther && !noDirect && hasAccess;
  s.direct = s.outputMode == kOutputDirect;
  if (const std::int32_t error = ChooseCodec(s); error != 0) return error;
  if (s.direct && (s.decodeParams.flags & kCodecWritesVideoMemory) == 0) s.direct = false;
  s.effectiveOutput = s.direct ? kOutputDirect : s.outputMode;
  return SizeBuffers(s, scaleClass);
}

std::int32_t DecompressFrame(DecompressionSession* session, HDC dc, const std::uint8_t* data, std::uint32_t size,
                             GrownBuffer& image, GrownBuffer& mask, int destWidth, int destHeight, bool* pending,
                             bool decodeOnly) {
  if (!IsDecompressionSession(session)) return kSessionBadSession;
  DecompressionSession& s = *session;
  if (pending != nullptr) *pending = false;
  const bool banded = Banded(s) && !decodeOnly;
  if (s.outputMode != kOutputDirect) {
    // A decode that is not drawn at once keeps the whole image.
    const std::size_t wanted = Banded(s) && decodeOnly ? s.plainBufferSize : s.imageBufferSize;
    if (!image.Fit(wanted)) return kSessionNoMemory;
    if ((s.decodeParams.flags & kCodecWritesVideoMemory) != 0) {
      if (!mask.Fit(s.maskBufferSize)) return kSessionNoMemory;
      if (s.direct) std::memset(mask.data(), 0, mask.size());
    }
  }
  if (s.outputMode == kOutputScreen || s.outputMode == kOutputDirect) RefreshTranslation(s);
  s.params.dc = dc;
  s.params.data = data;
  s.params.sampleSize = size;
  s.params.image = image.data();
  s.pixelMap.mask = mask.data();
  s.params.flags = decodeOnly ? kCodecDecodeOnly : kCodecDecodeAndDraw;
  if (banded) return DecompressBanded(s, dc, image, destWidth, destHeight);
  if (s.outputMode == kOutputDirect) {
    BeginSurfaceAccess(s, dc, destWidth, destHeight);
    const std::int32_t error = Decode(s, 0, s.native.height, 0, s.native.width);
    EndSurfaceAccess(s);
    return error;
  }
  if (const std::int32_t error = Decode(s, 0, s.native.height, 0, s.native.width); error != 0) return error;
  if (pending != nullptr) *pending = true;
  if (decodeOnly) return 0;
  if (const std::int32_t masked = DrawMaskedDirect(s, dc, image.data(), mask.data(), destWidth, destHeight);
      masked != kBlitBadDepth)
    return masked;
  return DrawImageOfSession(s, dc, image.data(), destWidth, destHeight);
}

std::int32_t DecompressFrameToOffscreen(DecompressionSession* session, const std::uint8_t* data, std::uint32_t size,
                                        GrownBuffer& image, GrownBuffer& mask) {
  bool pending = false;
  return DecompressFrame(session, nullptr, data, size, image, mask, 0, 0, &pending, true);
}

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

std::int64_t GetDecompressorBufferSize(DecompressionSession* session) {
  if (!IsDecompressionSession(session) || session->outputMode != kOutputPlain) {
    Services().RecordError(kSessionBadSession);
    return -1;
  }
  return static_cast<std::int64_t>(session->plainBufferSize);
}

std::uint8_t* GetSessionImageDescription(const DecompressionSession* session) {
  if (!IsDecompressionSession(session)) {
    Services().RecordError(kSessionBadSession);
    return nullptr;
  }
  auto* copy = static_cast<std::uint8_t*>(Services().GetMemory(session->stored.size()));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, session->stored.data(), session->stored.size());
  const bool reportsTwentyFour = std::memcmp(copy + 4, "jpeg", 4) == 0 || std::memcmp(copy + 4, "cvid", 4) == 0;
  if (reportsTwentyFour && Big16(copy + 82) == 32) copy[83] = 24;
  return copy;
}

bool SessionMatchesDescription(const DecompressionSession* session, std::span<const std::uint8_t> stored) {
  if (!IsDecompressionSession(session) || stored.size() < 4) return false;
  const std::size_t size = Big32(stored.data());
  return size == session->stored.size() && size <= stored.size() &&
         std::memcmp(stored.data(), session->stored.data(), size) == 0;
}

}  // namespace movielib::imaging
