// The block-handle selectors: each works on the calling client's own table
// (made on its first use) after clearing the table's error; a thread that
// is no client gets 0 and nothing happens.
#pragma once

#include <cstdint>

namespace cincore {

class BlockTable;

// The calling client's table (made on its first use), cleared of its
// error; null for a thread that is no client or when no table can be made.
BlockTable* OwnTable();

std::int32_t NewBlockHandleRoutine(void* args);
std::int32_t NewEmptyBlockHandleRoutine(void* args);
std::int32_t GetBlockHandlePointerRoutine(void* args);
std::int32_t LockBlockHandleRoutine(void* args);
std::int32_t UnlockBlockHandleRoutine(void* args);
std::int32_t GetBlockHandleSizeRoutine(void* args);
// The table's error, left as it is: 0 for a client without a table, -111
// for a thread that is no client.
std::int32_t GetBlockHandleErrorRoutine(void* args);
std::int32_t SetBlockHandleSizeRoutine(void* args);
std::int32_t DisposeBlockHandleRoutine(void* args);
std::int32_t GetBlockHandleFlagsRoutine(void* args);
std::int32_t SetBlockHandleFlagsRoutine(void* args);

}  // namespace cincore
