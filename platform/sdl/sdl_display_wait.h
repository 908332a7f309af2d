// The desktop thread's sleep on an X display: one poll() on the display's
// connection and on an eventfd that other threads (and signal handlers) write
// to wake it. SDL's own wait reads the connection several times over for
// each sleep, which a still card pays forty times a second.
#pragma once

#include <SDL.h>

namespace platform::sdl {

enum class DisplayWait {
  kUnavailable,  // SDL does not run on an X display (or lost it): wait as SDL does
  kNothingSent,  // woken or timed out; the display has sent nothing since the look
  kDisplaySent,  // the display has something to be read
};
// Sleeps until the display may have events, WakeDisplayWait is called or
// the time is up (negative: no limit), having first taken into SDL's queue
// what the display sent and the client may already have read.
DisplayWait WaitOnDisplay(SDL_Window* shown, int timeoutMs);
// From any thread: ends the sleep, or the next one to begin; false when no
// such sleep is in use.
bool WakeDisplayWait();

// SDL's pump, on the desktop thread: what the display sent, into SDL's queue.
void PumpDisplayEvents();
// On the desktop thread, whenever SDL was asked to talk to the display (a
// window shown, a picture drawn, a cursor set) or events were handled:
// SDL may have read the connection meanwhile, and what it read lies in the
// client's buffer, where poll() does not see it, until the next pump.
void NoteDisplayTalkedTo();

}  // namespace platform::sdl
