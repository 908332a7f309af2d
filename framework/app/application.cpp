/*
 * Holds the program-wide startup options and engine managers, and the application object that
 * starts and stops them. InitVORLAK starts the core managers. Init then starts graphics and audio,
 * initialises the entity, creates the message queue, timer and client lists, and registers the
 * frame window class, in that order; the first failure ends it with 1. MakeWindow builds the main
 * window under the controller that Init took from gController. The constructor and destructor set
 * and clear the global application pointers and the entity-gone hook, and the destructor frees
 * only the queue and timer that InitHdlrs created itself.
 */
#include "app/application.h"

#include "movies/cinevo_list.h"

#include <cstdlib>
#include <cstring>

#include "audio/audio.h"
#include "controllers/main_controller.h"
#include "gfx/gfx.h"
#include "gfx/print/print.h"
#include "lists/lists.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "support/debug_log.h"
#include "support/report_error.h"
#include "timed/timer.h"
#include "win/kernel.h"
#include "win/user.h"
#include "window/window.h"

namespace {

// The constructor zeroes these, so SetStartupOptions only takes effect when it is called after the
// application is built.
StartupOptions gStartupOptions;
// The destructor clears this only while it still points at that object, so destroying an older
// application cannot unset a newer one.
TApplication* gTheApplication = nullptr;

// Init looks for a window with this class name and title; if one exists it shows string resource
// 400 and refuses to start.
constexpr const char* kOtherEngineProgram = "VORLAK OS Manager Idle Task Dispatcher";
constexpr UINT kOtherEngineProgramString = 400;
constexpr WORD kProgramIcon = 1;
// Record count passed to the message queue's InitCache.
constexpr std::uint32_t kMessageRecords = 32;
// Node count passed to the timer's Init.
constexpr std::uint32_t kTimerNodes = 100;

void SetAnyMode(GfxDisplayMode* mode) {
  mode->Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
}

}  // namespace

HINSTANCE gInstance = nullptr;
const char* gCommandLine = "";

void SetStartupOptions(std::int16_t first, std::int16_t paletteUse, std::int16_t refresh,
                       std::int16_t displayChangesAllowed, std::int16_t wants16BitColour, std::int16_t sixth) {
  gStartupOptions = {first, paletteUse, refresh, displayChangesAllowed, wants16BitColour, sixth};
}

const StartupOptions& GetStartupOptions() { return gStartupOptions; }

// Built on first call from EngineManagerTable(); InitVORLAK and InitGraphicsAndAudio both reach
// the same table through it.
EngineManagers& ProgramEngineManagers() {
  static EngineManagers managers(EngineManagerTable());
  return managers;
}

void ExitVORLAK() { ProgramEngineManagers().StopStarted(); }

// Both modes start as "any" until InitGraphicsAndAudio fills them. The hook clears an entity from
// the key, menu and modal targets when that entity is destroyed.
TApplication::TApplication() {
  type_ = kEntityTypeApplication;
  SetAnyMode(&wantedMode_);
  SetAnyMode(&savedMode_);
  gStartupOptions = {};
  LogOff();
  gTheApplication = this;
  gApplication = this;
  SetEntityGoneHook([](TEntity* entity) {
    if (gTheApplication != nullptr) gTheApplication->ForgetTarget(entity);
  });
}

// Movies and children go first, while the lists they may use still exist. The class is
// unregistered only if RegisterClassA succeeded, and the name is freed either way.
TApplication::~TApplication() {
  DeleteMovieList();
  DeleteChildren();
  if (dragCursorCount_ < 0) {
    gfxShowCursor();
    dragCursorCount_ = 0;
  }
  for (TList** list : {&mouseTrackers_, &watchers_, &redrawClients_, &idleClients_}) {
    delete *list;
    *list = nullptr;
  }
  menuTarget_ = nullptr;
  keyTarget_ = nullptr;
  if (ownsQueue_) {
    delete gMessageQueue;
    gMessageQueue = nullptr;
  }
  if (ownsTimer_) {
    delete gTimer;
    gTimer = nullptr;
  }
  SetPrintRecord(nullptr);
  if (className_ != nullptr) {
    if (classRegistered_) UnregisterClassA(className_, GetModuleHandleA(nullptr));
    std::free(className_);
  }
  if (icon_ != nullptr) DestroyCursor(icon_);
  if (gTheApplication == this) {
    gTheApplication = nullptr;
    SetEntityGoneHook(nullptr);
  }
  if (gApplication == this) gApplication = nullptr;
}

TApplication* TApplication::Get() { return gTheApplication; }

// Takes ownership: the old record is released and deleted. Passing the current record again does
// nothing, so it is never deleted while still kept.
void TApplication::SetPrintRecord(PrintRecord* record) {
  if (printRecord_ == record) return;
  if (printRecord_ != nullptr) {
    printRecord_->Release();
    delete printRecord_;
  }
  printRecord_ = record;
}

std::uint16_t TApplication::InitVORLAK() {
  // The static initialiser registers the exit handler only once, even if InitVORLAK runs again,
  // and does so before the manager table is first built on the next line.
  static const bool registered = std::atexit(ExitVORLAK) == 0;
  (void)registered;
  EngineManagers& managers = ProgramEngineManagers();
  if (const std::uint16_t error = managers.StartCore("TApplication :: InitVORLAK")) return error;
  // ChangeActivation maximises and minimises the window only in mode 2, so that only happens when
  // the OS info's NT flag is 0.
  windowMode_ = gOsSystemInfo.ntFlag != 0 ? 3 : 2;
  return 0;
}

std::int16_t TApplication::InitGraphicsAndAudio() {
  // Once per process: graphics stays started until the exit handler.
  if ((ProgramEngineManagers().Started() & kManagerGraphics) != 0) return 0;
  // Overrides the colour count given to SetScreenSize or SetGeometry before the wanted mode is
  // built from it.
  if (gStartupOptions.wants16BitColour == 1) colours_ = 65536;
  wantedMode_.Set(static_cast<std::uint16_t>(screenWidth_), static_cast<std::uint16_t>(screenHeight_),
                  static_cast<std::uint32_t>(colours_), 0);
  wantedMode_.refresh = static_cast<std::uint32_t>(gStartupOptions.refresh);
  // The mode at startup, which ApplyDisplayMode(0) switches back to.
  gfxGetDisplayMode(&savedMode_);
  EngineManagers& managers = ProgramEngineManagers();
  // The start call captures a copy of the mode, so later changes to savedMode_ do not affect it.
  const GfxDisplayMode saved = savedMode_;
  managers.SetCalls(kManagerGraphics, {[saved] { return gfxInit(&saved, 1); }, [] { gfxTerm(); }});
  if (const std::uint16_t error = managers.Start(kManagerGraphics, "TApplication :: InitVORLAK")) return error;
  // Makes the graphics manager settle its port machinery before any window
  // asks for a port.
  if (GfxPort* probe = gfxCreateMemoryPort(10, 10, 0, nullptr)) gfxDisposePort(probe);
  // Audio starts only after graphics has started, and its error code is what the caller gets.
  return managers.Start(kManagerAudio, "TApplication :: InitVORLAK");
}

std::int16_t TApplication::InitHdlrs() {
  constexpr const char* kPlace = "TApplication :: InitHdlrs";
  // An existing queue or timer is reused and left for whoever made it to free. One made here is
  // marked as owned before its Init runs, so the destructor still deletes it if Init fails.
  if (gMessageQueue == nullptr) {
    gMessageQueue = new TMessageQueue;
    ownsQueue_ = true;
    if (gMessageQueue->InitCache(kMessageRecords) != 0) {
      ReportError(kPlace, 0, 0, "Failed to initialize message queue");
      return 1;
    }
  }
  if (gTimer == nullptr) {
    gTimer = new TTimer;
    ownsTimer_ = true;
    if (gTimer->Init(kTimerNodes) != 0) {
      ReportError(kPlace, 0, 0, "Failed to initialize timer handler");
      return 1;
    }
  }
  for (TList** list : {&mouseTrackers_, &watchers_, &redrawClients_, &idleClients_}) {
    if (*list != nullptr) continue;
    *list = new TList;
    // A list whose Init fails stays in place; the destructor deletes it.
    if ((*list)->Init(0) != 0) return 1;
  }
  return 0;
}

std::int16_t TApplication::Init() {
  if (FindWindowA(kOtherEngineProgram, kOtherEngineProgram) != nullptr) {
    char text[256] = "";
    // If the string cannot be loaded, the box shows the empty text the buffer started with.
    LoadStringA(GetModuleHandleA(nullptr), kOtherEngineProgramString, text, sizeof text);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    return 1;
  }
  if (InitGraphicsAndAudio() != 0) return 1;
  if (TEntity::Init(nullptr, 0) != 0) return 1;
  if (InitHdlrs() != 0) return 1;
  // Freed in the destructor, which unregisters the class first.
  className_ = strdup(kFrameWindowClass);
  if (className_ == nullptr) return 1;
  WNDCLASSA existing{};
  // A class of this name that Windows already knows makes Init fail before RegisterClassA is
  // tried.
  if (GetClassInfoA(nullptr, className_, &existing)) {
    ReportError("TApplication::Init", 0, 0, "Window class already defined by WINDOWS!");
    return 1;
  }
  WNDCLASSA windowClass{};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = FrameWndProc;
  windowClass.cbWndExtra = sizeof(void*);  // the window's object
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  icon_ = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon));
  windowClass.hIcon = icon_;
  windowClass.lpszClassName = className_;
  if (RegisterClassA(&windowClass) == 0) {
    ReportError("TApplication::Init", 0, 0, "Failed to register window class");
    return 1;
  }
  classRegistered_ = true;
  menuHeight_ = static_cast<std::int16_t>(GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER));
  screenSizeX_ = static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN));
  screenSizeY_ = static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN));
  // Taken last. MakeWindow makes it the window's owner entity, and ChangeActivation and Quit send
  // messages and questions to it.
  controller_ = gController;
  return 0;
}

TWindow* TApplication::MakeWindow(std::int32_t entityId, std::int16_t titleId, std::uint32_t styleBits,
                                  std::int16_t centre, std::int16_t show) {
  centreWindow_ = centre;
  showWindow_ = show;
  gfxSetReservedColors(static_cast<std::uint16_t>(gStartupOptions.paletteUse));
  gfxSetPaletteUse(static_cast<std::uint16_t>(gStartupOptions.paletteUse));
  mainWindow_ = new TWindow(controller_ != nullptr ? static_cast<TEntity*>(controller_) : this);
  mainWindow_->SetTitleId(titleId);
  // Height is passed before width, the reverse of SetGeometry's order.
  if (mainWindow_->InitWindow(this, entityId, windowHeight_, windowWidth_, styleBits, 0) != 0) {
    ReportError("TApplication::MakeWindow", 0, 0, "Failed to initialize TWindow");
    delete mainWindow_;
    mainWindow_ = nullptr;
    return nullptr;
  }
  if (menuBar_ != nullptr) {
    if (menuBar_->GetOwner() == nullptr) menuBar_->SetOwner(mainWindow_);
    menuBar_->Show();
  }
  if (centre != 0) {
    mainWindow_->ChangeFlags(0, ~kEntityKeptWhenCentred);
    mainWindow_->CenterOnScreen(1, 1);
  }
  if (show != 0) mainWindow_->SetVisible(1);
  return mainWindow_;
}

void TApplication::SetGeometry(std::int16_t width, std::int16_t height, std::int32_t colours, std::int16_t centre,
                               std::int16_t show) {
  windowWidth_ = width;
  windowHeight_ = height;
  colours_ = colours;
  centreWindow_ = centre;
  showWindow_ = show;
}

void TApplication::SetScreenSize(std::int16_t width, std::int16_t height, std::int32_t colours) {
  screenWidth_ = width;
  screenHeight_ = height;
  colours_ = colours;
}

TEntity* TApplication::SetKeyTarget(TEntity* entity) {
  TEntity* previous = keyTarget_;
  keyTarget_ = entity;
  return previous;
}

TEntity* TApplication::SetMenuTarget(TEntity* entity) {
  TEntity* previous = menuTarget_;
  menuTarget_ = entity;
  return previous;
}

void TApplication::ForgetWindow(TWindow* window) {
  if (mainWindow_ == window) mainWindow_ = nullptr;
}

void TApplication::AddMouseTracker(TEntity* entity) {
  // Null and duplicate entities are ignored. The tracking flag is set only when Append succeeds.
  if (entity == nullptr || mouseTrackers_ == nullptr || mouseTrackers_->IndexOf(ListItemOf(entity)) >= 0) return;
  if (mouseTrackers_->Append(ListItemOf(entity)) >= 0) flags_ |= kEntityMouseTracking;
}

void TApplication::RemoveMouseTracker(TEntity* entity) {
  if (mouseTrackers_ == nullptr) return;
  mouseTrackers_->Remove(ListItemOf(entity));
  // The flag is cleared once the list is empty, even if the entity was never in it.
  if (mouseTrackers_->Count() == 0) flags_ &= ~kEntityMouseTracking;
}

bool TApplication::IsMouseTracker(const TEntity* entity) const {
  return mouseTrackers_ != nullptr && mouseTrackers_->IndexOf(ListItemOf(const_cast<TEntity*>(entity))) >= 0;
}

void TApplication::AddRedrawClient(TEntity* entity) {
  if (entity == nullptr || redrawClients_ == nullptr || redrawClients_->IndexOf(ListItemOf(entity)) >= 0) return;
  redrawClients_->Append(ListItemOf(entity));
}

void TApplication::RemoveRedrawClient(TEntity* entity) {
  if (redrawClients_ != nullptr) redrawClients_->Remove(ListItemOf(entity));
}

// Unlike ForgetTarget, this also drops the entity from the tracker and redraw lists but leaves the
// menu target alone.
void TApplication::ForgetEntity(TEntity* entity) {
  RemoveMouseTracker(entity);
  RemoveRedrawClient(entity);
  if (keyTarget_ == entity) keyTarget_ = nullptr;
  if (modalEntity_ == entity) modalEntity_ = nullptr;
}

void TApplication::ForgetTarget(const TEntity* entity) {
  if (keyTarget_ == entity) keyTarget_ = nullptr;
  if (menuTarget_ == entity) menuTarget_ = nullptr;
  if (modalEntity_ == entity) modalEntity_ = nullptr;
}

// Returns the old flag so the caller can put it back; the budget is replaced with no way to
// recover the old one.
std::int16_t TApplication::SetResourceService(std::int16_t flag, std::int32_t budgetMs) {
  const std::int16_t previous = resourceService_;
  resourceService_ = flag;
  resourceBudgetMs_ = budgetMs;
  return previous;
}

void TApplication::Quit() {
  quitting_ = 1;
  const bool allowed = controller_ == nullptr || controller_->CanQuit() != 0;
  if (!allowed) {
    // A refusal (an unsaved game) must be asked again at the next close
    // request, not skipped by a quitting flag left behind.
    quitting_ = 0;
    return;
  }
  // WM_CLOSE is sent, not posted, so the window's close handling runs before Quit returns. With no
  // Win32 window nothing closes and quitting_ stays 1.
  if (mainWindow_ != nullptr && mainWindow_->GetWin32Window() != nullptr) {
    SendMessageA(mainWindow_->GetWin32Window(), WM_CLOSE, 0, 0);
  }
}
