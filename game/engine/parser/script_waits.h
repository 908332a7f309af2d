// Every wait a script makes goes through here: for a movie or a sound to
// open, for a movie to play to a time, for the foreground sound to end, and
// for time to pass. A wait on the parser's thread is given up as soon as the
// parser aborts the running list, and any wait once the program ends. The
// thing waited for may never come (a movie paused by a menu command, the
// movie and sound managers idle while the program is in the background), so
// an abort never waits on it: it only waits for the list to reach the end
// of its current command, which then has no wait left that can hold it.
#pragma once

#include <cstdint>

namespace game {

// True when the calling thread is to give up its wait.
bool WaitIsGivenUp();

// One turn for the other threads; false when the wait is to be given up.
bool WaitTurn();

// Sleeps that long (0: one turn), ending early when the wait is given up;
// false when it was.
bool WaitFor(std::uint32_t ms);

// Gives the other threads turns until done() holds; false when the wait was
// given up first.
template <class Done>
bool WaitUntil(Done&& done) {
  while (!done())
    if (!WaitTurn()) return false;
  return true;
}

}  // namespace game
