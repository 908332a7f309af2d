/*
 * Times the disc message: each OnTimer passes the clock and a mount check to DiscWait, which
 * counts down quiet ticks, marks the disc found on mount or time-out, and ends the dialog one tick
 * later.
 */
#include "contents/disc_message.h"

#include "contents/archive_sets.h"
#include "os/os_core.h"

namespace game {

DiscWait::DiscWait(std::uint32_t nowMs, std::uint32_t timeoutMs) {
  if (timeoutMs != 0) deadline_ = nowMs + timeoutMs;
}

bool DiscWait::Tick(std::uint32_t nowMs, const std::function<bool()>& discMounted) {
  if (countdown_ > 0) {
    --countdown_;
    return false;
  }
  if (found_) return true;
  // The signed difference keeps the check right when the millisecond clock wraps.
  const bool timedOut = deadline_.has_value() && static_cast<std::int32_t>(nowMs - *deadline_) >= 0;
  if (timedOut || discMounted()) found_ = true;
  return false;
}

DiscMessage::DiscMessage(HWND owner, std::int16_t disc, std::uint32_t timeoutMs)
    : Message(owner), disc_(disc), wait_(osGetTime(), timeoutMs) {}

void DiscMessage::OnTimer() {
  if (wait_.Tick(osGetTime(), [this] { return IsDiscMounted(disc_) != 0; })) End(0);
}

}  // namespace game
