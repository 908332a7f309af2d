// Client threads on real threads: registration and its limits, the errors
// each thread keeps, the lock that serialises calls, and the hooks a
// client gets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "api_lock.h"
#include "client_records.h"
#include "core_test_support.h"
#include "imaging/display_info.h"
#include "library_state.h"
#include "platform/testing/hooks.h"
#include "win/user.h"

namespace cincore::test_support {
namespace {

using namespace std::chrono_literals;

int HooksOf(std::uint32_t thread) {
  return platform::test_hooks::CountHooks(thread, WH_GETMESSAGE) +
         platform::test_hooks::CountHooks(thread, WH_CALLWNDPROC);
}

class ClientThreads : public CoreWorld {};

TEST_F(ClientThreads, ErrorsBelongToTheThreadAndTheLockClearsTheLastOneOfAnOutermostCall) {
  ClientThread worker;
  ASSERT_EQ(worker.Run([] { return Call(kCoreRegisterClient); }), 0);
  ASSERT_EQ(Call(kCoreRegisterClient), 0);

  worker.Run([] { return RecordError(-50); });
  RecordError(-2010);
  RecordError(-108);
  // The unlocked getter answers the error left by the thread's last doing.
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetAndClearError); }), -50);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetAndClearError); }), 0);
  // The locked one starts an outermost call, which clears it first.
  EXPECT_EQ(Call(kCoreGetAndClearErrorLocked), 0);
  EXPECT_EQ(Call(kCoreGetAndClearError), 0);
  // The first error stays until cleared.
  EXPECT_EQ(Call(kCoreGetFirstError), -2010);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetFirstError); }), -50);
  Call(kCoreClearFirstError);
  EXPECT_EQ(Call(kCoreGetFirstError), 0);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetFirstError); }), -50);

  // Code 0 is never stored.
  RecordError(-2011);
  EXPECT_EQ(RecordError(0), 0);
  EXPECT_EQ(Call(kCoreGetAndClearError), -2011);

  worker.Run([] { return Call(kCoreUnregisterClient); });
  Call(kCoreUnregisterClient);
}

TEST_F(ClientThreads, AThreadThatIsNoClientKeepsNothing) {
  EXPECT_EQ(RecordError(-50), -50);
  EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrNotClient);
  EXPECT_EQ(Call(kCoreGetAndClearErrorLocked), kCoreErrNotClient);
  EXPECT_EQ(Call(kCoreGetFirstError), kCoreErrNotClient);

  // Nor after its last unregistration, though it was the last thread looked up.
  ASSERT_EQ(Call(kCoreRegisterClient), 0);
  RecordError(-50);
  EXPECT_EQ(Call(kCoreGetFirstError), -50);
  Call(kCoreUnregisterClient);
  EXPECT_EQ(Call(kCoreGetFirstError), kCoreErrNotClient);
  EXPECT_EQ(Call(kCoreGetAndClearError), kCoreErrNotClient);
}

TEST_F(ClientThreads, RegistrationsAreCountedAndTheHooksLiveAsLongAsTheRecord) {
  ClientThread worker;
  EXPECT_EQ(HooksOf(worker.id()), 0);
  ASSERT_EQ(worker.Run([] { return Call(kCoreRegisterClient); }), 0);
  EXPECT_EQ(platform::test_hooks::CountHooks(worker.id(), WH_GETMESSAGE), 1);
  EXPECT_EQ(platform::test_hooks::CountHooks(worker.id(), WH_CALLWNDPROC), 1);
  ASSERT_EQ(worker.Run([] { return Call(kCoreRegisterClient); }), 0);
  EXPECT_EQ(HooksOf(worker.id()), 2);  // no second pair

  worker.Run([] {
    RecordError(-50);
    return Call(kCoreUnregisterClient);
  });
  EXPECT_EQ(HooksOf(worker.id()), 2);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetFirstError); }), -50);

  worker.Run([] { return Call(kCoreUnregisterClient); });
  EXPECT_EQ(HooksOf(worker.id()), 0);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetFirstError); }), kCoreErrNotClient);
}

TEST_F(ClientThreads, SixteenThreadsAtMostAndAFreedRecordServesTheNext) {
  std::vector<std::unique_ptr<ClientThread>> threads;
  for (std::size_t i = 0; i < kMaxClients; ++i) {
    threads.push_back(std::make_unique<ClientThread>());
    ASSERT_EQ(threads.back()->Run([] { return Call(kCoreRegisterClient); }), 0) << i;
  }
  ClientThread seventeenth;
  EXPECT_EQ(seventeenth.Run([] { return Call(kCoreRegisterClient); }), kCoreErrNoMemory);
  EXPECT_EQ(HooksOf(seventeenth.id()), 0);

  threads[3]->Run([] { return Call(kCoreUnregisterClient); });
  EXPECT_EQ(seventeenth.Run([] { return Call(kCoreRegisterClient); }), 0);
  // The freed record's thread lost its hooks; the new one has its own.
  EXPECT_EQ(HooksOf(threads[3]->id()), 0);
  EXPECT_EQ(HooksOf(seventeenth.id()), 2);

  seventeenth.Run([] { return Call(kCoreUnregisterClient); });
  for (auto& thread : threads) thread->Run([] { return Call(kCoreUnregisterClient); });
}

TEST_F(ClientThreads, ACallWaitsForTheLockButTheUnlockedSelectorsDoNot) {
  ASSERT_EQ(Call(kCoreRegisterClient), 0);
  ClientThread holder;
  ClientThread caller;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> holding;
  auto held = holder.Start([&] {
    HeldApiLock lock;
    holding.set_value();
    released.wait();
    return 0;
  });
  holding.get_future().wait();

  // Beyond the table, and the unlocked getter: answered while the lock is held.
  EXPECT_EQ(caller.Run([] { return Call(kCoreSelectorCount); }), -1);
  EXPECT_EQ(caller.Run([] { return Call(static_cast<std::int16_t>(0xFFFF)); }), -1);
  EXPECT_EQ(caller.Run([] { return Call(kCoreGetAndClearError); }), kCoreErrNotClient);

  auto waiting = caller.Start([] { return Call(kCoreGetFirstError); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  release.set_value();
  held.get();
  EXPECT_EQ(waiting.get(), kCoreErrNotClient);
  Call(kCoreUnregisterClient);
}

TEST_F(ClientThreads, EachThreadFindsItsOwnRecordWhileOthersComeAndGo) {
  // Threads register, record and read back their own errors while others
  // register and leave: a thread must never be answered from another's
  // record.
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::vector<std::unique_ptr<ClientThread>> threads;
  std::vector<std::future<int>> results;
  for (int t = 0; t < kThreads; ++t) threads.push_back(std::make_unique<ClientThread>());
  for (int t = 0; t < kThreads; ++t) {
    results.push_back(threads[t]->Start([t] {
      int wrong = 0;
      for (int round = 0; round < kRounds; ++round) {
        if (Call(kCoreRegisterClient) != 0) continue;  // the table may be full for a moment
        const auto code = static_cast<std::int16_t>(-(1000 + t * kRounds + round));
        RecordError(code);
        if (Call(kCoreGetAndClearError) != code) ++wrong;
        Call(kCoreUnregisterClient);
        if (Call(kCoreGetAndClearError) != kCoreErrNotClient) ++wrong;
      }
      return wrong;
    }));
  }
  for (auto& result : results) EXPECT_EQ(result.get(), 0);
}

TEST_F(ClientThreads, EnteringStartsTheLibraryOnceAndTheLastExitStopsIt) {
  ClientThread worker;
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  EXPECT_EQ(Library().useCount, 1u);
  EXPECT_EQ(HooksOf(GetCurrentThreadId()), 2);
  EXPECT_NE(movielib::imaging::CurrentDisplay(), nullptr);
  ASSERT_EQ(worker.Run([] { return Call(kCoreEnterMovieLibrary); }), 0);
  EXPECT_EQ(Library().useCount, 2u);

  // Both entered threads are noted in the open-object table.
  int markers = 0;
  for (const OpenObject& slot : Library().openObjects) markers += slot.value == kEnteredMarker ? 1 : 0;
  EXPECT_EQ(markers, 2);

  worker.Run([] { return Call(kCoreExitMovieLibrary); });
  EXPECT_EQ(HooksOf(worker.id()), 0);
  EXPECT_NE(movielib::imaging::CurrentDisplay(), nullptr);
  Call(kCoreExitMovieLibrary);
  EXPECT_EQ(Library().useCount, 0u);
  EXPECT_EQ(movielib::imaging::CurrentDisplay(), nullptr);
  for (const OpenObject& slot : Library().openObjects) EXPECT_EQ(slot.value, 0u);
  // A further exit changes nothing.
  Call(kCoreExitMovieLibrary);
  EXPECT_EQ(Library().useCount, 0u);
}

TEST_F(ClientThreads, TheLastExitTakesTheHooksOfEveryClientLeftAndRegisteringAgainGivesThemBack) {
  // The library's release may unmap it right after its last use ends: no
  // thread may keep a hook into it.
  ClientThread worker;
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  ASSERT_EQ(worker.Run([] { return Call(kCoreRegisterClient); }), 0);
  EXPECT_EQ(HooksOf(worker.id()), 2);
  Call(kCoreExitMovieLibrary);
  EXPECT_EQ(Library().useCount, 0u);
  EXPECT_EQ(HooksOf(worker.id()), 0);
  EXPECT_EQ(HooksOf(GetCurrentThreadId()), 0);

  // The worker is still a client; registering again restores its hooks.
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  EXPECT_EQ(worker.Run([] { return Call(kCoreGetFirstError); }), 0);
  ASSERT_EQ(worker.Run([] { return Call(kCoreRegisterClient); }), 0);
  EXPECT_EQ(HooksOf(worker.id()), 2);
  worker.Run([] {
    Call(kCoreUnregisterClient);
    Call(kCoreUnregisterClient);
    return 0;
  });
  EXPECT_EQ(HooksOf(worker.id()), 0);
  Call(kCoreExitMovieLibrary);
}

}  // namespace
}  // namespace cincore::test_support
