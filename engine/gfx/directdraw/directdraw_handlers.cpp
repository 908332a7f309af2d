// The handlers told when DirectDraw surfaces were restored.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "gfx/directdraw/directdraw.h"
#include "platform/handle_table.h"

namespace vorlak::gfx {
namespace {

inline constexpr GfxErr kErrHandlerThrew = 5;

struct HandlerRecord {
  GfxDirectDrawCallback callback = nullptr;
  std::uintptr_t userValue = 0;
};

// A handler's handle is its key in the table ("DH" in its top bits), never
// its address: a disposed handler's handle stays refused when a new handler
// takes its slot.
struct Handlers {
  platform::HandleTable<HandlerRecord, 0x4448> table;
  std::vector<std::uint64_t> newestFirst;
};

Handlers& HandlerState() {
  static Handlers handlers;
  return handlers;
}

std::uint64_t KeyOf(const GfxDirectDrawHandler* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// False for a key that is no live handler's.
bool Remove(std::uint64_t key) {
  Handlers& handlers = HandlerState();
  if (handlers.table.Remove(key) == nullptr) return false;
  std::erase(handlers.newestFirst, key);
  return true;
}

// Puts the current port back after the handlers ran, when it still can be.
class CurrentPortKeeper {
 public:
  CurrentPortKeeper() : port_(gfxGetPort()) {}
  ~CurrentPortKeeper() {
    if (gfxGetPort() == port_) return;
    if (port_ == nullptr || IsLivePort(port_)) gfxSetPort(port_);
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
  std::vector<std::uint64_t> toTell;
  try {
    toTell = HandlerState().newestFirst;
  } catch (const std::bad_alloc&) {
    return SetError(kGfxErrNoMemory);
  }
  {
    CurrentPortKeeper keeper;
    const GfxDirectDrawEvent event{0, HandleOf(port)};
    try {
      for (const std::uint64_t key : toTell) {
        const HandlerRecord* handler = HandlerState().table.Find(key);
        if (handler == nullptr) continue;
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
  while (!HandlerState().newestFirst.empty()) Remove(HandlerState().newestFirst.front());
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
  Handlers& handlers = HandlerState();
  std::uint64_t key = 0;
  try {
    handlers.newestFirst.reserve(handlers.newestFirst.size() + 1);
    key = handlers.table.Add(std::make_unique<HandlerRecord>(HandlerRecord{callback, userValue}));
  } catch (const std::bad_alloc&) {
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  handlers.newestFirst.insert(handlers.newestFirst.begin(), key);
  SetError(0);
  return reinterpret_cast<GfxDirectDrawHandler*>(static_cast<std::uintptr_t>(key));
}

GfxErr gfxDisposeDirectDrawHandler(GfxDirectDrawHandler* handle) {
  return SetError(Remove(KeyOf(handle)) ? 0 : kGfxErrBusy);
}
