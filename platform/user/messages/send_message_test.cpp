/*
 * Tests SendMessageA within one thread and across threads. Each Worker runs its own thread with
 * one window and a GetMessageA loop, and messages sent to that thread are handled inside that
 * loop. While a sender waits for its answer, it handles what other threads send to it, which lets
 * a receiver send back to the thread waiting on it. Every procedure logs what it receives to
 * ReceivedLog, so each test can check which thread handled which message and whether that was
 * within a send.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "user/user_test_support.h"
#include "user/windows/user_state.h"

namespace platform::user::test {
namespace {

constexpr UINT kDouble = WM_USER + 10;
constexpr UINT kAskBack = WM_USER + 11;
constexpr UINT kStop = WM_USER + 12;

// The window on the main thread that the worker's window sends back to.
std::atomic<HWND> gMainWindow{nullptr};

LRESULT WorkerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProcedure(window, message, wParam, lParam);
  switch (message) {
    case kDouble:
      return static_cast<LRESULT>(wParam * 2);
    // Sends kDouble to the main thread, which is blocked waiting on this very answer. With wParam
    // 5 the main thread returns 10, so the worker returns 11.
    case kAskBack:
      // Sends to the thread that is waiting for this very answer.
      return SendMessageA(gMainWindow.load(), kDouble, wParam, 0) + 1;
    case kStop:
      // Ends the worker's GetMessageA loop, so the destructor's join returns.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProcedure(window, message, wParam, lParam);
  return message == kDouble ? static_cast<LRESULT>(wParam * 2) : DefWindowProcA(window, message, wParam, lParam);
}

// A thread with one window and a message loop until kStop.
class Worker {
 public:
  // The constructor blocks until the new thread has made its window. So window() is valid, and
  // owned by that thread, once the constructor returns.
  explicit Worker(const char* className) {
    std::promise<HWND> made;
    thread_ = std::thread([&made, className] {
      made.set_value(
          CreateWindowExA(0, className, "worker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    window_ = made.get_future().get();
  }
  // Posting kStop makes the worker's own procedure post WM_QUIT, which ends its loop.
  ~Worker() {
    PostMessageA(window_, kStop, 0, 0);
    thread_.join();
  }

  HWND window() const { return window_; }
  DWORD threadId() const { return GetWindowThreadProcessId(window_, nullptr); }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
};

class SendMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { ReceivedLog::Take(); }

  ScopedClass workerClass_{"SendMessageWorker", WorkerProcedure};
  ScopedClass mainClass_{"SendMessageMain", MainProcedure};
};

// Same thread: the procedure is called directly, with no queueing, and it is not counted as a send
// from another thread.
TEST_F(SendMessageTest, SameThreadCallsTheProcedureDirectly) {
  ScopedWindow window(mainClass_);
  ReceivedLog::Take();
  EXPECT_EQ(SendMessageA(window, kDouble, 21, 0), 42);
  const auto log = ReceivedLog::Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].threadId, GetCurrentThreadId());
  EXPECT_FALSE(log[0].inSendMessage);
}

TEST_F(SendMessageTest, OtherThreadHandlesTheMessageAndAnswers) {
  Worker worker(workerClass_.name());
  EXPECT_EQ(SendMessageA(worker.window(), kDouble, 8, 0), 16);
  // Creating the worker's window also logs messages, so the send is checked through the last
  // entry.
  const auto log = ReceivedLog::Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().message, kDouble);
  EXPECT_EQ(log.back().threadId, worker.threadId());
  EXPECT_TRUE(log.back().inSendMessage);
  // The depth counted for received sends belongs to the worker thread, so the main thread still
  // reads FALSE.
  EXPECT_FALSE(InSendMessage());
}

TEST_F(SendMessageTest, ReceiverCanSendBackToTheWaitingSender) {
  ScopedWindow mainWindow(mainClass_);
  gMainWindow = mainWindow;
  Worker worker(workerClass_.name());
  ReceivedLog::Take();

  // Main waits on the worker, which sends to main before it answers: main
  // handles that while it waits.
  EXPECT_EQ(SendMessageA(worker.window(), kAskBack, 5, 0), 11);

  const auto log = ReceivedLog::Take();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message, kAskBack);
  EXPECT_EQ(log[0].threadId, worker.threadId());
  EXPECT_EQ(log[1].message, kDouble);
  EXPECT_EQ(log[1].window, mainWindow.get());
  EXPECT_EQ(log[1].threadId, GetCurrentThreadId());
  EXPECT_TRUE(log[1].inSendMessage);
}

// The releaser waits, under the state mutex, until the send sits in the receiver's queue, then
// ends the receiver without its procedure ever running. The sender still returns, with 0.
TEST_F(SendMessageTest, PendingSendIsAnsweredWhenTheReceiverEnds) {
  auto receiver = std::make_unique<WindowOnAnotherThread>(workerClass_.name());
  const DWORD receiverId = receiver->threadId();
  const HWND window = receiver->window();
  std::thread releaser([&] {
    // Once the message waits in the receiver's queue, let the receiver end
    // without ever looking at it.
    for (;;) {
      {
        std::lock_guard lock(State().mutex);
        ThreadQueue* queue = QueueOf(receiverId);
        if (queue != nullptr && !queue->sentToThread.empty()) break;
      }
      std::this_thread::yield();
    }
    receiver.reset();
  });
  ReceivedLog::Take();
  EXPECT_EQ(SendMessageA(window, kDouble, 1, 0), 0);
  releaser.join();
  EXPECT_TRUE(ReceivedLog::Take().empty());
}

TEST_F(SendMessageTest, StaleWindowGetsNothing) {
  HWND stale;
  {
    ScopedWindow window(mainClass_);
    stale = window;
  }
  ReceivedLog::Take();
  // The error is cleared first, so the check below shows that this call set it.
  SetLastError(0);
  EXPECT_EQ(SendMessageA(stale, kDouble, 1, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(ReceivedLog::Take().empty());
}

}  // namespace
}  // namespace platform::user::test
