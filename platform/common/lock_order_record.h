// The layer's own use of the lock-order record (platform/lock_order.h).
#pragma once

namespace platform {

// The calling thread lets go of every lock it holds, in the record only:
// for a thread that never goes back to the calls that took them (the
// process ends from inside one), so that what it still does is checked as
// from a fresh start.
void ForgetHeldLocks();

}  // namespace platform
