// The game's main controller: sets the frame window's geometry and the
// start-up options before the application starts, and makes the frame
// window when it starts itself.
#pragma once

#include "controllers/main_controller.h"

class QuarnController : public TMController {
 public:
  QuarnController();

  using TMController::Init;
  std::int16_t Init(std::int32_t id) override;
  void OnResume() override { TMController::OnResume(); }
  void OnSuspend() override { TMController::OnSuspend(); }
};
