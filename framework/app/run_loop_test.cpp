#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/application_test_support.h"
#include "app/event_codes.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "platform/testing/clock.h"
#include "testing/handlers_test_support.h"
#include "timed/timer.h"
#include "win/user.h"
#include "window/window.h"

namespace {

using framework::test_support::Deliveries;
using framework::test_support::RecordingController;
using framework::test_support::RecordingEntity;
using platform::test_hooks::AdvanceClock;

class RunLoopTest : public framework::test_support::ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    application_ = std::make_unique<TApplication>();
    ASSERT_EQ(application_->InitHdlrs(), 0);
    controller_ = std::make_unique<RecordingController>(&log_);
    application_->SetController(controller_.get());
  }
  void TearDown() override {
    controller_.reset();
    application_.reset();
    ApplicationTest::TearDown();
  }

  void Post(TEntity* target, std::int16_t code, std::int16_t priority) {
    ASSERT_EQ(gMessageQueue->Post(nullptr, target, code, 0, 0, Point{0, 0}, 0, 0, priority, 0, 0, 0), 0);
  }

  Deliveries log_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<RecordingController> controller_;
};

TEST_F(RunLoopTest, EachPassPostsDueTimedMessagesDeliversTheQueueThenTakesInputOrANullEvent) {
  RecordingEntity target("T", &log_);
  ASSERT_EQ(gTimer->Schedule(&target, 10, 0, 1, 0, nullptr), 0);
  Post(&target, 2, kPriorityInput);
  controller_->onNull = [&](int count) {
    if (count == 1) {
      AdvanceClock(11);  // the timed message is due on the next pass
      Post(&target, 3, kPriorityRequest);
    } else {
      PostQuitMessage(0);
    }
  };
  EXPECT_EQ(application_->Run(), 0);
  // The timed message (priority 3) overtakes the request posted before it
  // came due (priority 0); the queue was empty when each Null Event came.
  EXPECT_EQ(log_, (Deliveries{"T:2", "null", "T:1", "T:3", "null"}));
  EXPECT_EQ(gMessageQueue->InUse(), 0u);
}

// A cooperative thread that sleeps a while, once.
void SleepThreeMs(void* woke) {
  osSleep(3);
  *static_cast<bool*>(woke) = true;
}

TEST_F(RunLoopTest, AfterAPassWithNothingToDoTheLoopMayWaitUntilTheNextDueTime) {
  application_->SetResourceService(0, 10);
  RecordingEntity target("T", &log_);
  EXPECT_EQ(application_->IdleWaitMs(), 0u) << "before any pass";
  application_->RunPass();
  EXPECT_EQ(application_->IdleWaitMs(), INFINITE) << "nothing due: until something comes";
  ASSERT_EQ(gTimer->Schedule(&target, 4, 0, 1, 0, nullptr), 0);
  EXPECT_EQ(application_->IdleWaitMs(), 5u) << "until the pass that posts the timed message";
  Post(&target, 2, kPriorityInput);
  EXPECT_EQ(application_->IdleWaitMs(), 0u) << "a message waits in the queue";
  application_->RunPass();
  EXPECT_EQ(application_->IdleWaitMs(), 5u);

  // A cooperative thread asleep for 3 ms is due before the timed message.
  bool woke = false;
  OsThread* sleeper = osCreateThread(&SleepThreeMs, &woke, 0x8000, 1);
  ASSERT_NE(sleeper, nullptr);
  ASSERT_EQ(osResumeThread(sleeper), 0);
  osYield();
  ASSERT_FALSE(woke);
  EXPECT_EQ(application_->IdleWaitMs(), 3u);
  AdvanceClock(3);
  EXPECT_EQ(application_->IdleWaitMs(), 0u) << "the sleeper may run";
  application_->RunPass();
  EXPECT_TRUE(woke);
  ASSERT_EQ(osWaitForObject(sleeper, -1), 0);
  ASSERT_EQ(osDeleteObject(sleeper), 0);

  // A pass that took a Win32 message may find another at once.
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
  application_->RunPass();
  EXPECT_EQ(application_->IdleWaitMs(), 0u);
  // Asynchronous resource reads are serviced on every pass.
  application_->RunPass();
  ASSERT_NE(application_->IdleWaitMs(), 0u);
  application_->SetResourceService(1, 10);
  EXPECT_EQ(application_->IdleWaitMs(), 0u);
}

TEST_F(RunLoopTest, WaitingWhileIdleTheLoopStillTakesInputAndEnds) {
  application_->SetResourceService(0, 10);
  // Nothing is due and the test's clock stands still: the loop waits until
  // another thread's input arrives, whether before the wait or during it.
  std::thread poster;
  controller_->onNull = [&](int count) {
    if (count == 1) poster = std::thread([self = GetCurrentThreadId()] { PostThreadMessageA(self, WM_QUIT, 0, 0); });
  };
  EXPECT_EQ(application_->Run(), 0);
  poster.join();
  EXPECT_EQ(controller_->nullEvents, 1);
}

TEST_F(RunLoopTest, ANullEventGoesStraightToTheApplicationLeavingTheQueueUntouched) {
  RecordingEntity target("T", &log_);
  Post(&target, 7, kPriorityInput);
  EXPECT_EQ(application_->PumpMessage(), 1);
  EXPECT_EQ(log_, (Deliveries{"null"}));
  EXPECT_EQ(gMessageQueue->Count(), 1u);
}

// The Null Event gives cooperative threads their turns at the time it comes:
// a sleeper wakes on the first one at or after its wake time, whether the
// run loop hands it over after an empty look at the queue or a caller hands
// it to the application directly after such a pass.
TEST_F(RunLoopTest, ANullEventWakesASleepingThreadOnceItsTimeHasCome) {
  struct Way {
    const char* name;
    std::function<void(TApplication&)> nullEvent;
  };
  // Passes until one hands over a Null Event: the queue may hold the
  // scheduler's own messages first.
  auto passUntilNull = [this](TApplication& application) {
    const int before = controller_->nullEvents;
    for (int pass = 0; pass < 20 && controller_->nullEvents == before; ++pass) application.PumpMessage();
  };
  const std::vector<Way> ways = {
      {"run loop pass", passUntilNull},
      {"handed over directly",
       [](TApplication& application) {
         TMessage null;
         null.code = kEventNull;
         application.HandleMessage(&null);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    log_.clear();
    OsThread* sleeper = osCreateThread(
        [](void* log) {
          static_cast<Deliveries*>(log)->push_back("sleeper");
          osSleep(50);
          static_cast<Deliveries*>(log)->push_back("sleeper woke");
        },
        &log_, 0, 1);
    ASSERT_NE(sleeper, nullptr);
    ASSERT_EQ(osResumeThread(sleeper), 0);

    passUntilNull(*application_);  // the sleeper's first turn: it sleeps 50 ms from now
    EXPECT_EQ(log_, (Deliveries{"sleeper", "null"}));
    AdvanceClock(49);
    way.nullEvent(*application_);
    EXPECT_EQ(log_, (Deliveries{"sleeper", "null", "null"}));
    AdvanceClock(1);
    way.nullEvent(*application_);
    EXPECT_EQ(log_, (Deliveries{"sleeper", "null", "null", "sleeper woke", "null"}));

    ASSERT_EQ(osWaitForObject(sleeper, -1), 0);
    ASSERT_EQ(osDeleteObject(sleeper), 0);
  }
}

TEST_F(RunLoopTest, WhileSuspendedTimedMessagesWaitAndTheLoopStillEndsOnQuit) {
  RecordingEntity target("T", &log_);
  ASSERT_EQ(gTimer->Schedule(&target, 5, 0, 1, 0, nullptr), 0);
  ASSERT_EQ(application_->Suspend(), 0);
  controller_->onNull = [&](int count) {
    AdvanceClock(100);
    if (count == 3) PostQuitMessage(0);
  };
  EXPECT_EQ(application_->Run(), 0);
  EXPECT_EQ(log_, (Deliveries{"suspend", "null", "null", "null"}));
  ASSERT_EQ(application_->Resume(), 0);
  AdvanceClock(6);
  gTimer->Process();
  gMessageQueue->DispatchAll();
  EXPECT_EQ(log_.back(), "T:1");
}

class ApplicationHandlersTest : public framework::test_support::ApplicationTest {};

TEST_F(ApplicationHandlersTest, AnApplicationDeletesOnlyTheQueueAndTimerItMade) {
  for (const bool queueInstalled : {true, false}) {
    SCOPED_TRACE(queueInstalled ? "queue installed before" : "timer installed before");
    TMessageQueue queue;
    TTimer timer;
    ASSERT_EQ(queue.InitCache(0), 0);
    ASSERT_EQ(timer.Init(4), 0);
    if (queueInstalled) gMessageQueue = &queue;
    else gTimer = &timer;
    {
      TApplication application;
      ASSERT_EQ(application.InitHdlrs(), 0);
      ASSERT_NE(gMessageQueue, nullptr);
      ASSERT_NE(gTimer, nullptr);
    }
    // What was there before stays, what the application made is gone.
    EXPECT_EQ(gMessageQueue, queueInstalled ? &queue : nullptr);
    EXPECT_EQ(gTimer, queueInstalled ? nullptr : &timer);
    gMessageQueue = nullptr;
    gTimer = nullptr;
  }
}

TEST_F(ApplicationHandlersTest, ADeletedEntityIsNoLongerATargetOfTheApplication) {
  TApplication application;
  auto* keys = new TEntity;
  auto* menus = new TEntity;
  auto* modal = new TEntity;
  application.SetKeyTarget(keys);
  application.SetMenuTarget(menus);
  application.SetModalEntity(modal);
  delete keys;
  EXPECT_EQ(application.GetKeyTarget(), nullptr);
  EXPECT_EQ(application.GetMenuTarget(), menus);
  delete menus;
  EXPECT_EQ(application.GetMenuTarget(), nullptr);
  EXPECT_EQ(application.GetModalEntity(), modal);
  delete modal;
  EXPECT_EQ(application.GetModalEntity(), nullptr);
}

}  // namespace
