// A shown top-level window on the null desktop, and helpers that script
// desktop input into it.
#pragma once

#include <gtest/gtest.h>

#include "desktop/desktop.h"
#include "desktop/input_state.h"
#include "platform/testing/desktop.h"
#include "user/input/key_characters.h"
#include "user/user_test_support.h"

namespace platform::desktop::test {

using platform::test_hooks::ScriptedButton;
using platform::test_hooks::ScriptedKey;
using platform::user::test::DrainQueue;
using platform::user::test::ReceivedLog;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

// Keys of the US PC keyboard as the tests type them.
inline constexpr ScriptedKey kKeyA{'A', 0x1E};
inline constexpr ScriptedKey kKeyB{'B', 0x30};
inline constexpr ScriptedKey kKeyC{'C', 0x2E};
inline constexpr ScriptedKey kKeyD{'D', 0x20};
inline constexpr ScriptedKey kKeyE{'E', 0x12};
inline constexpr ScriptedKey kKeyF{'F', 0x21};
inline constexpr ScriptedKey kKeyG{'G', 0x22};
inline constexpr ScriptedKey kKeyX{'X', 0x2D};
inline constexpr ScriptedKey kKeyY{'Y', 0x15};
inline constexpr ScriptedKey kSemicolon{VK_OEM_1, 0x27};
// A modifier carries the generic virtual key that key messages show (VK_SHIFT) and also the sided
// one (VK_LSHIFT), as DesktopKey does.
inline constexpr ScriptedKey kLeftShift{VK_SHIFT, 0x2A, false, VK_LSHIFT};
inline constexpr ScriptedKey kLeftControl{VK_CONTROL, 0x1D, false, VK_LCONTROL};
inline constexpr ScriptedKey kLeftAlt{VK_MENU, 0x38, false, VK_LMENU};

// Each test gets a freshly shown window on the null desktop and starts and ends with no key or
// button state, so scripted input from one test cannot reach the next.
class DesktopTest : public ::testing::Test {
 protected:
  // The window must really be on the desktop before anything is scripted into it; then the
  // messages of showing it are drained and ReceivedLog::Take discards what the procedure logged,
  // so a test sees only its own messages.
  void SetUp() override {
    ASSERT_NE(window_.get(), nullptr);
    ShowWindow(window_, SW_SHOW);
    ASSERT_TRUE(platform::test_hooks::ShownOnDesktop(window_));
    DrainQueue();
    ResetInputState();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    ReceivedLog::Take();
  }
  void TearDown() override {
    DrainQueue();
    ResetInputState();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    // Characters learnt from typed text are forgotten too, so one test's text cannot decide the
    // characters of another's keys.
    platform::user::ForgetLearntCharacters();
  }

  // By default NumLock is on and the press is not a repeat.
  void Key(const ScriptedKey& key, bool down, unsigned modifiers = platform::test_hooks::kScriptNumLock,
           bool repeat = false) {
    platform::test_hooks::ScriptKey(target_, key, down, modifiers, repeat);
  }
  static void Text(const char* utf8) { platform::test_hooks::ScriptText(utf8); }
  void Motion(int x, int y) { platform::test_hooks::ScriptMouseMove(target_, x, y); }
  void Button(ScriptedButton button, bool down, int x, int y) {
    platform::test_hooks::ScriptMouseButton(target_, button, down, x, y);
  }
  void Focus(bool gained) { platform::test_hooks::ScriptFocus(target_, gained); }

  // Every message now in the queue (taking the desktop's events first);
  // pending painting is validated, not listed.
 public:
  // PeekMessageA takes the desktop's events before looking at the queue, so scripted input shows
  // up here as messages.
  static std::vector<MSG> TakeMessages(bool translate = false) {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_PAINT keeps coming while the window's update region is not empty; without ValidateRect
      // this loop would not end.
      if (msg.message == WM_PAINT) {
        ValidateRect(msg.hwnd, nullptr);
        continue;
      }
      messages.push_back(msg);
      // TranslateMessage posts the character messages of a key message, which later turns of this
      // same loop then take.
      if (translate) TranslateMessage(&msg);
    }
    return messages;
  }

 protected:
  static constexpr int kLeft = 100;
  static constexpr int kTop = 50;

  ScopedClass class_{"DesktopTest", platform::user::test::RecordingProcedure, CS_DBLCLKS};
  ScopedWindow window_{CreateWindowExA(0, class_.name(), "desktop test", WS_OVERLAPPEDWINDOW, kLeft, kTop, 320, 200,
                                       nullptr, nullptr, nullptr, nullptr)};
  // The desktop window the scripted events come to.
  HWND target_ = window_.get();
};

}  // namespace platform::desktop::test
