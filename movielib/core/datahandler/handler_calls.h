// The calls the library makes on data-handler instances and, for them, on
// the registry: each builds its selector's record and goes through the
// library's own binding to the registry's entry.
#pragma once

#include <cstdint>

#include "cincore/data_handler_calls.h"

namespace cincore::data_handler {

std::int32_t OpenForRead(ComponentInstance instance);
std::int32_t CloseForRead(ComponentInstance instance);
std::int32_t SetDataRef(ComponentInstance instance, BlockHandle dataRef);
// The handler's data reference, a new block of the caller's that it disposes.
std::int32_t GetDataRef(ComponentInstance instance, BlockHandle* dataRef);
std::int32_t SetFileHandle(ComponentInstance instance, void* file);
std::int32_t Task(ComponentInstance instance);
// Synchronous: the three completion words are 0.
std::int32_t Read(ComponentInstance instance, void* destination, std::uint32_t offset, std::uint32_t count);
// Scheduled: answers at once; the completion follows at one of the handler's tasks.
std::int32_t ScheduleRead(ComponentInstance instance, void* destination, std::uint32_t offset, std::uint32_t count,
                          const CinScheduleRecord& schedule, CinReadCompletionProc completion, std::uintptr_t refCon);
std::int32_t CancelReads(ComponentInstance instance);
std::int32_t PrepareToPlay(ComponentInstance instance);
std::int32_t GetSize(ComponentInstance instance, std::uint32_t* size);
std::int32_t CanUseDataRef(ComponentInstance instance, BlockHandle dataRef, std::uint32_t* capabilities);
std::int32_t GetReadAheadTime(ComponentInstance instance, std::int32_t* milliseconds);
std::int32_t HintRange(ComponentInstance instance, std::uint32_t offset, std::uint32_t count);

// The registry: the next "dhlr" component of the subtype after `after` (0:
// from the start), 0 at the end; opening and closing instances.
ComponentId FindNext(ComponentId after, FourCharCode subtype);
ComponentInstance OpenInstance(ComponentId component);
std::int32_t CloseInstance(ComponentInstance instance);

}  // namespace cincore::data_handler
