// A handle's data and its size in one look at the handle, for callers that
// ask on every use (the region calls resolve a region's block each time).
#pragma once

#include <cstdint>

#include "mem/mem.h"

// memGetPointer and, when it gives the data, the data size as
// memGetHandleSize would give it.
void* memGetPointerAndSize(MemHandle handle, std::uint32_t* size);
