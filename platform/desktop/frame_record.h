// The frames desktop windows showed, kept for tests: the null driver keeps
// every frame it draws; the SDL driver reads back what it showed only while
// a test asked for it (platform/testing/desktop.h), so the product does not
// pay for reading every frame back.
#pragma once

#include <cstdint>
#include <vector>

#include "win/user.h"

namespace platform::desktop {

// True while a test wants the SDL driver's frames.
bool RecordingRequested();
// What the window's desktop window shows now: its whole area, top row
// first. Answers the pixels recorded before, for the next frame to be drawn
// in.
std::vector<std::uint32_t> RecordFrame(HWND window, int width, int height, std::vector<std::uint32_t> pixels);
// Copies the flagged rows of a frame of the recorded size over what is
// recorded; false (nothing done) when the recorded frame has another size.
bool RecordChangedRows(HWND window, int width, int height, const std::uint32_t* pixels,
                       const std::uint8_t* changedRows);
void ForgetRecordedFrame(HWND window);

}  // namespace platform::desktop
