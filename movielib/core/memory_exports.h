// Memory handed between the library and its components: movable global
// blocks, kept locked, named by their address. No lock of the library's
// own; the layer's heap serialises them.
#pragma once

#include <cstdint>

#include "win/kernel.h"

namespace cincore {

// A zero-filled block, locked: its address, or null.
void* GetMemory(std::uint32_t bytes);
// Null acts as GetMemory. The block grows or shrinks (the new part
// zero-filled) and may move; when it cannot, the old block is freed and the
// answer is null. An address that is no block answers null and frees nothing.
void* ReallocateMemory(void* block, std::uint32_t bytes);
// 1 for null and for an address that is no block; unlocks the block once and
// frees it: 1, or 0 when it is still locked after that or cannot be freed.
std::int32_t FreeMemory(void* block);

// A block with the given allocation flags, locked; null when it cannot be
// had or locked.
void* AllocLockedMemory(UINT flags, std::uint32_t bytes);

// Keeps a reallocatable buffer big enough for a request: kept when the
// request lies between half its size (rounded down) and its size; else
// reallocated to exactly the request. False for a request of 0 that does not
// fit, and after a failed reallocation (buffer and size then 0).
bool GrowBuffer(void** buffer, std::uint32_t* size, std::uint32_t request);

}  // namespace cincore
