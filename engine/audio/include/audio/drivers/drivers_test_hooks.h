// Hooks for tests of the output drivers and of the game sounds over them.
// Production code never calls these.
#pragma once

namespace vorlak::audio::drivers::test_hooks {

// Gives every open driver's feeder thread one turn and waits for it: each
// playing driver reads its device position and feeds the mixer, on its own
// thread, as it does every period. With the manual clock standing still
// this is the only way the feeders run.
void RunOutputFeedersOnce();

}  // namespace vorlak::audio::drivers::test_hooks
