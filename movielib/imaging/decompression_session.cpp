/*
 * Builds, checks and tears down decompression sessions. NewDecompressionSession bounds the stored
 * description by its size field and its bytes, copies it, and turns its fixed big-endian fields
 * into a native CinImageDescription. It then builds nativeCopy, the native struct followed by the
 * stored bytes from the colour table id on, which params.description points into. Next it checks
 * depth and size, makes the colour translation, copies the current display's access fields and
 * calls PrepareDecompressionSession to pick a codec. Any failure after allocation disposes the
 * half-built session and records the error. Most entry points reject a pointer without the 'DCMP'
 * mark.
 */
#include "imaging/decompression_session.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/display_info.h"
#include "imaging/palette_tracking.h"
#include "imaging/session_internals.h"
#include "imaging/video_hardware.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

// This counts the fixed fields up to and including the two-byte colour table id.
constexpr std::size_t kStoredDescriptionBytes = 86;
// From this offset on, the stored bytes are both the tail of nativeCopy and the colour table given
// to the translation.
constexpr std::size_t kClutIdOffset = 84;

// Reads each field at its fixed offset, so the caller must pass at least 86 bytes. dataRefIndex is
// set to 1 whatever the stored value.
CinImageDescription NativeDescription(std::span<const std::uint8_t> stored) {
  CinImageDescription out{};
  const std::uint8_t* s = stored.data();
  out.size = static_cast<std::int32_t>(platform::LoadBigEndianU32(s));
  std::memcpy(&out.codecType, s + 4, 4);
  out.dataRefIndex = 1;
  out.version = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 16));
  out.revision = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 18));
  std::memcpy(&out.vendor, s + 20, 4);
  out.temporalQuality = platform::LoadBigEndianU32(s + 24);
  out.spatialQuality = platform::LoadBigEndianU32(s + 28);
  out.width = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 32));
  // A negative height (device-independent rows stored top row first) is the
  // image's height all the same; only the codec's copy keeps the sign.
  out.height = static_cast<std::int16_t>(std::abs(static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 34))));
  out.hRes = static_cast<std::int32_t>(platform::LoadBigEndianU32(s + 36));
  out.vRes = static_cast<std::int32_t>(platform::LoadBigEndianU32(s + 40));
  out.dataSize = static_cast<std::int32_t>(platform::LoadBigEndianU32(s + 44));
  out.frameCount = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 48));
  // The name is a length byte at 50 followed by its characters up to offset 81. The length is
  // capped at 31 so the copy plus its terminator takes at most 32 chars.
  const std::size_t nameLength = std::min<std::size_t>(s[50], 31);
  std::memcpy(out.name, s + 51, nameLength);
  out.name[nameLength] = '\0';
  out.depth = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + 82));
  // For example, a 'cvid' description stored with depth 32 gets native depth 24. The stored bytes
  // keep 32.
  const bool reportsTwentyFour = std::memcmp(s + 4, "jpeg", 4) == 0 || std::memcmp(s + 4, "cvid", 4) == 0;
  if (out.depth == 32 && reportsTwentyFour) out.depth = 24;
  out.clutId = static_cast<std::int16_t>(platform::LoadBigEndianU16(s + kClutIdOffset));
  return out;
}

// Depths 33 to 40 decode to depth - 32, so 40 becomes 8 in SessionImageDepth.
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

// These are the depths whose session cannot be made without a colour translation. Depth 1 and
// depth 33 are not among them.
bool IsIndexedDepth(int depth) {
  return depth == 2 || depth == 4 || depth == 8 || depth == 34 || depth == 36 || depth == 40;
}

// The colour table a translation is made of: the description's own when
// one follows it (whatever its id says: writers differ on the mark), else
// the id alone, which names a default table.
std::vector<std::uint8_t> TableOfDescription(const DecompressionSession& session) {
  // The table starts with the description's two-byte id and continues with whatever table bytes
  // follow it.
  std::vector<std::uint8_t> table(session.stored.begin() + kClutIdOffset, session.stored.end());
  constexpr std::size_t kTableHeader = 10;
  // More than 10 bytes means at least a table header follows, so the id is zeroed to mark the
  // table as the description's own. With only the id present, an id of 0 would claim an own table
  // that is absent, so it becomes 0xFFFF; any other id passes unchanged.
  if (table.size() > kTableHeader) {
    table[0] = 0;
    table[1] = 0;
  } else if (table.size() >= 2 && table[0] == 0 && table[1] == 0) {
    table[0] = table[1] = 0xFF;  // no table follows: the default one
  }
  return table;
}

}  // namespace

// A null result means no translation. NewDecompressionSession refuses indexed depths in that case
// and keeps null for the rest.
std::uint8_t* MakeTranslation(const DecompressionSession& session) {
  return Services().MakeColorTranslation(session.native.depth, TableOfDescription(session));
}

// With no current display, the row bytes become 0 and the display pointers become null. A negative
// pixel format is clamped to mode 0 before it is turned into bytes per pixel.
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

bool IsDecompressionSession(const DecompressionSession* session) {
  return session != nullptr && session->magic == std::array<char, 4>{'D', 'C', 'M', 'P'};
}

// The session must be valid, since it is not checked here. decodeParams.depth wins once set;
// before that a native depth of 36 gives 4, and 24 gives 24.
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
  // The error is cleared first, so a success leaves 0 in *error.
  if (error != nullptr) *error = 0;
  if (stored.size() < kStoredDescriptionBytes) return fail(kSessionBadSession);
  // The description is as long as it says, but never longer than the bytes
  // that hold it.
  const std::size_t size = std::min<std::size_t>(platform::LoadBigEndianU32(stored.data()), stored.size());
  // For example, a size field of 40 with 100 bytes gives 40 and fails here. A field of 4000 with
  // 100 bytes gives 100 and passes.
  if (size < kStoredDescriptionBytes) return fail(kSessionBadSession);
  // With nothrow, an allocation failure returns -108 instead of throwing.
  auto* s = new (std::nothrow) DecompressionSession;
  if (s == nullptr) return fail(kSessionNoMemory);
  // Only the first `size` bytes are kept, so bytes past the declared size are dropped.
  s->stored.assign(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(size));
  s->native = NativeDescription(s->stored);
  // This overwrites the stored size field, so native.size always equals stored.size().
  s->native.size = static_cast<std::int32_t>(size);
  // The native struct is followed by the stored tail from the id on. For example, size 90 gives
  // the struct plus 6 bytes.
  s->nativeCopy.resize(CIN_NATIVE_DESCRIPTION_BYTES + size - kClutIdOffset);
  std::memcpy(s->nativeCopy.data(), &s->native, CIN_NATIVE_DESCRIPTION_BYTES);
  // NativeDescription keeps only the height's absolute value. The codec's copy gets the signed
  // stored height back.
  const auto storedHeight = static_cast<std::int16_t>(platform::LoadBigEndianU16(s->stored.data() + 34));
  std::memcpy(s->nativeCopy.data() + offsetof(CinImageDescription, height), &storedHeight, sizeof storedHeight);
  std::memcpy(s->nativeCopy.data() + CIN_NATIVE_DESCRIPTION_BYTES, s->stored.data() + kClutIdOffset,
              size - kClutIdOffset);
  // This points into nativeCopy, so nativeCopy must not be resized while the session lives.
  s->params.description = s->nativeCopy.data();
  s->params.firstRow = 0;
  s->params.lastRow = s->native.height;
  s->params.decodeParams = &s->decodeParams;
  s->params.pixelMap = &s->pixelMap;
  s->params.width = s->native.width;
  s->params.height = s->native.height;
  s->params.pixelFormat = GetDisplayMode();
  s->params.paletteSequence = UpdatePaletteTranslation();
  // The session already carries its mark, so DisposeDecompressionSession accepts it here. A width
  // or height of 0 fails with -2041 like an unknown depth.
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
  // Back at 0, GetDecompressorBufferSize fails until the caller prepares the session for its own
  // destination.
  s->outputMode = 0;
  return s;
}

// The codec instance and its component id are both cleared, so a later prepare opens a fresh
// instance.
void CloseSessionCodec(DecompressionSession* session) {
  if (!IsDecompressionSession(session) || session->codec == 0) return;
  Services().CloseComponentInstance(session->codec);
  session->codec = 0;
  session->codecComponent = 0;
}

// A surface that is the client video hardware's own instance is left open. The mark is cleared
// before deletion.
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

std::int64_t GetDecompressorBufferSize(DecompressionSession* session) {
  if (!IsDecompressionSession(session) || session->outputMode != kOutputPlain) {
    Services().RecordError(kSessionBadSession);
    return -1;
  }
  return static_cast<std::int64_t>(session->plainBufferSize);
}

// The depth word at 82 equals 32, so its high byte is already 0. Writing 24 into the low byte at
// 83 is enough.
std::uint8_t* GetSessionImageDescription(const DecompressionSession* session) {
  if (!IsDecompressionSession(session)) {
    Services().RecordError(kSessionBadSession);
    return nullptr;
  }
  auto* copy = static_cast<std::uint8_t*>(Services().GetMemory(session->stored.size()));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, session->stored.data(), session->stored.size());
  const bool reportsTwentyFour = std::memcmp(copy + 4, "jpeg", 4) == 0 || std::memcmp(copy + 4, "cvid", 4) == 0;
  if (reportsTwentyFour && platform::LoadBigEndianU16(copy + 82) == 32) copy[83] = 24;
  return copy;
}

// The size field must equal the session's stored length and fit in the given bytes, and those
// bytes must match exactly. Bytes whose size field runs past their span never match.
bool SessionMatchesDescription(const DecompressionSession* session, std::span<const std::uint8_t> stored) {
  if (!IsDecompressionSession(session) || stored.size() < 4) return false;
  const std::size_t size = platform::LoadBigEndianU32(stored.data());
  return size == session->stored.size() && size <= stored.size() &&
         std::memcmp(stored.data(), session->stored.data(), size) == 0;
}

}  // namespace movielib::imaging
