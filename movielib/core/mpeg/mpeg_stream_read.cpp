// The read procedure decoders read their streams through. Reads go to the
// stream's data handler one at a time: a decoder that reads while another
// read runs (from another thread) waits for it instead of being turned away,
// so that no legitimate read fails for a reason the decoder cannot see.
#include <mutex>

#include "platform/lock_order.h"

#include "datahandler/data_handler_layer.h"
#include "mpeg/mpeg_streams.h"

namespace cincore {
namespace {

platform::RankedMutex& ReadLock() {
  static platform::RankedMutex lock(platform::LockRank::kMpegStreamReads);
  return lock;
}

}  // namespace

std::int32_t ReadStreamBytes(const CinMpegStreamRecord* stream, void* buffer, std::int32_t offset, std::int32_t count,
                             StreamBytesReader reader) {
  if (stream == nullptr || stream->tag != CIN_MPEG_STREAM_TAG || buffer == nullptr || offset < 0 || count < 0)
    return -1;
  // Only the stream's own bytes: its record says where they end.
  if (static_cast<std::uint32_t>(offset) > stream->size || static_cast<std::uint32_t>(count) > stream->size - offset)
    return -1;
  if (count == 0) return 0;
  std::lock_guard hold(ReadLock());
  const bool read = reader(stream->dataHandler, buffer, stream->firstByte + static_cast<std::uint32_t>(offset),
                                  static_cast<std::uint32_t>(count));
  return read ? count : -1;
}

}  // namespace cincore

namespace cincore {

std::int32_t MPEGStreamRead(const CinMpegStreamRecord* stream, void* buffer, std::int32_t offset, std::int32_t count) {
  return ReadStreamBytes(stream, buffer, offset, count, &ReadMovieData);
}

}  // namespace cincore
