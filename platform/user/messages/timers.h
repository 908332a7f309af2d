// Timer bookkeeping for the message retrieval (with State().mutex held).
// WM_TIMER is never queued: a due timer makes one when the queue has no
// posted message to give, so at most one is pending per timer.
#pragma once

#include <cstdint>
#include <optional>

#include "user/messages/message_filter.h"

namespace platform::user {

// Takes the most overdue timer the filter allows; with remove, its next
// due time is counted from now.
bool TakeDueTimer(ThreadQueue& queue, const MessageFilter& filter, bool remove, std::uint32_t now, MSG* msg);
// The earliest due time among the timers the filter allows; with after,
// only timers falling due later than that time count.
std::optional<std::uint32_t> EarliestTimerDue(const ThreadQueue& queue, const MessageFilter& filter,
                                              std::optional<std::uint32_t> after = std::nullopt);
void RemoveTimersOf(ThreadQueue& queue, HWND window);
// The procedure of the calling thread's live timer that a WM_TIMER names,
// null when no such timer has that procedure.
TIMERPROC LiveTimerProcedure(HWND window, UINT_PTR id, LPARAM procedure);

}  // namespace platform::user
