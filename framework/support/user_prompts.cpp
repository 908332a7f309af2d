/*
 * Wraps two Win32 user calls. One shows a message box whose text may come from the executable's
 * string table, owned by the main window's Win32 handle when there is one. The other removes
 * waiting keyboard and mouse messages from the thread's queue with PeekMessage.
 */
#include "support/user_prompts.h"

#include "items/window_item.h"
#include "win/kernel.h"
#include "win/user.h"
#include "window/window.h"

namespace {

constexpr UINT kFirstKeyMessage = 0x0100;
constexpr UINT kLastKeyMessage = 0x0108;
constexpr UINT kFirstMouseMessage = 0x0200;
constexpr UINT kLastMouseMessage = 0x0209;

void DropMessages(UINT first, UINT last) {
  MSG message{};
  // Removing one message at a time, the loop runs until no message in the range is left.
  while (PeekMessageA(&message, nullptr, first, last, PM_REMOVE)) {
  }
}

HWND FrameWindow() {
  TWindow* window = MainWindow();
  return window != nullptr ? window->GetWin32Window() : nullptr;
}

}  // namespace

int MessageBoxById(const char* text, std::uint32_t id) {
  char loaded[kStringResourceSize] = "";
  const char* shown = text;
  // LoadStringA returns the number of characters copied, so 0, meaning no such string, keeps the
  // given text.
  if (id != 0 && LoadStringA(GetModuleHandleA(nullptr), id, loaded, sizeof loaded) > 0) shown = loaded;
  return MessageBoxA(FrameWindow(), shown != nullptr ? shown : "", nullptr, MB_OK);
}

void FlushInputEvents() {
  DropMessages(kFirstKeyMessage, kLastKeyMessage);
  DropMessages(kFirstMouseMessage, kLastMouseMessage);
}
