// The built-in "DDRAW" module and its entry point.
#include <new>

#include "common/trace.h"
#include "ddraw/direct_draw.h"
#include "ddraw/driver.h"
#include "kernel/modules/builtin_modules.h"

// DirectDrawCreate makes a DirectDraw object for the display's own driver only, refusing
// aggregation and any named driver GUID. The lambda below registers it as the "DDRAW" module's
// export at static initialisation.
extern "C" HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  // The out pointer is already null here, so a forced failure still leaves the caller holding
  // null.
  if (auto failure = platform::ddraw::TakeInjectedFailure("DirectDrawCreate")) return *failure;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // Only the display's own driver exists.
  if (driver != nullptr) return DDERR_INVALIDDIRECTDRAWGUID;
  auto* made = new (std::nothrow) platform::ddraw::DirectDraw;
  if (made == nullptr) return DDERR_OUTOFMEMORY;
  *directDraw = made;
  VELMOR_TRACE_AT(platform::trace::kDirectDraw, "DirectDraw %p made", static_cast<void*>(made));
  return DD_OK;
}

namespace {

// The flag only exists so that the registering lambda runs once at static initialisation.
const bool kRegistered = [] {
  using platform::kernel::AsProc;
  platform::kernel::RegisterBuiltinModule("DDRAW", {
      {"DirectDrawCreate", AsProc(&DirectDrawCreate)},
  });
  return true;
}();

}  // namespace
