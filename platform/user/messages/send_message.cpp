// SendMessageA and InSendMessage.
#include "user/messages/send_message.h"

#include "common/trace.h"
#include "user/messages/hooks.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// How many messages sent from other threads this thread is handling now.
thread_local int tReceivingDepth = 0;

class ReceivingSentMessage {
 public:
  ReceivingSentMessage() { ++tReceivingDepth; }
  ~ReceivingSentMessage() { --tReceivingDepth; }
  ReceivingSentMessage(const ReceivingSentMessage&) = delete;
  ReceivingSentMessage& operator=(const ReceivingSentMessage&) = delete;
};

// Answers the sender when it goes out of scope.
class Reply {
 public:
  explicit Reply(std::shared_ptr<SentMessage> sent) : sent_(std::move(sent)) {}
  ~Reply() {
    std::lock_guard lock(State().mutex);
    sent_->result = result;
    sent_->done = true;
    if (ThreadQueue* sender = QueueOf(sent_->senderThreadId)) sender->wake.notify_all();
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  LRESULT result = 0;

 private:
  std::shared_ptr<SentMessage> sent_;
};

}  // namespace

void HandleSentMessage(const std::shared_ptr<SentMessage>& sent) {
  Reply reply(sent);
  ReceivingSentMessage receiving;
  if (IsOwnedByCallingThread(sent->window)) {
    RunCallWndProcHooks(sent->window, sent->message, sent->wParam, sent->lParam, false);
    reply.result = CallWindowProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
  }
}

bool HandleOneSentMessage(std::unique_lock<RankedMutex>& lock, ThreadQueue& queue) {
  if (queue.sentToThread.empty()) return false;
  std::shared_ptr<SentMessage> sent = std::move(queue.sentToThread.front());
  queue.sentToThread.pop_front();
  lock.unlock();
  HandleSentMessage(sent);
  lock.lock();
  return true;
}

}  // namespace platform::user

using namespace platform::user;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  VELMOR_TRACE_AT(platform::trace::kUser, "send %p %04x %#zx %#zx", static_cast<void*>(window), message,
                  static_cast<std::size_t>(wParam), static_cast<std::size_t>(lParam));
  UserState& state = State();
  std::unique_lock lock(state.mutex);
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr) return 0;
  ThreadQueue& self = CurrentQueue();
  if (record->threadId == self.threadId) {
    lock.unlock();
    RunCallWndProcHooks(window, message, wParam, lParam, true);
    // The hooks may have destroyed the window or changed its procedure.
    return CallWindowProcedure(window, message, wParam, lParam);
  }
  ThreadQueue* target = QueueOf(record->threadId);
  if (target == nullptr) return 0;
  auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, self.threadId});
  target->sentToThread.push_back(sent);
  Wake(*target);
  // While waiting, answer what other threads send here: the receiver may
  // itself be sending to this thread before it can answer.
  while (!sent->done) {
    if (!HandleOneSentMessage(lock, self)) self.wake.wait(lock);
  }
  return sent->result;
}

BOOL InSendMessage() { return tReceivingDepth > 0 ? TRUE : FALSE; }
