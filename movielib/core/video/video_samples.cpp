// What the video medium asks of a sample before it is drawn: its
// description's session, the scale of its destination, the sync sample it
// decodes from, and its bytes.
#include <algorithm>

#include "datahandler/data_handler_layer.h"
#include "video/video_media.h"

namespace cincore {

namespace img = movielib::imaging;

// Makes sample i's description current (i counts from 1) and returns true only when the current
// session changed; a sample whose description index is 0 or beyond the sessions clears the current
// one and returns whether one was set.
bool SelectSampleDescription(VideoMedia& media, std::int32_t i) {
  if (i < 1 || i > media.EntryCount()) return false;
  const std::uint16_t index = media.samples[static_cast<std::size_t>(i - 1)].descriptionIndex;
  if (index == 0 || index > media.sessions.size()) {
    const bool had = media.currentSession != nullptr;
    media.currentSession = nullptr;
    media.currentDescription = 0;
    return had;
  }
  img::DecompressionSession* session = media.sessions[index - 1].get();
  if (session == media.currentSession) return false;
  // The outgoing session's codec is closed before the new session becomes current.
  img::CloseSessionCodec(media.currentSession);
  media.currentSession = session;
  media.currentDescription = index;
  return true;
}

// Classes the destination against the current session's image size and returns true only when the
// class changes; with a 40 by 30 image, an 80 by 60 box is double and 20 by 15 is half.
bool UpdateScaleMode(VideoMedia& media, std::int32_t i, const RECT& destination) {
  if (i < 1 || i > media.EntryCount() || media.samples[static_cast<std::size_t>(i - 1)].descriptionIndex == 0 ||
      media.currentSession == nullptr)
    return false;
  // In 64 bits: a movie's box is as large as its file says.
  const std::int64_t width = std::int64_t{destination.right} - destination.left;
  const std::int64_t height = std::int64_t{destination.bottom} - destination.top;
  const std::int64_t imageWidth = media.currentSession->width();
  const std::int64_t imageHeight = media.currentSession->height();
  int scale = img::kScaleOther;
  if (width == imageWidth && height == imageHeight) scale = img::kScaleSame;
  else if (width == 2 * imageWidth && height == 2 * imageHeight) scale = img::kScaleDouble;
  else if (2 * width == imageWidth && 2 * height == imageHeight) scale = img::kScaleHalf;
  if (scale == media.scaleClass) return false;
  media.scaleClass = scale;
  return true;
}

// Scans down from sample i, capped at the entry count, for a sync sample no lower than lowest,
// which is first clamped to 1 through i; with sync samples 1 and 6, i = 9 gives 6, and with none
// found lowest is returned.
std::int32_t FindPreviousSyncSample(const VideoMedia& media, std::int32_t i, std::int32_t lowest) {
  lowest = std::clamp(lowest, 1, std::max(i, 1));
  for (std::int32_t j = std::min(i, media.EntryCount()); j >= lowest; --j) {
    if ((media.samples[static_cast<std::size_t>(j - 1)].flags & kSampleSync) != 0) return j;
  }
  return lowest;
}

bool LoadSampleData(VideoMedia& media, std::uint32_t offset, std::uint32_t size) {
  // Data already loaded from this offset is kept without a read.
  if (media.loadedOffset == offset) return true;
  if (size > media.sampleBuffer.size() ||
      !ReadMovieData(media.dataHandlerRecord, media.sampleBuffer.data(), offset, size)) {
    // The marker is cleared on failure so the next call reads again.
    media.loadedOffset = -1;
    return false;
  }
  media.loadedOffset = offset;
  return true;
}

}  // namespace cincore
