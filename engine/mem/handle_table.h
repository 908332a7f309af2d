// The handle table: entries numbered from 1, a free list through the free
// entries, and growth in steps.
#pragma once

#include <cstdint>

#include "mem/mem_state.h"

namespace vorlak::mem {

// The entry of an allocated handle; null for 0, a number beyond the table
// or a free entry. The table may move when it grows, so entry pointers are
// looked up again after anything that can allocate or call a hook.
HandleEntry* FindEntry(MemHandle handle);
// As FindEntry, setting kMemErrBadHandle when there is none.
HandleEntry* EntryOrFail(MemHandle handle);

// Adds up to `count` entries (fewer when the table would pass 65,535).
// 0, kMemErrTableFull, kMemErrNoMemory, or kErrCallbackRaised from the
// failure hook.
MemErr GrowTable(std::uint32_t count);
// Takes the first free entry, growing the table when there is none; marks
// it allocated with every other flag clear.
MemErr TakeFreeEntry(MemHandle& handle);
// Puts the entry at the end of the free list.
void ReleaseEntry(MemHandle handle);
void FreeTable();

}  // namespace vorlak::mem
