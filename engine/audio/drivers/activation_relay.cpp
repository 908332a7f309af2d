/*
 * Keeps one process-wide relay state. RelayActivation puts RelayProcedure on the hidden window.
 * FocusWindowForDirectSound records the main window and the procedure it has then. The DirectSound
 * object count decides whether relaying happens. RelayProcedure answers every message through the
 * hidden window's saved procedure, and passes activations on to the recorded focus procedure.
 */
#include "audio/drivers/activation_relay.h"

#include "os/os_core.h"

namespace vorlak::audio::drivers {
namespace {

// All functions share this one instance, reached through TheRelay.
struct Relay {
  WNDPROC hiddenProcedure = nullptr;  // the hidden window's own, saved at the first subclass
  HWND focusWindow = nullptr;
  WNDPROC focusProcedure = nullptr;
  int directSoundObjects = 0;
};

Relay& TheRelay() {
  static Relay relay;
  return relay;
}

LRESULT RelayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Relay& relay = TheRelay();
  const LRESULT result = relay.hiddenProcedure != nullptr
                             ? CallWindowProcA(relay.hiddenProcedure, window, message, wParam, lParam)
                             : DefWindowProcA(window, message, wParam, lParam);
  // Only activation (nonzero wParam) is passed on, and the focus procedure's result is dropped.
  // Comparing with RelayProcedure stops the relay from calling itself when the main window's
  // procedure is the relay.
  if (message == WM_ACTIVATEAPP && wParam != 0 && relay.directSoundObjects > 0 && relay.focusWindow != nullptr &&
      relay.focusProcedure != nullptr && relay.focusProcedure != &RelayProcedure)
    CallWindowProcA(relay.focusProcedure, relay.focusWindow, message, wParam, lParam);
  return result;
}

}  // namespace

void RelayActivation(HWND hiddenWindow) {
  if (hiddenWindow == nullptr) return;
  Relay& relay = TheRelay();
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hiddenWindow, GWL_WNDPROC));
  // Already ours (a later start): taking it as the saved procedure would
  // make the relay call itself for ever.
  if (current == &RelayProcedure) return;
  relay.hiddenProcedure = current;
  SetWindowLongPtrA(hiddenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayProcedure));
}

void StopRelayingActivation(HWND hiddenWindow) {
  Relay& relay = TheRelay();
  relay.focusWindow = nullptr;
  relay.focusProcedure = nullptr;
  // The relay is put back rather than the saved procedure, and hiddenProcedure is kept. A later
  // RelayActivation then finds its own procedure and returns early.
  if (hiddenWindow != nullptr && relay.hiddenProcedure != nullptr)
    SetWindowLongPtrA(hiddenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayProcedure));
}

HWND FocusWindowForDirectSound() {
  Relay& relay = TheRelay();
  HWND main = osGetMainWindow();
  if (main == nullptr) return nullptr;
  // The procedure is read only when the main window changes, so repeated calls keep the first one
  // read for that window.
  if (relay.focusWindow != main) {
    relay.focusWindow = main;
    relay.focusProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(main, GWL_WNDPROC));
  }
  return main;
}

void DirectSoundObjectMade() { ++TheRelay().directSoundObjects; }
// Nothing stops this count going below zero; RelayProcedure treats zero or less as no objects.
void DirectSoundObjectGone() { --TheRelay().directSoundObjects; }

}  // namespace vorlak::audio::drivers
