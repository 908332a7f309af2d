// CINBAR.CVC's entry: its identification, the 24 controller selectors and
// the 6 component selectors, and the unload of the file.
#include <algorithm>
#include <string>

#include "cinreg/component_declaration.h"
#include "cinreg/registry_calls.h"
#include "controller.h"
#include "controller_table.h"
#include "library_link.h"
#include "movie_palette.h"
#include "win/version.h"
#include "win/winmm.h"

// Declared here so that the unload object below can call it before its definition.
extern "C" CIN_EXPORT std::int32_t WEP(std::int32_t);

namespace cinbar {
namespace {

constexpr std::int32_t kBadState = CIN_MC_BAD_STATE;

// A field-by-field copy from the component's rectangle to the Windows one.
RECT ToRect(const CinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

template <typename Args>
Args* ArgsOf(void* args) {
  // No check is made, so each selector's caller must pass the argument struct that selector
  // expects.
  return static_cast<Args*>(args);
}

// Builds a mouse-down event record from the click arguments; only the low 16 bits of the window
// handle are kept.
std::int32_t SendClick(ControllerState& state, const CinMCClickArgs& a) {
  CinMCEventRecord event{};
  event.what = 1;
  event.message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a.window) & 0xFFFF);
  event.when = a.time;
  // v comes from the low half and h from the high half: a click at x 5, y 9 arrives packed as
  // 0x00050009, giving v 9 and h 5.
  event.v = static_cast<std::int16_t>(a.point & 0xFFFF);
  event.h = static_cast<std::int16_t>(static_cast<std::uint32_t>(a.point) >> 16);
  event.modifiers = static_cast<std::uint16_t>(a.modifiers);
  return PerformAction(state, mcActionMouseDown, reinterpret_cast<std::uintptr_t>(&event));
}

std::int32_t SendKey(ControllerState& state, std::uint32_t message, std::uint32_t key, std::uint32_t flags,
                     std::uint32_t time) {
  // The key record carries the bar window, not the window that received the key.
  CinMCKeyMessage record{state.bar, message, key, flags, time};
  return PerformAction(state, mcActionKey, reinterpret_cast<std::uintptr_t>(&record));
}

std::int32_t HandleWindowMessage(ControllerState& state, const CinMCWindowMessageArgs& a) {
  // Registered once, on the first call; the same name yields the same message id that
  // ComponentOpen registered.
  static const UINT idleEvent = RegisterWindowMessageA("Cinevo Idle Event");
  const bool keys = (state.state & kKeysEnabled) != 0;
  if (a.message == idleEvent) {
    MSG waiting;
    // If other messages are waiting, the idle is put off by rescheduling the movie task 10 ms
    // later, and 1 is returned instead of idling.
    if (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE) != FALSE) {
      ScheduleMovieTask(state.movie, timeGetTime() + 10);
      return 1;
    }
    PerformAction(state, mcActionIdle, 0);
    return 0;
  }
  switch (a.message) {
    case WM_PAINT:
      PerformAction(state, mcActionDraw, 0);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // With keys enabled, every key-down is passed on, but a key-up only for Shift or Control.
      if (keys && (a.message == WM_KEYDOWN || a.wParam == VK_SHIFT || a.wParam == VK_CONTROL)) {
        SendKey(state, a.message, static_cast<std::uint32_t>(a.wParam), static_cast<std::uint32_t>(a.lParam),
                static_cast<std::uint32_t>(GetMessageTime()));
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const auto position = static_cast<std::uint32_t>(a.lParam);
      // v (the y) in the low half, h (the x) in the high half.
      const std::int32_t point = static_cast<std::int32_t>((position >> 16) | (position << 16));
      CinMCClickArgs click{state.self, a.window, point, static_cast<std::uint32_t>(GetMessageTime()),
                           (a.wParam & MK_SHIFT) != 0 ? 0x200 : 0};
      SendClick(state, click);
      return 0;
    }
    default:
      // Unhandled messages report 0 as well.
      return 0;
  }
}

std::int32_t CreateForMovie(const CinControllerCreateArgs& a) {
  HWND parent = static_cast<HWND>(a.window);
  // The window is created at zero size, and its creation must attach a ControllerState at window
  // offset 0, which is read back next.
  HWND bar = CreateWindowExA(0, "MCParent", "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                             nullptr, ComponentModule(), nullptr);
  auto* state = bar != nullptr ? reinterpret_cast<ControllerState*>(GetWindowLongPtrA(bar, 0)) : nullptr;
  if (state == nullptr) {
    if (bar != nullptr) DestroyWindow(bar);
    return CIN_MC_NO_WINDOW;
  }
  SetInstanceStorage(a.instance, reinterpret_cast<std::uintptr_t>(state));
  state->self = a.instance;
  RECT rect = a.rect != nullptr ? ToRect(*a.rect) : RECT{};
  // A missing or empty rectangle gets a width of ten part heights, capped by the parent's client
  // width; without a parent that width counts as zero.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    RECT client{};
    if (parent != nullptr) GetClientRect(parent, &client);
    rect.right = rect.left + std::min<int>(10 * state->partHeight, client.right - client.left);
  }
  // Registration comes after the instance storage is set, so its failure must clear the storage
  // and destroy the bar again.
  if (!RegisterController(*state)) {
    // No entry: the controller could be neither checked nor disposed later.
    SetInstanceStorage(a.instance, 0);
    DestroyWindow(bar);
    return CIN_MC_TABLE_FULL;
  }
  state->state |= kAttached | kActive;
  // The growth limits start as the whole screen, and the minimum bar is computed before the movie
  // is bound.
  state->growLimits = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  ComputeMinimumBar(*state);
  // kBinding is set only for the duration of this first BindMovie call.
  state->state |= kBinding;
  BindMovie(*state, a.movie, parent, 0, 0);
  state->state &= ~kBinding;
  // The bar is positioned only after binding, using the caller's rectangle and flags.
  PositionController(*state, &rect, nullptr, a.flags);
  return 0;
}

std::int32_t ComponentVersion() {
  // The version functions are loaded at run time, and every failure path leaves the result at -1.
  HMODULE library = LoadLibraryA("version.dll");
  if (library == nullptr) return -1;
  auto sizeOf =
      reinterpret_cast<decltype(&GetFileVersionInfoSizeA)>(GetProcAddress(library, "GetFileVersionInfoSizeA"));
  auto infoOf = reinterpret_cast<decltype(&GetFileVersionInfoA)>(GetProcAddress(library, "GetFileVersionInfoA"));
  auto query = reinterpret_cast<decltype(&VerQueryValueA)>(GetProcAddress(library, "VerQueryValueA"));
  std::int32_t version = -1;
  char path[260] = {};
  const DWORD length = ComponentModule() != nullptr ? GetModuleFileNameA(ComponentModule(), path, sizeof path) : 0;
  // A length equal to the buffer size means the path was truncated, so it is rejected.
  if (sizeOf != nullptr && infoOf != nullptr && query != nullptr && length > 0 && length < sizeof path) {
    DWORD handle = 0;
    const DWORD size = sizeOf(path, &handle);
    std::string block(size, '\0');
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (size > 0 && infoOf(path, handle, size, block.data()) != FALSE &&
        query(block.data(), "\\", &fixed, &fixedSize) != FALSE && fixed != nullptr &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
      const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
      const std::uint32_t a = info->dwProductVersionMS >> 16;
      const std::uint32_t b = info->dwProductVersionMS & 0xFFFF;
      const std::uint32_t c = info->dwProductVersionLS >> 16;
      // The product version becomes one 16-bit number: 1.2.3 gives ((1 * 16 + 2) << 8) + 3 =
      // 0x1203.
      version = static_cast<std::int32_t>((((a * 16 + b) << 8) + c) & 0xFFFF);
    }
  }
  FreeLibrary(library);
  return version;
}

// The module of this file, as the registry loaded it.
void NoteModule(ComponentInstance instance) {
  // The module is looked up only once per load, and later opens reuse it.
  if (ComponentModule() != nullptr) return;
  CinComponentRef component{instance};
  // The library is loaded through the registry only to learn its module handle; the handle is kept
  // and the library reference is released.
  const std::int32_t library = RegistryCall(kCMgrLoadLibrary, &component) & 0xFFFF;
  CinLibraryArgs args{static_cast<std::int16_t>(library)};
  SetComponentModule(reinterpret_cast<HMODULE>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(RegistryCall(kCMgrGetLibraryModule, &args)))));
  RegistryCall(kCMgrReleaseLibrary, &args);
}

std::int32_t ComponentOpen(ComponentInstance instance) {
  NoteModule(instance);
  // Registering the idle message here makes its id exist before any controller uses it.
  RegisterWindowMessageA("Cinevo Idle Event");
  MakeSharedPalette(ComponentModule());
  if (!RegisterClasses()) return CIN_MC_NO_CLASSES;
  // Open fails if no controller table entry is free, even after the classes are registered.
  return HasFreeEntry() ? 0 : CIN_MC_TABLE_FULL;
}

std::int32_t ComponentCall(std::int16_t selector, std::uintptr_t target, void* args) {
  const auto instance = static_cast<ComponentInstance>(target);
  switch (selector) {
    case kCinOpen:
      return ComponentOpen(instance);
    case kCinClose:
      // The state disposed is the one CreateForMovie stored as the instance storage.
      DisposeController(reinterpret_cast<ControllerState*>(GetInstanceStorage(instance)));
      return 0;
    case kCinCanDo:
      // Every CanDo query answers 0.
      return 0;
    case kCinVersion:
      return ComponentVersion();
    default:  // -5 and -6
      (void)args;
      return 0;
  }
}

std::int32_t ControllerCall(std::int16_t selector, ControllerState* state, void* args) {
  // Creation is handled before the state check, because no state exists until it runs.
  if (selector == kMCCreateForMovie) return CreateForMovie(*ArgsOf<CinControllerCreateArgs>(args));
  if (!CheckState(state)) {
    // For a state that fails the check, the time, attached-movie and window-message selectors
    // answer 0 rather than the bad-state error.
    return selector == kMCGetCurrentTime || selector == kMCGetAttachedMovie || selector == kMCHandleWindowMessage
               ? 0
               : kBadState;
  }
  ControllerState& s = *state;
  switch (selector) {
    case kMCActivate:
      return PerformAction(s, ArgsOf<CinMCWindowFlagArgs>(args)->flag != 0 ? mcActionActivate : mcActionDeactivate, 0);
    case kMCPerformAction: {
      const auto* a = ArgsOf<CinMCActionArgs>(args);
      return PerformAction(s, a->action, a->parameter);
    }
    case kMCDrawController:
      return PerformAction(s, mcActionDraw, 0);
    case kMCDrawBadge: {
      HRGN region = DrawBadge(s);
      // Each out pointer in the argument structs is written only when it is non-null.
      if (void** out = ArgsOf<CinMCBadgeArgs>(args)->region) *out = region;
      return 0;
    }
    case kMCGetBoundsRect: {
      const RECT bounds = GetBoundsRect(s);
      if (CinRect* out = ArgsOf<CinMCRectArgs>(args)->rect)
        *out = CinRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
      return 0;
    }
    case kMCGetStateFlags:
      if (std::uint32_t* out = ArgsOf<CinMCFlagsOutArgs>(args)->flags) *out = s.playState;
      return 0;
    case kMCGetCurrentTime: {
      std::int32_t* scale = ArgsOf<CinMCTimeScaleArgs>(args)->timeScale;
      // Both the scale and the time are 0 when no movie is bound.
      if (scale != nullptr) *scale = s.movie != 0 ? GetMovieTimeScale(s.movie) : 0;
      return s.movie != 0 ? GetMovieCurrentTime(s.movie) : 0;
    }
    case kMCGetAttachedMovie:
      return static_cast<std::int32_t>(s.movie);
    case kMCIsControllerVisible:
      return (s.display & kDisplayHidden) != 0 ? 0 : 1;
    case kMCRunIdle:
      return PerformAction(s, mcActionIdle, 0);
    case kMCIsAttachedToMovie:
      return (s.state & kAttached) != 0 ? 1 : 0;
    case kMCHandleWindowMessage:
      return HandleWindowMessage(s, *ArgsOf<CinMCWindowMessageArgs>(args));
    case kMCSendKey: {
      const auto* a = ArgsOf<CinMCKeyArgs>(args);
      // Bit 0x8000 of keyFlags marks a key-up, and the flags are passed on unchanged.
      return SendKey(s, (a->keyFlags & 0x8000) != 0 ? WM_KEYUP : WM_KEYDOWN, static_cast<std::uint32_t>(a->key),
                     static_cast<std::uint32_t>(a->keyFlags), static_cast<std::uint32_t>(GetMessageTime()));
    }
    case kMCBindMovieAttached: {
      const auto* a = ArgsOf<CinMCBindArgs>(args);
      // An attached binding marks the controller attached before binding, then makes it visible.
      SetAttachedToMovie(s, true);
      BindMovie(s, a->movie, static_cast<HWND>(a->window), a->x, a->y);
      SetVisible(s, true);
      return 0;
    }
    case kMCPositionController: {
      const auto* a = ArgsOf<CinMCPositionArgs>(args);
      RECT movie{};
      RECT bar{};
      // A null rectangle pointer is passed on as null rather than as an empty rectangle.
      if (a->movieRect != nullptr) movie = ToRect(*a->movieRect);
      if (a->barRect != nullptr) bar = ToRect(*a->barRect);
      return PositionController(s, a->movieRect != nullptr ? &movie : nullptr, a->barRect != nullptr ? &bar : nullptr,
                                a->flags);
    }
    case kMCUnbindMovie:
      UnbindMovie(s);
      return 0;
    case kMCSetActionCallback: {
      const auto* a = ArgsOf<CinMCCallbackArgs>(args);
      // The callback and its user value are replaced together.
      s.callback = a->callback;
      s.userValue = a->userValue;
      return 0;
    }
    case kMCSetAttachedToMovie:
      SetAttachedToMovie(s, ArgsOf<CinMCFlagArgs>(args)->flag != 0);
      return 0;
    case kMCSetControllerRect: {
      const CinRect* rect = ArgsOf<CinMCRectArgs>(args)->rect;
      // A null rectangle is answered with CIN_MC_NOT_ONE_PART.
      return rect != nullptr ? SetControllerRect(s, ToRect(*rect)) : CIN_MC_NOT_ONE_PART;
    }
    case kMCBindMovie: {
      const auto* a = ArgsOf<CinMCBindArgs>(args);
      BindMovie(s, a->movie, static_cast<HWND>(a->window), a->x, a->y);
      return 0;
    }
    case kMCSetVisible:
      SetVisible(s, ArgsOf<CinMCFlagArgs>(args)->flag != 0);
      return 0;
    case kMCMovieBoxChanged:
      MovieBoxChanged(s);
      return 0;
    case kMCSendClick:
      return SendClick(s, *ArgsOf<CinMCClickArgs>(args));
    default:
      return CIN_MC_BAD_SELECTOR;
  }
}

std::int32_t MCComponentEntry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  // The first argument is not used; selectors -6 to -1 go to the component calls, 0 to 23 go to
  // the controller calls, and anything else is a bad selector.
  if (selector >= -6 && selector <= -1) return ComponentCall(selector, target, args);
  if (selector >= 0 && selector <= 23)
    return ControllerCall(selector, reinterpret_cast<ControllerState*>(target), args);
  return CIN_MC_BAD_SELECTOR;
}

void MCReceiveCoreEntry(CinEntryProc entry) { ReceiveCoreEntry(entry); }
void MCReceiveRegistryEntry(CinEntryProc entry) { ReceiveRegistryEntry(entry); }

// The single descriptor declared here routes every call to MCComponentEntry.
const ComponentDescriptor kController[] = {
    {CIN_FOUR_CC('p', 'l', 'a', 'y'),
     CIN_FOUR_CC('s', 't', 'd', ' '),
     CIN_FOUR_CC('p', 'm', 'r', 'n'),
     0,
     0,
     &MCComponentEntry,
     {}},
};

// The file's unload: its classes go, then every controller left.
struct FileLife {
  ~FileLife() {
    UnregisterClasses();
    WEP(0);
  }
};
// A file-scope object, so its destructor runs when the file's static objects are destroyed at
// unload.
FileLife gFileLife;

}  // namespace
}  // namespace cinbar

CIN_DECLARE_COMPONENTS(cinbar::kController, &cinbar::MCReceiveCoreEntry, &cinbar::MCReceiveRegistryEntry)

extern "C" CIN_EXPORT std::int32_t WEP(std::int32_t) {
  // Every controller still registered is disposed before the shared palette is deleted.
  for (cinbar::ControllerState* state : cinbar::AllStates()) cinbar::DisposeController(state);
  cinbar::DeleteSharedPalette();
  return 1;
}
