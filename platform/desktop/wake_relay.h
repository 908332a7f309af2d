// What wakes the desktop thread from outside its desktop and its queue: a
// signal (platformWakeForSignal, from the handler) and another program
// connecting to ask about this one's windows. A thread of the layer sleeps
// in poll() on both and wakes the desktop thread as a message would; a
// signal handler itself may take no lock.
#pragma once

#include <cstdint>

namespace platform::desktop {

// Makes the relay once; from then on signals and connections wake the
// desktop thread.
void StartWakeRelay();
// The listening socket whose connections wake the desktop thread. After
// each wake the relay leaves it alone until WatchConnectionsAgain, so that
// a connection not taken yet wakes the thread once.
void WakeOnConnection(int listener);
// The desktop thread has taken the connections that were waiting.
void WatchConnectionsAgain();
// Whether the relay saw a connection waiting since the last
// WatchConnectionsAgain: only then is the socket worth looking at.
bool ConnectionSeen();
// How many times a signal handler asked for the program's attention
// (platformWakeForSignal) since the program started, the relay made or
// not: a wait of the program's own that sees the count change ends, as a
// wait for the desktop would.
std::uint64_t SignalsSoFar();

}  // namespace platform::desktop
