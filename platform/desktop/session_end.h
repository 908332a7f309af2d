// The end of the user's session as Linux tells it: SIGTERM, from a desktop
// logging out or a service manager stopping the program, and SIGHUP, from
// the terminal the program was started from going away (its window closed,
// a remote login dropped), after which no terminal is left to ask on. The
// handler only notes the request; the desktop thread takes it the next time
// it looks at its events and asks the program's windows whether they may
// end.
//
// A second SIGTERM that comes while the first has not been taken ends the
// program as the signal's default would: a program that no longer looks at
// its messages can still be stopped. A hangup is often told more than once
// (the kernel and the shell each hang up the terminal's jobs): a repeated
// one is the same request.
#pragma once

namespace platform::desktop {

// Installs the handler once, for each of the two signals the program
// neither handles nor ignores itself (a program started by nohup keeps
// ignoring hangups).
void ListenForSessionEnd();
// True once per request that came since the last call.
bool TakeSessionEndRequest();
// The windows have answered the request taken last. When it was a hangup,
// one told again meanwhile is the same and is not asked again: the kernel
// and the shell each tell it, often after the first was taken, and a player
// who chose to go on in the game's box is not asked a second time.
void SessionEndAnswered();

}  // namespace platform::desktop
