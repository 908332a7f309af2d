// The block a handle owns: its data, its size, emptying and resizing it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mem/allocation_recovery.h"
#include "mem/mem_state.h"

namespace vorlak::mem {

// The entry of a valid handle whose block is here to use: not lent out
// (else kMemErrLocked) and not empty (else kMemErrEmpty). Null with the
// error set otherwise.
HandleEntry* EntryWithBlockOrFail(MemHandle handle);

// Gives the entry the block (null for none) and notes its address.
void AttachBlock(HandleEntry& entry, HGLOBAL block);

// For a handle with a block that is not lent out.
std::byte* HandleData(const HandleEntry& entry);
// 0 for an empty handle; the handle must not be lent out.
std::uint32_t HandleDataSize(const HandleEntry& entry);

// Frees the block; the handle stays allocated and empty.
void EmptyHandle(HandleEntry& entry);

// Gives an allocated, unpinned handle a block of `size` bytes (0 empties
// it), keeping the data up to the smaller size. Purges and the failure
// hook may run meanwhile; the handle is pinned for them.
MemErr ResizeHandleBlock(MemHandle handle, std::uint32_t size);

// A new handle block of `size` bytes (above 0) for `handle`, through the
// allocation recovery.
Allocation AllocHandleBlock(std::uint32_t size, MemHandle handle);

}  // namespace vorlak::mem
