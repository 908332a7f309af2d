// The game's start-up check, for as long as the game has no files to check:
// makes the controller and refuses to run without a sound output.
#include <new>

#include "app/game_services.h"
#include "quarn_controller.h"
#include "win/user.h"
#include "win/winmm.h"

std::int16_t GameStartupCheck(TMController** slot) {
  *slot = new (std::nothrow) QuarnController;
  if (*slot == nullptr) return 1;
  if (waveOutGetNumDevs() == 0) {
    MessageBoxA(nullptr, "Velmor needs a sound output device, and this machine has none.", "Velmor",
                MB_OK | MB_ICONERROR);
    return 1;
  }
  return 0;
}
