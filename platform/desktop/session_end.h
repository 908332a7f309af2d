// The end of the user's session as Linux tells it: SIGTERM, from a desktop
// logging out or a service manager stopping the program. The handler only
// notes the request; the desktop thread takes it the next time it looks at
// its events and asks the program's windows whether they may end.
//
// A second SIGTERM that comes while the first has not been taken ends the
// program as the signal's default would: a program that no longer looks at
// its messages can still be stopped.
#pragma once

namespace platform::desktop {

// Installs the handler once, unless the program handles SIGTERM itself.
void ListenForSessionEnd();
// True once per request that came since the last call.
bool TakeSessionEndRequest();

}  // namespace platform::desktop
