// The prompt shown when the display's colour depth is no longer the one the
// page was made for (the user changed it while the program was in the
// background).
#include "app/application.h"
#include "controllers/main_controller.h"
#include "messages/message_queue.h"
#include "pages/page.h"
#include "win/user.h"
#include "window/window.h"

namespace {

constexpr std::int16_t kEventColourDepthChanged = 163;
constexpr const char* kColourDepthPrompt = "Please change your display's color depth to its original setting.";

}  // namespace

std::int16_t TPage::CheckColorDepth(std::int16_t) {
  TApplication* application = TApplication::Get();
  if (application != nullptr && application->GetDisplayPrompt() != 0) return 0;
  GfxDisplayMode mode{};
  gfxGetDisplayMode(&mode);
  // Only the low 16 bits count: 16-bit and 24-bit modes are alike here.
  if (static_cast<std::int16_t>(static_cast<std::uint16_t>(mode.colors)) == colourCount_) {
    if (promptFlag_ != 0) {
      promptFlag_ = 0;
      if (application != nullptr) application->SetDisplayPrompt(0);
    }
    return 0;
  }
  promptFlag_ = 1;
  if (application != nullptr) application->SetDisplayPrompt(1);
  TMController* controller = application != nullptr ? application->GetController() : nullptr;
  std::int16_t answer = 1;
  if (controller != nullptr) {
    TMessage record;
    record.code = kEventColourDepthChanged;
    answer = controller->HandleMessage(&record);
  }
  if (answer == 1) {
    TWindow* window = MainWindow();
    MessageBoxA(window != nullptr ? window->GetWin32Window() : nullptr, kColourDepthPrompt, nullptr, MB_OK);
  }
  if (HWND panel = FindWindowA(nullptr, "Control Panel")) SetForegroundWindow(panel);
  return 1;
}
