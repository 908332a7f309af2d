// TApplication: the one application object. It starts and stops the engine
// managers, owns the message queue, the timer and the frame window class,
// and runs the loop that alternates timed messages, queued messages, idle
// work and Win32 input until the frame window is destroyed.
#pragma once

#include <cstdint>
#include <optional>

#include "app/engine_managers.h"
#include "entity/entity.h"
#include "gfx/gfx.h"
#include "win/types.h"

class TList;
class TMController;
class TMenuBar;
class TWindow;
struct PrintRecord;

// Start-up options the game sets before TApplication::Init.
struct StartupOptions {
  std::int16_t first = 0;  // stored, no effect
  std::int16_t paletteUse = 0;
  std::int16_t refresh = 0;
  std::int16_t displayChangesAllowed = 0;
  std::int16_t wants16BitColour = 0;
  std::int16_t sixth = 0;  // stored, no effect
};
void SetStartupOptions(std::int16_t first, std::int16_t paletteUse, std::int16_t refresh,
                       std::int16_t displayChangesAllowed, std::int16_t wants16BitColour, std::int16_t sixth);
const StartupOptions& GetStartupOptions();

// The program's instance and command line, as the entry received them.
extern HINSTANCE gInstance;
extern const char* gCommandLine;

// The managers the program started (the exit handler stops them).
EngineManagers& ProgramEngineManagers();
// The exit handler: stops the started managers, graphics first, OS last.
void ExitVORLAK();

// The frame window class's procedure.
LRESULT FrameWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

inline constexpr const char* kFrameWindowClass = "ReDodivWindow";

class TApplication : public TEntity {
 public:
  TApplication();
  ~TApplication() override;

  static TApplication* Get();

  std::int16_t HandleMessage(TMessage* message) override;
  using TEntity::Init;
  // Graphics and audio, queue, timer, lists and the window class; 1 on
  // any failure.
  virtual std::int16_t Init();
  // A menu bar with the menu and accelerators menuId of the menus library,
  // shown in a popup window over the frame window. 1 when it could not be
  // made (the program then has none); menu id 0 makes none and returns 0.
  virtual std::int16_t CreateMenuBarFromLibrary(const char* library, std::int16_t menuId);
  // A menu bar with the menu and accelerators menuId of the program's own
  // resources; the same results.
  virtual std::int16_t CreateMenuBar(std::int16_t menuId);
  virtual TWindow* MakeWindow(std::int32_t entityId, std::int16_t titleId, std::uint32_t styleBits, std::int16_t centre,
                              std::int16_t show);
  virtual void SetGeometry(std::int16_t width, std::int16_t height, std::int32_t colours, std::int16_t centre,
                           std::int16_t show);
  void SetScreenSize(std::int16_t width, std::int16_t height, std::int32_t colours);

  // Starts the core engine managers in order; registers the exit handler
  // once. The failing manager's code, 0 when all started.
  std::uint16_t InitVORLAK();
  std::int16_t InitHdlrs();
  std::int16_t InitGraphicsAndAudio();

  // Passes until WM_QUIT; between passes that find nothing to do it waits
  // in the layer for input or the next due time.
  std::int16_t Run();
  // One pass of the run loop; 0 once WM_QUIT was taken.
  std::int16_t RunPass();
  // One Win32 message handled, or a Null Event delivered when none waits;
  // 0 once WM_QUIT was taken.
  std::int16_t PumpMessage();
  void Idle();
  // How long the run loop may wait after the last pass: 0 unless that pass
  // found no Win32 message and no message is queued; then until the next
  // timed message, cooperative thread or idle task is due; INFINITE when
  // nothing is. Input, and whatever other threads hand over (they post to
  // the thread, or a signal's handler wakes it), ends the wait sooner.
  std::uint32_t IdleWaitMs();
  // Whether Run waits while nothing is due (on unless a test drives the
  // clock itself, pass by pass).
  void SetWaitsWhenIdle(bool waits) { waitsWhenIdle_ = waits; }
  void Quit();

  LRESULT DispatchWin32Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Deactivation: pauses the timer, audio and the OS manager's active
  // state. 1 when already suspended or audio could not be stopped.
  std::int16_t Suspend();
  // Activation: the reverse. 1 when not suspended or audio could not be
  // restarted; the timer runs again either way.
  std::int16_t Resume();
  // Switches to the wanted mode (non-zero) or back to the saved one when
  // display changes are allowed. 0 when the display is as wanted or no
  // switch is allowed, 1 when a needed switch failed.
  std::int16_t ApplyDisplayMode(std::int16_t wanted);

  TMenuBar* GetMenuBar() const { return menuBar_; }
  // Called by a menu bar that goes away.
  void SetMenuBar(TMenuBar* menuBar) { menuBar_ = menuBar; }
  // Enables the menu bar's item, when there is a menu bar.
  void EnableMenuItem(std::int32_t id);
  std::int16_t GetMenuHeight() const { return menuHeight_; }
  TEntity* GetKeyTarget() const { return keyTarget_; }
  TEntity* SetKeyTarget(TEntity* entity);
  TEntity* GetMenuTarget() const { return menuTarget_; }
  TEntity* SetMenuTarget(TEntity* entity);
  TEntity* GetModalEntity() const { return modalEntity_; }
  void SetModalEntity(TEntity* entity) { modalEntity_ = entity; }
  TMController* GetController() const { return controller_; }
  void SetController(TMController* controller) { controller_ = controller; }
  TWindow* GetMainWindow() const { return mainWindow_; }
  // Called by a window that goes away.
  void ForgetWindow(TWindow* window);
  // Entities that get every mouse move (event 145): each once. The
  // application's mouse-tracking flag is set while there is one.
  void AddMouseTracker(TEntity* entity);
  void RemoveMouseTracker(TEntity* entity);
  bool IsMouseTracker(const TEntity* entity) const;
  TList* GetMouseTrackers() const { return mouseTrackers_; }
  // Entities told after each screen update of the frame window.
  void AddRedrawClient(TEntity* entity);
  void RemoveRedrawClient(TEntity* entity);
  TList* GetRedrawClients() const { return redrawClients_; }
  // An entity that goes away: no list and no target keeps it.
  void ForgetEntity(TEntity* entity);
  // Every entity that goes stops being the key, menu or modal target.
  void ForgetTarget(const TEntity* entity);
  // Negative while a drag keeps the cursor hidden.
  std::int16_t GetDragCursorCount() const { return dragCursorCount_; }
  void SetDragCursorCount(std::int16_t count) { dragCursorCount_ = count; }
  // Set while a colour-depth prompt is up (and from each deactivation to
  // the next activation), so that the prompt is not stacked.
  std::int16_t GetDisplayPrompt() const { return displayPrompt_; }
  void SetDisplayPrompt(std::int16_t flag) { displayPrompt_ = flag; }
  const char* GetClassName() const { return className_; }
  std::int16_t SetResourceService(std::int16_t flag, std::int32_t budgetMs);
  std::int16_t IsSuspended() const { return suspended_; }
  std::int16_t IsActive() const { return active_; }
  std::int16_t IsQuitting() const { return quitting_; }
  std::int16_t GetDisplayKind() const { return windowMode_; }
  std::int16_t GetWindowWidth() const { return windowWidth_; }
  std::int16_t GetWindowHeight() const { return windowHeight_; }
  // The print-setup record (null: none). Setting one releases and deletes
  // the one held before; the application owns it. While one is held each
  // idle pass lets a running print job notice a cancel.
  virtual PrintRecord* GetPrintRecord() const { return printRecord_; }
  virtual void SetPrintRecord(PrintRecord* record);

 private:
  // While active: the frame window's palette realised in the foreground,
  // with its port current. Whether the system palette changed.
  LRESULT RealizeWindowPalette();
  // The record of a frame window message, posted to the application at
  // input priority; 0.
  LRESULT PostInput(const TMessage& record);
  // WM_ACTIVATEAPP: the display mode switched, the window blackened,
  // and the program resumed or suspended when its state changes.
  LRESULT ChangeActivation(HWND window, bool activated, TMessage* record);
  // The client area of the frame window filled black.
  static void FillBlack(HWND window);

  TEntity* keyTarget_ = nullptr;
  TEntity* menuTarget_ = nullptr;
  TList* watchers_ = nullptr;
  TList* redrawClients_ = nullptr;
  TList* idleClients_ = nullptr;
  TList* mouseTrackers_ = nullptr;
  TEntity* modalEntity_ = nullptr;
  std::int16_t resourceService_ = 1;
  std::int32_t resourceBudgetMs_ = 10;
  std::int16_t suspended_ = 0;
  std::int16_t windowMode_ = 0;
  TMenuBar* menuBar_ = nullptr;
  TWindow* mainWindow_ = nullptr;
  TMController* controller_ = nullptr;
  std::int16_t showWindow_ = 1;
  std::int16_t centreWindow_ = 1;
  std::int16_t quitting_ = 0;
  std::int16_t windowWidth_ = 640;
  std::int16_t windowHeight_ = 480;
  std::int16_t screenWidth_ = 640;
  std::int16_t screenHeight_ = 480;
  std::int32_t colours_ = 256;
  char* className_ = nullptr;
  HICON icon_ = nullptr;  // the frame window class's
  bool classRegistered_ = false;
  std::int16_t screenSizeX_ = 0;
  std::int16_t screenSizeY_ = 0;
  GfxDisplayMode wantedMode_{};
  GfxDisplayMode savedMode_{};
  std::int16_t menuHeight_ = 0;
  std::int16_t active_ = 0;
  Rect paintRect_{0, 0, 0, 0};
  std::int16_t takeWindowRect_ = 0;
  std::int16_t inDisplayChange_ = 0;
  std::int16_t displayPrompt_ = 0;
  std::int16_t dragCursorCount_ = 0;
  std::int16_t closing_ = 0;  // the frame window is being destroyed: activation is ignored
  // Requests to end while a box waits: the session's ends agreed to, and
  // the Ctrl+C (counted by the signal handler) and session's end that
  // last sent a box away. Each request sends one box away: the box it
  // found waiting, not every box that follows from its answer.
  std::uint32_t sessionEnds_ = 0;
  std::uint32_t closeSignalsTaken_ = 0;
  std::uint32_t sessionEndsTaken_ = 0;
  // A screen saver took the desktop: the deactivation it brings leaves the
  // display mode and the window as they are.
  std::int16_t screenSaver_ = 0;
  // The queue and the timer are deleted only by the application that made
  // them: either may have been installed before it.
  bool ownsQueue_ = false;
  bool ownsTimer_ = false;
  PrintRecord* printRecord_ = nullptr;
  // While PumpMessage hands over the Null Event for a look at the queue that
  // found nothing: that look's clock reading, which the event's yield takes
  // in place of reading the clock again. Taken by the first to use it.
  std::optional<std::uint32_t> nullEventLookMs_;
  // The last PumpMessage found no Win32 message.
  bool lastPassIdle_ = false;
  bool waitsWhenIdle_ = true;
};
