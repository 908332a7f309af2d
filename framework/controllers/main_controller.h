// TMController: the program's main controller, the one entity the
// application consults on what concerns the program as a whole: start-up,
// every Win32 message first, idle Null Events, activation, close requests,
// DirectDraw events, and the objects of loaded object trees. It owns the
// program's pages and switches between page controllers. The game derives
// its controller from it; the virtual operations keep this order.
#pragma once

#include <cstdint>

#include "app/event_codes.h"

#include "entity/entity.h"
#include "entity/object_tree.h"
#include "gfx/gfx.h"
#include "win/types.h"

class TPController;
class TWindow;

inline constexpr std::int16_t kEntityTypeMainController = 22;
// Steps of the page controllers' fades and wipes, unless set otherwise.
inline constexpr std::int16_t kDefaultFadeSteps = 10;

class TMController : public TEntity, public TEntityFactory {
 public:
  TMController();
  // Deletes its children (pages, the frame window, page controllers) and
  // disposes the fade palette. The program's controller also closes the
  // debug log and leaves the application without menu and key targets.
  ~TMController() override;

  // 121 switches to the pending page controller; 122 keeps the message's
  // short parameter as the stored value; 123 Quit App and 139 Error ask the
  // application to quit. 0 for those, 1 for the others.
  std::int16_t HandleMessage(TMessage* message) override;
  // A page or page controller that goes away is no longer current or
  // pending: nothing may use it after it is gone.
  void DetachEntity(TEntity* child) override;
  using TEntity::Init;
  // Attaches itself to the application, becomes its menu and key target
  // and makes the fade palette. 0 on success; any other value ends the
  // program with it.
  virtual std::int16_t Init(std::int32_t id);
  // The object-tree loader's factory: the framework's own classes by type
  // code, parentless; null for any other code.
  TEntity* CreateEntity(std::int16_t type, const char* className) override;
  // The application's idle hook, on a Null Event with nothing to redraw.
  virtual void OnNullEvent() {}
  // Sees every message of the frame window first: 0 means handled (the
  // window procedure returns *result), 1 lets the procedure go on.
  virtual std::int16_t PreviewWin32Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // A DirectDraw event of the frame window; 1 lets the window redraw pages
  // it lost.
  virtual std::int16_t PreviewDirectDraw(std::int32_t event, std::intptr_t user);
  // A page of this controller over rect of window; it becomes the current
  // page. Null on failure (reported).
  virtual TPage* MakePage(const Rect* rect, TWindow* window, std::int16_t depth);
  // Non-zero allows the program to end.
  virtual std::int16_t CanQuit() { return 1; }
  // Takes the old page controller off (transition out) and deletes it, then
  // brings the new one in on the page (null: the current page). 0 when the
  // new one is current (or there is none); 1 when it could not come in, in
  // which case it is deleted and no page controller is current.
  virtual std::int16_t SwitchPController(TPController* oldController, TPController* newController, TPage* page,
                                         std::int16_t transitionIn, std::int16_t transitionOut);
  // The page controller event 121 switches to.
  virtual void SetPendingPController(TPController* controller) { pendingPController_ = controller; }
  virtual void OnResume() {}
  virtual void OnSuspend() {}
  virtual void HandleDisplayChangeFailure() {}

  std::int16_t GetStoredValue() const { return storedValue_; }
  // The page the game shows now; a page that goes away clears it.
  TPage* GetCurrentPage() const { return currentPage_; }
  void SetCurrentPage(TPage* page) { currentPage_ = page; }
  TPController* GetCurrentPController() const { return currentPController_; }
  TPController* GetPendingPController() const { return pendingPController_; }
  GfxPalette* GetFadePalette() const { return fadePalette_; }
  const PaletteEntry& GetFadeColour() const { return fadeColour_; }
  std::int16_t GetFadeSteps() const { return fadeSteps_; }
  void SetFadeSteps(std::int16_t steps) { fadeSteps_ = steps; }
  // Whether the timer stands still while page controllers switch.
  void SetPauseTimer(bool pause) { pauseTimer_ = pause; }
  // Stand-alone: Init makes its own frame window, menu bar, page and the
  // intro page controller (no program of this system sets it).
  void SetStandAlone(bool standAlone) { standAlone_ = standAlone; }

 private:
  std::int16_t InitStandAlone();
  // With no page controller leaving, the fade palette goes back into the
  // frame window. 1 without a frame window.
  std::int16_t RestoreFadePalette();

  TPController* pendingPController_ = nullptr;
  TPController* currentPController_ = nullptr;
  bool standAlone_ = false;
  GfxPalette* fadePalette_ = nullptr;
  PaletteEntry fadeColour_{0, 0, 0, 1};
  std::int16_t fadeSteps_ = kDefaultFadeSteps;
  bool pauseTimer_ = false;
  TPage* currentPage_ = nullptr;
};

// The game controller while it exists: made by the game's start-up check,
// deleted by the program's entry.
extern TMController* gController;
