// Message boxes on the desktop through SDL.
#include "sdl/sdl_message_box.h"

#include <SDL.h>

#include "sdl/sdl_windows.h"
#include "user/dialogs/message_box_buttons.h"

namespace platform::sdl {
namespace {

// Only the icon bits of the type are compared, so the button bits beside them do not change the
// choice; any other icon value, or none, shows as information.
constexpr UINT kIconMask = 0x00F0;

Uint32 IconFlags(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

// The desktop window of the owner or of the nearest window above it.
SDL_Window* DesktopParentOf(HWND owner) {
  // Walks from the owner up through its parents; a null owner, or a chain with no desktop window,
  // gives null and the box shows without a parent.
  for (HWND window = owner; window != nullptr; window = GetParent(window)) {
    if (SDL_Window* desktopWindow = DesktopWindowOf(window)) return desktopWindow;
  }
  return nullptr;
}

}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  const platform::user::MessageBoxButtons buttons = platform::user::ButtonsOf(type);
  SDL_MessageBoxButtonData data[3]{};
  for (int index = 0; index < buttons.count; ++index) {
    const int id = buttons.ids[index];
    Uint32 flags = 0;
    // The first button takes Return, and the button whose id is the escape id also takes Escape.
    if (index == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (id == buttons.escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[index] = SDL_MessageBoxButtonData{flags, id, platform::user::ButtonLabel(id)};
  }
  const SDL_MessageBoxData box{IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               DesktopParentOf(owner),
                               caption,
                               text,
                               buttons.count,
                               data,
                               nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return 0;
  // A box closed without any button leaves pressed below zero, which reads as the escape button; a
  // box SDL could not show returns 0.
  return pressed < 0 ? buttons.escape : pressed;
}

}  // namespace platform::sdl
