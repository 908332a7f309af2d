// Messages sent from other threads, handled by the receiving thread while
// it retrieves messages or waits for an answer of its own.
#pragma once

#include <memory>

#include "user/windows/user_state.h"

namespace platform::user {

// Calls the window's procedure for the sent message and answers the
// sender, also when the procedure throws.
void HandleSentMessage(const std::shared_ptr<SentMessage>& sent);

// With the mutex held (through lock): handles one message sent to the
// calling thread, unlocking around the call; false when none was waiting.
bool HandleOneSentMessage(std::unique_lock<RankedMutex>& lock, ThreadQueue& queue);

}  // namespace platform::user
