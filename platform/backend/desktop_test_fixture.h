// A shown top-level window with a desktop window under SDL's dummy driver,
// and helpers that script desktop events into it.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include "backend/backend.h"
#include "backend/input_state.h"
#include "user/key_characters.h"
#include "user/user_test_support.h"

namespace platform::backend::test {

using platform::user::test::DrainQueue;
using platform::user::test::ReceivedLog;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

// Each test gets a fresh shown top-level window at (kLeft, kTop), 320 by 200, of a class with
// CS_DBLCLKS and RecordingProcedure as its procedure.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window_.get(), nullptr);
    ShowWindow(window_, SW_SHOW);
    // The SDL window id the Push helpers stamp on every event so it reaches this window; 0 would
    // mean it has no desktop window.
    desktopId_ = DesktopWindowIdOf(window_);
    ASSERT_NE(desktopId_, 0u);
    DrainQueue();  // also takes what SDL said about the new window
    // Input and keyboard state are cleared after draining, so nothing from the window's creation
    // or an earlier test leaks into key tests.
    ResetInputState();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    // Drops what the window received so far, so each test's log starts empty.
    ReceivedLog::Take();
  }
  void TearDown() override {
    DrainQueue();
    ResetInputState();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    // Characters learnt from desktop text are forgotten, or one test's learnt character would
    // change the WM_CHAR of later tests.
    platform::user::ForgetLearntCharacters();
  }

  // The default modifiers hold Num Lock on, so keypad keys give digits unless a test passes
  // KMOD_NONE.
  void PushKey(SDL_Scancode scancode, bool down, Uint16 modifiers = KMOD_NUM, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = desktopId_;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    // SDL_PushEvent returns 1 when the event was queued; otherwise the assertion fails the test.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = desktopId_;
    // SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it.
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = desktopId_;
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushButton(Uint8 button, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = desktopId_;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = desktopId_;
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // Every message now in the queue (taking the desktop's events first);
  // pending painting is validated, not listed.
  static std::vector<MSG> TakeMessages(bool translate = false) {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_PAINT) {
        // Validating stops WM_PAINT from being generated again; without it PeekMessageA would keep
        // returning it and the loop would not end.
        ValidateRect(msg.hwnd, nullptr);
        continue;
      }
      messages.push_back(msg);
      // With translate, key messages also post WM_CHAR or WM_SYSCHAR, which this same loop then
      // collects.
      if (translate) TranslateMessage(&msg);
    }
    return messages;
  }

  static constexpr int kLeft = 100;
  static constexpr int kTop = 50;

  ScopedClass class_{"DesktopTest", platform::user::test::RecordingProcedure, CS_DBLCLKS};
  ScopedWindow window_{CreateWindowExA(0, class_.name(), "desktop test", WS_OVERLAPPEDWINDOW, kLeft, kTop, 320,
                                       200, nullptr, nullptr, nullptr, nullptr)};
  std::uint32_t desktopId_ = 0;
};

}  // namespace platform::backend::test
