// The library's life in a process: its load, each client's entry and exit,
// its last use and its unload.
#pragma once

#include <cstdint>

namespace cincore {

// Inside the lock: the entry and exit selectors.
std::int32_t EnterMovieLibrary();
void ExitMovieLibrary();

// When the library is loaded into a process and when it leaves it.
void LoadIntoProcess();
void UnloadFromProcess();

}  // namespace cincore
