// The player at the game's dialogs and boxes: the steps the test gives are
// taken one at a time, each when a modal loop of the game's window waits for
// input (WM_ENTERIDLE); out of steps, the player presses Escape. The keys go
// through the keyboard the test chooses: the null desktop's scripted input,
// or a real desktop's events.
#pragma once

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/testing/desktop.h"
#include "win/user.h"

namespace game::test_support {

class PlayerKeyboard {
 public:
  virtual ~PlayerKeyboard() = default;
  virtual void Key(std::uint8_t virtualKey, std::uint8_t scanCode, bool down) = 0;
  // The character a key typed, between its press and its release.
  virtual void Text(const char* utf8) = 0;
};

// The null desktop's scripted input, into the game's window.
class ScriptedKeyboard : public PlayerKeyboard {
 public:
  explicit ScriptedKeyboard(HWND frame) : frame_(frame) {}
  void Key(std::uint8_t virtualKey, std::uint8_t scanCode, bool down) override {
    platform::test_hooks::ScriptKey(frame_, platform::test_hooks::ScriptedKey{virtualKey, scanCode}, down);
  }
  void Text(const char* utf8) override { platform::test_hooks::ScriptText(utf8); }

 private:
  HWND frame_;
};

class SteppingPlayer {
 public:
  // Takes the frame window's messages first while it lives.
  SteppingPlayer(HWND frame, PlayerKeyboard& keyboard) : frame_(frame), keyboard_(keyboard) {
    current_ = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(frame_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SteppingPlayer::Procedure)));
  }
  ~SteppingPlayer() {
    if (previous_ != nullptr && IsWindow(frame_))
      SetWindowLongPtrA(frame_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    current_ = nullptr;
  }
  SteppingPlayer(const SteppingPlayer&) = delete;
  SteppingPlayer& operator=(const SteppingPlayer&) = delete;

  void PressKey(std::uint8_t key, std::uint8_t scan) {
    steps_.push_back([this, key, scan] { Press(key, scan); });
  }
  // The name typed into the file dialog and Enter.
  void TypeFileName(const std::string& name) {
    for (char c : name) {
      steps_.push_back([this, c] {
        const auto key = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)));
        keyboard_.Key(key, 0, true);
        keyboard_.Text(std::string(1, c).c_str());
        keyboard_.Key(key, 0, false);
      });
    }
    PressKey(VK_RETURN, 0x1C);
  }
  // 'Y' or 'N' to a question.
  void Answer(char letter) {
    const std::uint8_t scan = letter == 'Y' ? 0x15 : 0x31;
    PressKey(static_cast<std::uint8_t>(letter), scan);
  }
  bool OutOfSteps() const { return steps_.empty(); }

 private:
  void Press(std::uint8_t key, std::uint8_t scan) {
    keyboard_.Key(key, scan, true);
    keyboard_.Key(key, scan, false);
  }
  void Step() {
    if (steps_.empty()) {
      Press(VK_ESCAPE, 0x01);
      return;
    }
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SteppingPlayer* player = current_;
    if (player == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_ENTERIDLE) {
      player->Step();
      return 0;
    }
    return CallWindowProcA(player->previous_, window, message, wParam, lParam);
  }

  static inline SteppingPlayer* current_ = nullptr;
  HWND frame_;
  PlayerKeyboard& keyboard_;
  WNDPROC previous_ = nullptr;
  std::deque<std::function<void()>> steps_;
};

// Where the player's files land: somewhere under the per-user data folder.
inline std::filesystem::path FindInPlayersFolder(const std::string& name) {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data == nullptr || !std::filesystem::exists(data)) return {};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
    if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0) return entry.path();
  return {};
}

}  // namespace game::test_support
