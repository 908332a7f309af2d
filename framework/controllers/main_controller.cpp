#include "controllers/main_controller.h"

#include <cstdlib>

#include "app/application.h"
#include "messages/message_queue.h"
#include "os/os.h"

TMController* gController = nullptr;

namespace {
constexpr std::int16_t kCodeStoreValue = 122;
constexpr std::int16_t kCodeQuitApp = 123;
constexpr std::int16_t kCodeError = 139;
}  // namespace

TMController::TMController() { type_ = kEntityTypeMainController; }

TMController::~TMController() {
  DeleteChildren();
  if (TApplication* application = TApplication::Get()) {
    application->SetMenuTarget(nullptr);
    application->SetKeyTarget(nullptr);
    if (application->GetController() == this) application->SetController(nullptr);
  }
  if (gController == this) gController = nullptr;
}

std::int16_t TMController::Init(std::int32_t id) {
  TApplication* application = TApplication::Get();
  if (TEntity::Init(application, id) != 0) return 1;
  if (application != nullptr) {
    application->SetMenuTarget(this);
    application->SetKeyTarget(this);
  }
  std::srand(osGetTime());
  return 0;
}

std::int16_t TMController::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kCodeStoreValue:
      storedValue_ = message->shortParameter;
      return 0;
    case kCodeQuitApp:
    case kCodeError:
      if (TApplication* application = TApplication::Get()) application->Quit();
      return 0;
    default:
      return 1;
  }
}

std::int16_t TMController::PreviewWin32Message(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return 1; }
