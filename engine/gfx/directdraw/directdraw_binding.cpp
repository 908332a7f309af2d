// The binding to DirectDraw: the lazy start from the settings, the primary
// surface, blit batches and locks with their waits on the worker thread,
// the vertical blank, and shutdown.
#include <atomic>
#include <new>

#include "config/config.h"
#include "gfx/directdraw/directdraw.h"
#include "gfx/gfx_state.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

struct DirectDrawState {
  bool attempted = false;
  bool relaxClipping = false;
  std::uint16_t defaultUsage = 0;
  GfxErr startError = kGfxErrNotSupported;
  HMODULE library = nullptr;
  IDirectDraw2* directDraw = nullptr;
  DDCAPS caps{};
  IDirectDrawSurface* primary = nullptr;
  HRESULT lastResult = DD_OK;
};

DirectDrawState& Binding() {
  static DirectDrawState state;
  return state;
}

// One worker thread serves every blocking call; it is taken out of the
// cache for a call and put back after, so two cooperative threads never
// share one mid-call.
std::atomic<WorkerThread*> gCachedWorker{nullptr};

void FreeWorker(WorkerThread* worker) {
  if (worker == nullptr) return;
  osWorkerStop(worker);
  delete worker;
}

// Runs a call on the worker thread while this cooperative thread waits.
template <typename Call>
GfxErr OnWorker(Call& call) {
  WorkerThread* worker = gCachedWorker.exchange(nullptr);
  if (worker == nullptr) worker = new (std::nothrow) WorkerThread;
  if (worker == nullptr) return kGfxErrNoMemory;
  const OsErr error = osWorkerCall(worker, [](void* data) { (*static_cast<Call*>(data))(); }, &call);
  FreeWorker(gCachedWorker.exchange(worker));
  return error == 0 ? 0 : kGfxErrDirectDraw;
}

bool ReadKey(const char* section, const char* key) {
  std::uint16_t value = 0;
  configGetBool(nullptr, section, key, &value);
  return value != 0;
}

template <typename Interface>
void ReleaseInto(Interface*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

void ReleaseAll(DirectDrawState& state) {
  ReleaseInto(state.primary);
  ReleaseInto(state.directDraw);
  if (state.library != nullptr) FreeLibrary(state.library);
  state.library = nullptr;
}

// For its lifetime the window's class names the procedure the window
// really runs (the manager subclasses its main window), so whatever
// DirectDraw takes from the class while it sets the exclusive level leads
// to the subclass and no message passes it by.
class ClassProcedureOfWindow {
 public:
  explicit ClassProcedureOfWindow(HWND window) : window_(window) {
    const LONG_PTR own = GetWindowLongPtrA(window, GWL_WNDPROC);
    if (own != 0) previous_ = SetClassLongPtrA(window, GCLP_WNDPROC, own);
  }
  ~ClassProcedureOfWindow() {
    if (previous_ != 0) SetClassLongPtrA(window_, GCLP_WNDPROC, static_cast<LONG_PTR>(previous_));
  }
  ClassProcedureOfWindow(const ClassProcedureOfWindow&) = delete;
  ClassProcedureOfWindow& operator=(const ClassProcedureOfWindow&) = delete;

 private:
  HWND window_;
  ULONG_PTR previous_ = 0;
};

HRESULT SetExclusiveLevel(IDirectDraw2* directDraw, HWND window) {
  ClassProcedureOfWindow swapped(window);
  return directDraw->SetCooperativeLevel(
      window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_EXCLUSIVE);
}

// Everything after the settings allowed DirectDraw and a main window
// exists; on failure the caller releases what was made.
GfxErr Connect(DirectDrawState& state, bool certifiedOnly, HWND window) {
  state.library = LoadLibraryA("DDRAW.DLL");
  if (state.library == nullptr) return kGfxErrNotSupported;
  auto create = reinterpret_cast<LPDIRECTDRAWCREATE>(GetProcAddress(state.library, "DirectDrawCreate"));
  if (create == nullptr) return kGfxErrNotSupported;
  IDirectDraw* first = nullptr;
  if (HRESULT result = create(nullptr, &first, nullptr); FAILED(result) || first == nullptr) {
    state.lastResult = result;
    return kGfxErrNotSupported;
  }
  state.caps = DDCAPS{};
  state.caps.dwSize = sizeof(DDCAPS);
  HRESULT result = first->GetCaps(&state.caps, nullptr);
  GfxErr error = 0;
  if (FAILED(result) || (certifiedOnly && (state.caps.dwCaps2 & DDCAPS2_CERTIFIED) == 0)) {
    error = kGfxErrNotSupported;
  } else if (result = first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&state.directDraw));
             FAILED(result)) {
    state.directDraw = nullptr;
    error = kGfxErrNotSupported;
  } else if (result = SetExclusiveLevel(state.directDraw, window); FAILED(result)) {
    error = kGfxErrDirectDraw;
  }
  if (FAILED(result)) state.lastResult = result;
  first->Release();
  return error;
}

}  // namespace

IDirectDraw2* DirectDrawStart(GfxErr* error) {
  // Only a running (or starting) manager may take the display: its stop,
  // or its failed start, lets go of it.
  if (State().started == 0 && !State().starting) {
    *error = kGfxErrNotSupported;
    return nullptr;
  }
  DirectDrawState& state = Binding();
  if (state.directDraw != nullptr) {
    *error = 0;
    return state.directDraw;
  }
  if (state.attempted) {
    *error = state.startError;
    return nullptr;
  }
  state.attempted = true;
  state.relaxClipping = ReadKey("DirectDraw", "fRelaxClipping");
  state.defaultUsage = static_cast<std::uint16_t>(
      (ReadKey("DirectDraw.DefaultUsage", "fEnableEmulation") ? kDirectDrawUsageEmulation : 0) |
      (ReadKey("DirectDraw.DefaultUsage", "fEnableSystemSurfaces") ? kDirectDrawUsageSystem : 0) |
      (ReadKey("DirectDraw.DefaultUsage", "fEnableVideoSurfaces") ? kDirectDrawUsageVideo : 0));
  const bool certifiedOnly = ReadKey("DirectDraw", "fCertifiedDriversOnly");
  state.startError = kGfxErrNotSupported;
  if (!ReadKey("DirectDraw", "fEnable")) {
    *error = kGfxErrNotSupported;
    return nullptr;
  }
  HWND window = osGetMainWindow();
  if (window == nullptr) {
    state.attempted = false;  // the next use tries again
    *error = kGfxErrNotSupported;
    return nullptr;
  }
  *error = Connect(state, certifiedOnly, window);
  if (*error != 0) {
    state.startError = *error;
    ReleaseAll(state);
    return nullptr;
  }
  state.startError = 0;
  return state.directDraw;
}

const DDCAPS& DirectDrawDriverCaps() { return Binding().caps; }
bool DirectDrawRelaxClipping() { return Binding().relaxClipping; }
std::uint16_t DirectDrawDefaultUsage() { return Binding().defaultUsage; }
HRESULT DirectDrawLastResult() { return Binding().lastResult; }

GfxErr DirectDrawFailed(HRESULT result) {
  Binding().lastResult = result;
  return kGfxErrDirectDraw;
}

GfxErr DirectDrawPrimary(IDirectDrawSurface** surface) {
  *surface = nullptr;
  DirectDrawState& state = Binding();
  GfxErr error = 0;
  IDirectDraw2* directDraw = DirectDrawStart(&error);
  if (directDraw == nullptr) return error;
  if (state.primary != nullptr && state.primary->IsLost() == DDERR_SURFACELOST) {
    const HRESULT result = state.primary->Restore();
    if (result == DDERR_WRONGMODE) {
      ReleaseInto(state.primary);
    } else if (FAILED(result)) {
      return DirectDrawFailed(result);
    }
  }
  if (state.primary == nullptr) {
    DDSURFACEDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (const HRESULT result = directDraw->CreateSurface(&description, &state.primary, nullptr); FAILED(result)) {
      state.primary = nullptr;
      return DirectDrawFailed(result);
    }
  }
  *surface = state.primary;
  return 0;
}

GfxErr DirectDrawBlitBatch(IDirectDrawSurface* destination, std::vector<BlitRequest>& batch) {
  const DWORD async = (Binding().caps.dwCaps & DDCAPS_BLTQUEUE) != 0 ? DDBLT_ASYNC : 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    BlitRequest& blit = batch[i];
    HRESULT result = destination->Blt(&blit.destination, blit.source, &blit.sourceRect,
                                      (blit.flags & ~DDBLT_WAIT) | async, &blit.effects);
    if (result == DDERR_WASSTILLDRAWING) {
      // The driver is busy: the rest wait for it on the worker thread.
      result = DD_OK;
      auto rest = [&, i] {
        for (std::size_t k = i; k < batch.size() && SUCCEEDED(result); ++k) {
          BlitRequest& late = batch[k];
          result = destination->Blt(&late.destination, late.source, &late.sourceRect,
                                    (late.flags & ~DDBLT_ASYNC) | DDBLT_WAIT, &late.effects);
        }
      };
      if (const GfxErr error = OnWorker(rest); error != 0) return error;
      return FAILED(result) ? DirectDrawFailed(result) : 0;
    }
    if (FAILED(result)) return DirectDrawFailed(result);
  }
  return 0;
}

GfxErr DirectDrawLock(IDirectDrawSurface* surface, DDSURFACEDESC* description) {
  // A busy driver is waited for on the worker thread; a driver that stays
  // busy after that many waits counts as failing.
  constexpr int kBusyRetries = 64;
  for (int attempt = 0;; ++attempt) {
    *description = DDSURFACEDESC{};
    description->dwSize = sizeof(DDSURFACEDESC);
    const HRESULT result = surface->Lock(nullptr, description, DDLOCK_SURFACEMEMORYPTR, nullptr);
    if (SUCCEEDED(result)) return 0;
    if (result != DDERR_WASSTILLDRAWING || attempt == kBusyRetries) return DirectDrawFailed(result);
    auto wait = [surface] {
      DDSURFACEDESC waited{};
      waited.dwSize = sizeof(waited);
      if (SUCCEEDED(surface->Lock(nullptr, &waited, DDLOCK_WAIT, nullptr))) surface->Unlock(waited.lpSurface);
    };
    if (const GfxErr error = OnWorker(wait); error != 0) return error;
  }
}

void DirectDrawShutdown() {
  DirectDrawState& state = Binding();
  ReleaseAll(state);
  FreeWorker(gCachedWorker.exchange(nullptr));
  DisposeDirectDrawHandlers();
  state = DirectDrawState{};
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxWaitForVerticalBlank() {
  GfxErr error = 0;
  IDirectDraw2* directDraw = DirectDrawStart(&error);
  if (directDraw == nullptr) return SetError(error);
  BOOL inBlank = FALSE;
  HRESULT result = directDraw->GetVerticalBlankStatus(&inBlank);
  if (result == E_NOTIMPL) return SetError(kGfxErrNotSupported);
  if (FAILED(result)) return SetError(DirectDrawFailed(result));
  if (inBlank) return SetError(0);
  auto wait = [&] { result = directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr); };
  if (const GfxErr waited = OnWorker(wait); waited != 0) return SetError(waited);
  if (result == E_NOTIMPL) return SetError(kGfxErrNotSupported);
  return SetError(FAILED(result) ? DirectDrawFailed(result) : 0);
}
