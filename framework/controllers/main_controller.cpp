/*
 * Implements the main controller's lifetime, its message handling and its object-tree factory.
 * Init binds it to the application as menu and key target and makes the fade palette. In
 * stand-alone mode Init also builds a window, menu bar, page and intro page controller, then hands
 * over to SwitchPController. HandleMessage and DetachEntity keep the current and pending
 * page-controller pointers from outliving their objects. The destructor releases the application
 * bindings and the log only when this is the program's own controller.
 */
#include "controllers/main_controller.h"

#include <cstdlib>

#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/page_controller.h"
#include "items/window_item.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "pages/page.h"
#include "support/debug_log.h"
#include "support/palette_utils.h"
#include "support/report_error.h"
#include "window/window.h"

TMController* gController = nullptr;

namespace {
constexpr std::int16_t kStandAloneWindowId = 128;
constexpr std::int16_t kStandAloneMenuId = 128;
constexpr Rect kStandAlonePage{0, 0, 512, 384};
constexpr std::int32_t kIntroArchiveId = 1000;
constexpr const char* kIntroArchive = "DATA/INTRO.VLK";
constexpr std::int16_t kIntroDialogId = 1000;
}  // namespace

TMController::TMController() { type_ = kEntityTypeMainController; }

TMController::~TMController() {
  DeleteChildren();
  // A main controller an object tree made is one entity among others: the
  // log and the application's targets are the program's controller's.
  TApplication* application = TApplication::Get();
  const bool programs = gController == this || (application != nullptr && application->GetController() == this);
  if (programs) LogClose();
  if (fadePalette_ != nullptr) {
    if (const GfxErr error = gfxDisposePalette(fadePalette_)) {
      ReportError("TMController::~TMController", error, 0, "Failed to dispose fade palette");
    }
    fadePalette_ = nullptr;
  }
  if (programs && application != nullptr) {
    application->SetMenuTarget(nullptr);
    application->SetKeyTarget(nullptr);
    if (application->GetController() == this) application->SetController(nullptr);
  }
  // Cleared only when it points here, so deleting a main controller an object tree made leaves the
  // program's global intact.
  if (gController == this) gController = nullptr;
}

std::int16_t TMController::Init(std::int32_t id) {
  TApplication* application = TApplication::Get();
  if (TEntity::Init(application, id) != 0) return 1;
  if (application != nullptr) {
    application->SetMenuTarget(this);
    application->SetKeyTarget(this);
  }
  // The palette is made once; a repeated Init keeps it, but the fade colour goes back to black
  // each time.
  if (fadePalette_ == nullptr) fadePalette_ = CreatePalette(0, 0, 0, 1);
  fadeColour_.Set(0, 0, 0, 1);
  std::srand(osGetTime());
  // Without stand-alone mode, Init succeeds once the entity is attached.
  return standAlone_ ? InitStandAlone() : 0;
}

std::int16_t TMController::InitStandAlone() {
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 1;
  TWindow* window = application->MakeWindow(kStandAloneWindowId, -1, 1, 1, 1);
  if (window == nullptr) return 1;
  if (const std::int16_t code = application->CreateMenuBar(kStandAloneMenuId)) {
    ReportError("TMController::Init", code, 0, "LoadMenuBar failed");
    return 1;
  }
  TPage* page = MakePage(&kStandAlonePage, window, 0);
  if (page == nullptr) {
    ReportError("TMController::Init", 0, 0, "MakePage failed");
    return 1;
  }
  // Centres the page in the window in both directions.
  page->CenterIn(1, 1);
  auto* intro = new TPController(kIntroArchiveId, kIntroArchive, kIntroDialogId, 0, 0);
  // From here SwitchPController owns the intro controller and deletes it if it cannot come in. Its
  // result becomes Init's.
  return SwitchPController(nullptr, intro, page, 0, 0);
}

std::int16_t TMController::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventReplaceController:
      // With a current but no pending controller, the current one goes out and is deleted and none
      // replaces it. Whatever the switch returns, the message counts as handled.
      SwitchPController(currentPController_, pendingPController_, currentPage_, 0, 0);
      return 0;
    case kEventStoreValue:
      storedValue_ = message->shortParameter;
      return 0;
    case kEventQuitApp:
    case kEventError:
      if (TApplication* application = TApplication::Get()) application->Quit();
      return 0;
    default:
      return 1;
  }
}

void TMController::DetachEntity(TEntity* child) {
  if (child != nullptr) {
    // Each pointer is cleared before the base class detaches the child, so a deleted page or
    // controller is never used as current or pending.
    if (child == currentPage_) currentPage_ = nullptr;
    if (child == currentPController_) currentPController_ = nullptr;
    if (child == pendingPController_) pendingPController_ = nullptr;
  }
  TEntity::DetachEntity(child);
}

// The class name is ignored. For example, type 4 always yields a window item carrying
// kPageCommand, and code 22 yields a fresh main controller.
TEntity* TMController::CreateEntity(std::int16_t type, const char*) {
  switch (type) {
    case kEntityTypeEntity:
      return new TEntity;
    case kEntityTypeVisible:
      return new TVisibleEntity(nullptr);
    case kEntityTypeWindow:
      return new TWindow(nullptr);
    case kEntityTypeWindowItem:
      return new TWindowItem(nullptr, kPageCommand);
    case kEntityTypePage:
      return new TPage(nullptr, nullptr);
    case kEntityTypePageController:
      return new TPController(0, nullptr, 0, 0, 0);
    case kEntityTypeMainController:
      return new TMController;
    default:
      return nullptr;
  }
}

// Lets every frame-window message pass on to the window procedure.
std::int16_t TMController::PreviewWin32Message(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return 1; }

// Lets the window redraw the pages it lost.
std::int16_t TMController::PreviewDirectDraw(std::int32_t, std::intptr_t) { return 1; }
