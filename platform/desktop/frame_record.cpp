/*
 * Keeps, per window, the last frame a desktop window showed, in a map guarded by one ranked mutex.
 * RecordFrame swaps a whole frame in and hands the previous pixels back. RecordChangedRows copies
 * only flagged rows over a recorded frame of the same size. ForgetRecordedFrame drops the entry.
 * The test hooks switch the requested flag and copy a frame out. Every recording bumps the frame's
 * number.
 */
#include "desktop/frame_record.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/lock_order.h"
#include "platform/testing/desktop.h"

namespace platform::desktop {
namespace {

struct Recorded {
  std::atomic<bool> requested{false};
  RankedMutex mutex{LockRank::kFrameRecord};
  std::unordered_map<HWND, platform::test_hooks::PresentedFrame> frames;
};

Recorded& TheRecord() {
  // Made with new and never deleted, so calls made while statics are being torn down still find
  // it.
  static Recorded* record = new Recorded;
  return *record;
}

}  // namespace

// Relaxed: the flag only decides whether to read frames back, and no other data is ordered by it.
bool RecordingRequested() { return TheRecord().requested.load(std::memory_order_relaxed); }

std::vector<std::uint32_t> RecordFrame(HWND window, int width, int height, std::vector<std::uint32_t> pixels) {
  Recorded& record = TheRecord();
  std::lock_guard lock(record.mutex);
  platform::test_hooks::PresentedFrame& frame = record.frames[window];
  // The caller's vector ends up holding the pixels recorded before, so its buffer can be reused
  // for the next frame.
  std::swap(frame.pixels, pixels);
  frame.width = width;
  frame.height = height;
  // A count of frames recorded for the window, so a test can tell that a new one arrived.
  ++frame.number;
  return pixels;
}

bool RecordChangedRows(HWND window, int width, int height, const std::uint32_t* pixels,
                       const std::uint8_t* changedRows) {
  Recorded& record = TheRecord();
  std::lock_guard lock(record.mutex);
  auto found = record.frames.find(window);
  if (found == record.frames.end()) return false;
  platform::test_hooks::PresentedFrame& frame = found->second;
  const auto rowLength = static_cast<std::size_t>(width);
  // Example: a frame recorded at 640x480 with the window now 800x600 answers false, and the caller
  // must record the whole frame instead.
  if (frame.width != width || frame.height != height || frame.pixels.size() != rowLength * height) return false;
  for (int y = 0; y < height; ++y) {
    // changedRows must hold one flag for each of the height rows.
    if (changedRows[y] == 0) continue;
    const std::size_t at = static_cast<std::size_t>(y) * rowLength;
    std::copy(pixels + at, pixels + at + rowLength, frame.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Counted as a new frame even when no row was flagged.
  ++frame.number;
  return true;
}

void ForgetRecordedFrame(HWND window) {
  Recorded& record = TheRecord();
  std::lock_guard lock(record.mutex);
  record.frames.erase(window);
}

}  // namespace platform::desktop

namespace platform::test_hooks {

void RecordPresentedFrames(bool on) { desktop::TheRecord().requested.store(on, std::memory_order_relaxed); }

bool LastPresentedFrame(HWND__* window, PresentedFrame* out) {
  auto& record = desktop::TheRecord();
  std::lock_guard lock(record.mutex);
  auto found = record.frames.find(window);
  // A frame of width 0 counts as none recorded.
  if (found == record.frames.end() || found->second.width == 0 || out == nullptr) return false;
  *out = found->second;
  return true;
}

}  // namespace platform::test_hooks
