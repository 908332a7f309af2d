// TMController: the program's main controller, the one entity the
// application consults on what concerns the program as a whole: start-up,
// every Win32 message first, idle Null Events, activation, close requests.
// The game derives its controller from it.
#pragma once

#include <cstdint>

#include "entity/entity.h"
#include "win/types.h"

inline constexpr std::int16_t kEntityTypeMainController = 22;

struct GfxDirectDrawEvent;

class TMController : public TEntity {
 public:
  TMController();
  ~TMController() override;

  // 122 keeps the message's short parameter as the stored value; 123 Quit
  // App and 139 Error ask the application to quit. 0 for those, 1 for the
  // others, which go on to whoever asked.
  std::int16_t HandleMessage(TMessage* message) override;
  using TEntity::Init;
  // Attaches itself to the application and becomes its menu and key
  // target. 0 on success; any other value ends the program with it.
  virtual std::int16_t Init(std::int32_t id);
  // The application's idle hook, on a Null Event with nothing to redraw.
  virtual void OnNullEvent() {}
  // Sees every message of the frame window first: 0 means handled (the
  // window procedure returns *result), 1 lets the procedure go on.
  virtual std::int16_t PreviewWin32Message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Sees DirectDraw's events for the frame window first: 1 lets the window
  // draw again the pages whose surface was lost.
  virtual std::int16_t PreviewDirectDraw(const GfxDirectDrawEvent*, std::uintptr_t) { return 1; }
  // Non-zero allows the program to end.
  virtual std::int16_t CanQuit() { return 1; }
  virtual void OnResume() {}
  virtual void OnSuspend() {}
  virtual void HandleDisplayChangeFailure() {}

  std::int16_t GetStoredValue() const { return storedValue_; }
  // The page the game shows now; a page that goes away clears it.
  TPage* GetCurrentPage() const { return currentPage_; }
  void SetCurrentPage(TPage* page) { currentPage_ = page; }

 private:
  TPage* currentPage_ = nullptr;
};

// The game controller while it exists: made by the game's start-up check,
// deleted by the program's entry.
extern TMController* gController;
