/*
 * Holds the desktop's key table behind a ranked mutex and the pointer position in one atomic word.
 * NoteKeyTransition and NoteCursor write them. IsKeyDown, AsyncKeyState, MouseKeyFlags and
 * CursorPosition read them. ResetInputState clears both.
 */
#include "desktop/input_state.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/lock_order.h"
#include "desktop/desktop.h"
#include "user/input/key_state.h"

namespace platform::desktop {
namespace {

// Written on the video thread, read by GetAsyncKeyState on any thread.
struct InputState {
  RankedMutex mutex{LockRank::kInputState};
  std::array<BYTE, 256> keys{};
  // The pointer's x and y in one word: read with every message taken, so
  // without the lock.
  std::atomic<std::uint64_t> cursor{0};
};

std::uint64_t Pack(POINT point) {
  // x goes in the high 32 bits and y in the low 32 bits, each as its 32-bit pattern, so negatives
  // survive. For example, (-5, 30) packs to 0xFFFFFFFB0000001E, and Unpack's int32 casts give -5
  // back.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(point.x)) << 32 | static_cast<std::uint32_t>(point.y);
}

POINT Unpack(std::uint64_t packed) {
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(packed >> 32)),
               static_cast<LONG>(static_cast<std::int32_t>(packed & 0xFFFFFFFFu))};
}

InputState& State() {
  // Never destroyed, like the frame record, so late callers still find it.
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
  State().cursor.store(Pack(screenPoint), std::memory_order_relaxed);
}

WPARAM MouseKeyFlags() {
  struct Flag {
    BYTE key;
    WPARAM flag;
  };
  // Each IsKeyDown takes the lock on its own, so the flags are read one key at a time rather than
  // as one snapshot.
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
  state.cursor.store(Pack(POINT{0, 0}), std::memory_order_relaxed);
}

SHORT AsyncKeyState(int virtualKey) {
  // Codes outside 0 to 255 answer 0 instead of indexing past the 256-entry table.
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // Only bit 15 is set, meaning down now. No low "pressed since" bit is reported.
  return IsKeyDown(static_cast<BYTE>(virtualKey)) ? static_cast<SHORT>(0x8000) : 0;
}

POINT CursorPosition() { return Unpack(State().cursor.load(std::memory_order_relaxed)); }

}  // namespace platform::desktop
