// The handlers told when DirectDraw surfaces were restored.
#include <new>
#include <vector>

#include "common/live_set.h"
#include "common/tag.h"
#include "gfx/directdraw/directdraw.h"

struct GfxDirectDrawHandler {};

namespace vorlak::gfx {
namespace {

inline constexpr std::uint32_t kHandlerTag = MakeTag("DDEH");
inline constexpr GfxErr kErrHandlerThrew = 5;

struct HandlerRecord : GfxDirectDrawHandler {
  std::uint32_t tag = kHandlerTag;
  HandlerRecord* next = nullptr;  // newest first
  HandlerRecord* previous = nullptr;
  GfxDirectDrawCallback callback = nullptr;
  std::uintptr_t userValue = 0;
};

HandlerRecord* gHandlers = nullptr;

LiveSet& LiveHandlers() {
  static LiveSet handlers;
  return handlers;
}

void Unlink(HandlerRecord& handler) {
  if (handler.previous != nullptr) handler.previous->next = handler.next;
  if (handler.next != nullptr) handler.next->previous = handler.previous;
  if (gHandlers == &handler) gHandlers = handler.next;
  LiveHandlers().Remove(&handler);
  handler.tag = 0;
}

// Puts the current port back after the handlers ran, when it still can be.
class CurrentPortKeeper {
 public:
  CurrentPortKeeper() : port_(gfxGetPort()) {}
  ~CurrentPortKeeper() {
    if (gfxGetPort() == port_) return;
    if (port_ == nullptr || LivePorts().Contains(port_)) gfxSetPort(port_);
  }
  CurrentPortKeeper(const CurrentPortKeeper&) = delete;
  CurrentPortKeeper& operator=(const CurrentPortKeeper&) = delete;

 private:
  GfxPort* port_;
};

}  // namespace

GfxErr NotifySurfaceRestored(PortRecord* port) {
  const GfxErr kept = gfxGetError();
  // A handler may dispose of itself or of others: the ones to tell are
  // taken first, and each is told only while it still lives.
  std::vector<HandlerRecord*> toTell;
  try {
    for (HandlerRecord* handler = gHandlers; handler != nullptr; handler = handler->next) toTell.push_back(handler);
  } catch (const std::bad_alloc&) {
    return SetError(kGfxErrNoMemory);
  }
  {
    CurrentPortKeeper keeper;
    const GfxDirectDrawEvent event{0, port};
    try {
      for (HandlerRecord* handler : toTell) {
        if (!LiveHandlers().Contains(handler) || handler->tag != kHandlerTag) continue;
        handler->callback(&event, handler->userValue);
      }
    } catch (...) {
      return SetError(kErrHandlerThrew);
    }
  }
  SetError(kept);
  return 0;
}

void DisposeDirectDrawHandlers() {
  while (gHandlers != nullptr) {
    HandlerRecord* handler = gHandlers;
    Unlink(*handler);
    delete handler;
  }
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxDirectDrawHandler* gfxNewDirectDrawHandler(GfxDirectDrawCallback callback, std::uintptr_t userValue) {
  GfxErr error = 0;
  if (DirectDrawStart(&error) == nullptr) {
    SetError(error);
    return nullptr;
  }
  if (callback == nullptr) {
    SetError(kGfxErrBusy);
    return nullptr;
  }
  auto* handler = new (std::nothrow) HandlerRecord;
  if (handler == nullptr) {
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  handler->callback = callback;
  handler->userValue = userValue;
  handler->next = gHandlers;
  if (gHandlers != nullptr) gHandlers->previous = handler;
  gHandlers = handler;
  LiveHandlers().Add(handler);
  SetError(0);
  return handler;
}

GfxErr gfxDisposeDirectDrawHandler(GfxDirectDrawHandler* handle) {
  if (!LiveHandlers().Contains(handle)) return SetError(kGfxErrBusy);
  auto* handler = static_cast<HandlerRecord*>(handle);
  if (handler->tag != kHandlerTag) return SetError(kGfxErrBusy);
  Unlink(*handler);
  delete handler;
  return SetError(0);
}
