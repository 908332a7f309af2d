/*
 * Tests of the worker thread: calls run one at a time and in order on a single Windows thread
 * other than the caller's, callers on two cooperative threads take turns, and a stopped worker
 * starts again on its next call. Record keeps each call's tag and the Windows thread it ran on.
 */
#include <set>

#include "os/threads/threads_test_support.h"

namespace vorlak::threads::test_support {
namespace {

using WorkerTest = ThreadsTest;

struct Record {
  std::vector<int> calls;
  std::set<DWORD> windowsThreads;
};

void RecordCall(Record& record, int tag) {
  record.calls.push_back(tag);
  record.windowsThreads.insert(GetCurrentThreadId());
}

TEST_F(WorkerTest, CallsBackToBackEachRunOnTheWorkerAndReturn) {
  WorkerThread worker;
  struct Call {
    Record* record;
    int tag;
  };
  Record record;
  for (int i = 0; i < 200; ++i) {
    // The Call lives on the stack, which works because osWorkerCall returns only once the worker
    // has finished the call.
    Call call{&record, i};
    ASSERT_EQ(osWorkerCall(&worker, [](void* c) { RecordCall(*static_cast<Call*>(c)->record, static_cast<Call*>(c)->tag); },
                           &call),
              0)
        << "call " << i;
  }
  osWorkerStop(&worker);
  // Stopping frees the worker's state and clears it.
  EXPECT_EQ(worker.state, nullptr);
  ASSERT_EQ(record.calls.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(record.calls[i], i);
  EXPECT_EQ(record.windowsThreads.size(), 1u);
  // The count of 0 here means no call ran on the main Windows thread.
  EXPECT_EQ(record.windowsThreads.count(GetCurrentThreadId()), 0u);
}

TEST_F(WorkerTest, CallsFromTwoCooperativeThreadsTakeTurns) {
  WorkerThread worker;
  Record record;
  struct Call {
    Record* record;
    int tag;
  };
  // A base of 0 or 100 keeps each caller's tags apart. While one caller's call is in hand, the
  // other waits on the completion event.
  auto caller = [&](int base) {
    return Start([&, base] {
      for (int i = 0; i < 20; ++i) {
        Call call{&record, base + i};
        EXPECT_EQ(osWorkerCall(&worker, [](void* c) { RecordCall(*static_cast<Call*>(c)->record, static_cast<Call*>(c)->tag); },
                               &call),
                  0);
      }
    });
  };
  OsThread* first = caller(0);
  OsThread* second = caller(100);
  ASSERT_EQ(osWaitForObject(first, -1), 0);
  ASSERT_EQ(osWaitForObject(second, -1), 0);
  osWorkerStop(&worker);
  EXPECT_EQ(record.calls.size(), 40u);
}

TEST_F(WorkerTest, StopsAndStartsAgainAndRefusesBadCalls) {
  WorkerThread worker;
  // A worker never started has no state, so stopping it returns at once.
  osWorkerStop(&worker);  // never started: nothing to do
  int runs = 0;
  auto count = [](void* runs) { ++*static_cast<int*>(runs); };
  ASSERT_EQ(osWorkerCall(&worker, count, &runs), 0);
  osWorkerStop(&worker);
  // With the state cleared by the stop, this call starts a new worker.
  ASSERT_EQ(osWorkerCall(&worker, count, &runs), 0);
  osWorkerStop(&worker);
  EXPECT_EQ(runs, 2);

  EXPECT_EQ(osWorkerCall(nullptr, count, &runs), kThreadErrBadObject);
  EXPECT_EQ(osWorkerCall(&worker, nullptr, &runs), kThreadErrBadObject);
  // The refused calls return before starting a worker, so the state stays null.
  EXPECT_EQ(worker.state, nullptr);
}

}  // namespace
}  // namespace vorlak::threads::test_support
