#include "quarn_controller.h"

#include "app/application.h"

namespace {
constexpr std::int16_t kFrameWidth = 608;
constexpr std::int16_t kFrameHeight = 436;
constexpr std::int32_t kColours = 65536;
}  // namespace

QuarnController::QuarnController() {
  if (TApplication* application = TApplication::Get()) {
    application->SetGeometry(kFrameWidth, kFrameHeight, kColours, 1, 1);
    application->SetScreenSize(640, 480, kColours);
  }
  // Display changes allowed, 16-bit colour.
  SetStartupOptions(1, 0, 0, 1, 1, 0);
}

std::int16_t QuarnController::Init(std::int32_t id) {
  if (TMController::Init(id) != 0) return 1;
  if (TApplication* application = TApplication::Get()) {
    if (application->MakeWindow(0, 0, 1, 1, 1) == nullptr) return 1;
  }
  return 0;
}
