// The library's life in a process: its load, each client's entry and exit,
// its last use and its unload.
#pragma once

#include <cstdint>

namespace cincore {

// Inside the lock: the entry and exit selectors.
std::int32_t EnterMovieLibrary();
void ExitMovieLibrary();

// Tests: a step the first use runs after starting the services; its false
// fails the start as a service's would. Null: none.
using ExtraStartStep = bool (*)();
void SetExtraStartStep(ExtraStartStep step);

// When the library is loaded into a process. Leaving it runs nothing: the
// last use's end has taken what the library set up, and a process that
// never released the library leaves the rest to the system.
void LoadIntoProcess();

}  // namespace cincore
