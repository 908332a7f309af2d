// The purge pass: empties the blocks of purgeable, unlocked handles, the
// least used first.
#pragma once

#include <cstdint>

#include "mem/mem_state.h"

namespace vorlak::mem {

bool IsPurgeCandidate(const HandleEntry& entry);

// Purges until at least `wanted` data bytes are freed or nothing more may
// go; returns the bytes freed.
std::uint64_t PurgeBytes(std::uint64_t wanted, std::uintptr_t argument);

}  // namespace vorlak::mem
