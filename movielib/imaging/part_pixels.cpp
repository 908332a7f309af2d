/*
 * Decodes a picture part whole into memory. A copy of its description, with the stored depth of
 * JPEG and Cinepak images turned from 32 to 24, opens and prepares a decompression session. The
 * session's buffer size, depth and dimensions shape the result before the frame is decoded into
 * it, and SessionPtr disposes of the session on every return.
 */
#include "imaging/part_pixels.h"

#include <cstring>
#include <memory>
#include <new>

#include "imaging/decompression_session.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

struct SessionDisposer {
  void operator()(DecompressionSession* session) const { DisposeDecompressionSession(session); }
};
using SessionPtr = std::unique_ptr<DecompressionSession, SessionDisposer>;

// The description as decoding sees it: JPEG and Cinepak images stored as
// 32 bits decode to 24.
std::vector<std::uint8_t> DecodingDescription(const PicturePart& part) {
  std::vector<std::uint8_t> d = part.description;
  // Too short to hold the codec type and depth, the description is passed on unchanged for the
  // session to judge.
  if (d.size() < description::kBasicBytes) return d;
  const bool twentyFour = std::memcmp(d.data() + description::kCodecType, "jpeg", 4) == 0 ||
                          std::memcmp(d.data() + description::kCodecType, "cvid", 4) == 0;
  if (twentyFour && platform::LoadBigEndianU16(d.data() + description::kDepth) == 32)
    platform::StoreBigEndianU16(d.data() + description::kDepth, 24);
  return d;
}

// A session prepared to decode into memory, or the error.
SessionPtr PreparedSession(const PicturePart& part, std::int32_t* error) {
  const std::vector<std::uint8_t> stored = DecodingDescription(part);
  SessionPtr session(NewDecompressionSession(stored));
  if (session == nullptr) {
    *error = kPartNoSession;
    return nullptr;
  }
  if (PrepareDecompressionSession(session.get(), false, kScaleOther, true, true) != 0) {
    *error = kPartNotDecodable;
    return nullptr;
  }
  *error = 0;
  return session;
}

}  // namespace

std::int32_t PartPixels(const PicturePart& part, DecodedPart& out) {
  std::int32_t error = 0;
  SessionPtr session = PreparedSession(part, &error);
  if (session == nullptr) return error;
  const std::int64_t bytes = GetDecompressorBufferSize(session.get());
  // This is checked before out is touched, so this failure leaves out as it was.
  if (bytes <= 0) return kPartNotDecodable;
  // Depth and size are stored before the allocation, so a failure of the allocation or of the
  // decode still leaves them set.
  out.depth = SessionImageDepth(session.get());
  out.width = session->width();
  out.height = session->height();
  try {
    out.pixels.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return kPartNoMemory;
  }
  // The decoder's own result is returned: 0 or its error.
  return DecompressFrameToBuffer(session.get(), part.data.data(), static_cast<std::uint32_t>(part.data.size()),
                                 out.pixels.data());
}

std::optional<int> DecodedPartDepth(const PicturePart& part) {
  std::int32_t error = 0;
  SessionPtr session = PreparedSession(part, &error);
  if (session == nullptr) return std::nullopt;
  return SessionImageDepth(session.get());
}

}  // namespace movielib::imaging
