#include "desktop/input_state.h"

#include <array>
#include <mutex>

#include "common/lock_order.h"
#include "desktop/desktop.h"
#include "user/key_state.h"

namespace platform::desktop {
namespace {

// Written on the video thread, read by GetAsyncKeyState on any thread.
struct InputState {
  RankedMutex mutex{LockRank::kInputState};
  std::array<BYTE, 256> keys{};
  POINT cursor{0, 0};
};

InputState& State() {
  static InputState* state = new InputState;
  return *state;
}

}  // namespace

void NoteKeyTransition(BYTE virtualKey, BYTE sidedKey, bool down) {
  InputState& state = State();
  std::lock_guard lock(state.mutex);
  platform::user::ApplyKeyTransition(state.keys.data(), virtualKey, sidedKey, down);
}

bool IsKeyDown(BYTE virtualKey) {
  InputState& state = State();
  std::lock_guard lock(state.mutex);
  return (state.keys[virtualKey] & platform::user::kKeyDown) != 0;
}

void NoteCursor(POINT screenPoint) {
  InputState& state = State();
  std::lock_guard lock(state.mutex);
  state.cursor = screenPoint;
}

WPARAM MouseKeyFlags() {
  struct Flag {
    BYTE key;
    WPARAM flag;
  };
  constexpr Flag kFlags[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
                             {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}};
  WPARAM flags = 0;
  for (const Flag& entry : kFlags) {
    if (IsKeyDown(entry.key)) flags |= entry.flag;
  }
  return flags;
}

void ResetInputState() {
  InputState& state = State();
  std::lock_guard lock(state.mutex);
  state.keys = {};
  state.cursor = POINT{0, 0};
}

SHORT AsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return IsKeyDown(static_cast<BYTE>(virtualKey)) ? static_cast<SHORT>(0x8000) : 0;
}

POINT CursorPosition() {
  InputState& state = State();
  std::lock_guard lock(state.mutex);
  return state.cursor;
}

}  // namespace platform::desktop
