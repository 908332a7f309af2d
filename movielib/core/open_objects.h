// The open-object table: the movies each thread has open, and a marker for
// each thread that entered the library.
#pragma once

#include <cstdint>

namespace cincore {

// Stores the value with the calling thread as owner: in the slot where the
// thread has it already, else in the first free slot (nothing when all are
// used).
void RegisterOpenObject(std::uint32_t value);
void UnregisterOpenObject(std::uint32_t value);
// Disposes, as movies, the thread's objects (values with both low bits
// clear) and frees their slots; frees the thread's markers (a low bit set)
// only when asked. Answers whether any slot is still in use.
bool DisposeThreadObjects(std::uint32_t thread, bool removeMarkers);

}  // namespace cincore
