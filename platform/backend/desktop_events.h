// Turning SDL events into the messages of the windows they belong to.
// Runs on the video thread inside PeekMessageA and GetMessageA.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "win/user.h"

namespace platform::backend {

// The key whose text the desktop may send next: what a key typed is
// learnt from the text input that follows its key-down event.
struct TextKey {
  BYTE virtualKey;
  bool shift;
  bool capsLock;
};

struct LastClick {
  HWND window = nullptr;
  Uint8 button = 0;
  std::uint32_t timeMs = 0;
  int x = 0;
  int y = 0;
};

void TranslateKey(const SDL_KeyboardEvent& key, std::optional<TextKey>& textKey);
void TranslateText(const SDL_TextInputEvent& text, const std::optional<TextKey>& textKey);
void TranslateMouseMotion(const SDL_MouseMotionEvent& motion);
void TranslateMouseButton(const SDL_MouseButtonEvent& button, std::optional<LastClick>& lastClick);

}  // namespace platform::backend
