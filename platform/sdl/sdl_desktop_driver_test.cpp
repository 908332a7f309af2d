// The SDL driver under SDL's dummy video driver: SDL's events become the
// windows' messages, and frames reach the SDL window's surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/testing/desktop.h"
#include "sdl/sdl_windows.h"
#include "user/input/key_characters.h"
#include "user/user_test_support.h"
#include "win/gdi.h"

namespace platform::sdl {
namespace {

using platform::user::test::DrainQueue;
using platform::user::test::ReceivedLog;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

class SdlDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::UseDesktopDriver("sdl"));
    window_.emplace(CreateWindowExA(0, class_.name(), "sdl test", WS_OVERLAPPEDWINDOW, 100, 50, 320, 200, nullptr,
                                    nullptr, nullptr, nullptr));
    ShowWindow(*window_, SW_SHOW);
    desktopWindow_ = DesktopWindowOf(*window_);
    ASSERT_NE(desktopWindow_, nullptr);
    DrainQueue();  // also takes what SDL said about the new window
    ReceivedLog::Take();
  }
  void TearDown() override {
    window_.reset();
    DrainQueue();
    platform::user::ForgetLearntCharacters();
    platform::test_hooks::RecordPresentedFrames(false);
    EXPECT_TRUE(platform::test_hooks::UseDesktopDriver("null"));
  }

  Uint32 Id() const { return SDL_GetWindowID(desktopWindow_); }

  void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = KMOD_NUM;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = Id();
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushButton(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = Id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = Id();
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = Id();
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static std::vector<MSG> TakeMessages() {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_PAINT) {
        ValidateRect(msg.hwnd, nullptr);
        continue;
      }
      messages.push_back(msg);
      TranslateMessage(&msg);
    }
    return messages;
  }

  ScopedClass class_{"SdlDriverTest", platform::user::test::RecordingProcedure};
  std::optional<ScopedWindow> window_;
  SDL_Window* desktopWindow_ = nullptr;
};

TEST_F(SdlDriverTest, KeysTextAndPointerBecomeMessages) {
  // The US semicolon key typed o-umlaut on this desktop.
  PushKey(SDL_SCANCODE_SEMICOLON, true);
  PushText("\xC3\xB6");
  PushKey(SDL_SCANCODE_RIGHT, false);
  PushMotion(10, 20);
  PushButton(true, 10, 20);
  std::vector<std::pair<UINT, WPARAM>> got;
  std::vector<LPARAM> lParams;
  for (const MSG& msg : TakeMessages()) {
    got.emplace_back(msg.message, msg.wParam);
    lParams.push_back(msg.lParam);
  }
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_OEM_1}, {WM_CHAR, 0xF6}, {WM_KEYUP, VK_RIGHT}, {WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}};
  ASSERT_EQ(got, expected);
  EXPECT_EQ(lParams[0], 1 | (0x27 << 16));
  EXPECT_EQ(lParams[2], static_cast<LPARAM>(1u | (0x4Du << 16) | (1u << 24) | (1u << 30) | (1u << 31)));
  EXPECT_EQ(lParams[4], MAKELONG(10, 20));
}

TEST_F(SdlDriverTest, FocusAndClosingReachTheWindow) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), window_->get());
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  const std::vector<MSG> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, WM_CLOSE);
}

TEST_F(SdlDriverTest, FrameIsDrawnScaledIntoTheDesktopWindowWithBars) {
  platform::test_hooks::RecordPresentedFrames(true);
  HDC dc = GetDC(*window_);
  const RECT all{0, 0, 320, 200};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(*window_, dc);
  // The desktop made the window 640 x 300: 480 x 300 of picture, centred.
  SDL_SetWindowSize(desktopWindow_, 640, 300);
  TakeMessages();
  platform::test_hooks::PresentedFrame frame;
  ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(*window_, &frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 300);
  auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(79, 150), 0u);
  EXPECT_EQ(at(80, 0), 0x00FF00u);
  EXPECT_EQ(at(559, 299), 0x00FF00u);
  EXPECT_EQ(at(560, 150), 0u);
}

TEST_F(SdlDriverTest, FramesAreReadBackOnlyWhenAskedFor) {
  HDC dc = GetDC(*window_);
  PatBlt(dc, 0, 0, 320, 200, WHITENESS);
  ReleaseDC(*window_, dc);
  TakeMessages();
  platform::test_hooks::PresentedFrame frame;
  EXPECT_FALSE(platform::test_hooks::LastPresentedFrame(*window_, &frame));
}

}  // namespace
}  // namespace platform::sdl
