// Decompression sessions: everything needed to turn the samples of one
// image description into pixels in a window. A session holds the stored
// description (and its native form, which codecs read), the image codec
// chosen for it through the registry, the parameter block handed to the
// codec on every call, the output mode, an optional surface component, the
// scale, the buffer sizes and the colour translation of the description's
// colour table. Sessions are used by the thread that owns their movie.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cincore/image_codec_calls.h"
#include "imaging/grown_buffer.h"
#include "imaging/imaging_services.h"
#include "win/gdi.h"

namespace movielib::imaging {

inline constexpr std::int16_t kSessionNoMemory = -108;
inline constexpr std::int16_t kSessionNoCodec = -2004;
inline constexpr std::int16_t kSessionBadSession = -2034;
inline constexpr std::int16_t kSessionBadDepth = -2041;
inline constexpr std::int16_t kSessionNotPlain = -8972;

// Output modes.
inline constexpr int kOutputPlain = 1;   // an image in the codec's depth, drawn by DrawImage
inline constexpr int kOutputScreen = 2;  // bands in the display's format
inline constexpr int kOutputDirect = 3;  // straight into video memory

// Scale classes.
inline constexpr int kScaleSame = 1;
inline constexpr int kScaleDouble = 2;
inline constexpr int kScaleOther = 3;
inline constexpr int kScaleHalf = 4;

struct DecompressionSession {
  std::array<char, 4> magic{'D', 'C', 'M', 'P'};
  std::uint16_t version = 2;
  CinImageDescription native{};
  // The native description, then the stored description from its colour
  // table id on: what codecs read.
  std::vector<std::uint8_t> nativeCopy;
  ComponentId codecComponent = 0;
  ComponentInstance codec = 0;
  ComponentInstance surface = 0;
  RECT surfaceRect{};
  FrameBufferAccessProc surfaceAccess = nullptr;
  CinCodecParams params{};
  CinCodecDecodeParams decodeParams{};
  CinCodecInfo info{};
  std::array<std::int32_t, 9> scale{};
  CinCodecPixelMap pixelMap{};
  int bytesPerPixel = 1;
  std::uint32_t cursorFlag = 0;
  std::size_t plainBufferSize = 0;
  std::size_t imageBufferSize = 0;
  std::size_t maskBufferSize = 0;
  bool directPossible = false;
  bool direct = false;
  int effectiveOutput = 0;
  int outputMode = 0;  // 0 until prepared
  std::uint8_t* translation = nullptr;
  std::uint8_t* secondTranslation = nullptr;
  std::vector<std::uint8_t> stored;  // big-endian, as the file holds it

  int width() const { return native.width; }
  int height() const { return native.height; }
};

bool IsDecompressionSession(const DecompressionSession* session);

// A new session of a stored description (its first long its size, bounded
// by the bytes given), with a codec that accepts it; null with the error
// recorded for the calling client: -108, -2041 for a depth other than 1,
// 2, 4, 8, 16, 24, 32, 33, 34, 36, 40 (and for an indexed depth whose
// colour translation cannot be made), -2004 when no decompressor accepts
// the description, -2034 for a description shorter than 86 bytes. The
// error also goes to *error when given.
DecompressionSession* NewDecompressionSession(std::span<const std::uint8_t> stored, std::int16_t* error = nullptr);
// Closes its codec and surface and frees it; null or a bad session is
// ignored.
void DisposeDecompressionSession(DecompressionSession* session);
// Closes the codec instance, so the next prepare opens one again.
void CloseSessionCodec(DecompressionSession* session);

// Chooses the output mode, codec and buffer sizes for a destination: 0,
// -2034 for a bad session or an output kind the library does not know,
// -2004 when no codec accepts, or a codec's error.
std::int32_t PrepareDecompressionSession(DecompressionSession* session, bool noDirect, int scaleClass, bool offscreen,
                                         bool plainBuffer);

// Decodes a sample and, unless decodeOnly, draws it into the context at
// the destination size. `pending` tells whether the image stays in the
// buffers (and can be drawn again without decoding). 0, -2034, -108 when a
// buffer cannot grow, or the codec's or drawing error.
std::int32_t DecompressFrame(DecompressionSession* session, HDC dc, const std::uint8_t* data, std::uint32_t size,
                             GrownBuffer& image, GrownBuffer& mask, int destWidth, int destHeight, bool* pending,
                             bool decodeOnly);
// Decodes into the buffers without drawing: 0, -2034, -108, or the
// codec's error.
std::int32_t DecompressFrameToOffscreen(DecompressionSession* session, const std::uint8_t* data, std::uint32_t size,
                                        GrownBuffer& image, GrownBuffer& mask);
// Decodes the whole image into a caller's buffer of the plain buffer size:
// 0, -8972 unless the output mode is plain, -108 for a missing buffer, or
// the codec's error.
std::int32_t DecompressFrameToBuffer(DecompressionSession* session, const std::uint8_t* data, std::uint32_t size,
                                     std::uint8_t* buffer);
// Draws the image last decoded: 0, -2034, or the drawing error.
std::int32_t DrawDecompressedFrame(DecompressionSession* session, HDC dc, const std::uint8_t* image, int destWidth,
                                   int destHeight);
// The plain buffer size in output mode 1, else -1 with -2034 recorded.
std::int64_t GetDecompressorBufferSize(DecompressionSession* session);
// A copy of the stored description in a block of the core's memory (the
// caller frees it), depth 32 given as 24 for 'jpeg' and 'cvid'; null with
// -2034 recorded for a bad session.
std::uint8_t* GetSessionImageDescription(const DecompressionSession* session);
// Whether the session was made from exactly these bytes.
bool SessionMatchesDescription(const DecompressionSession* session, std::span<const std::uint8_t> stored);

// The depth the session's images have once decoded (the codec's, after a
// prepare; the description's before).
int SessionImageDepth(const DecompressionSession* session);

}  // namespace movielib::imaging
