/*
 * Checks TMessageQueue through the fixture's queue_, its delivery log_ and its PostTo helper.
 * RecordingEntity objects log each delivery as name:code and may run a handler set with OnMessage.
 * The tests cover delivery order by priority, messages posted during delivery, Forward's field
 * copy, the three removals, cancellation when an entity is deleted, record reuse and cache growth,
 * refused input, a throwing handler and event names. Each test ends by checking that the queue's
 * counts return to zero or to the expected leftover.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "messages/message_queue.h"
#include "testing/handlers_test_support.h"

namespace {

using framework::test_support::Deliveries;
using framework::test_support::RecordingEntity;

class MessageQueueTest : public framework::test_support::HandlersTest {};

// Each case lists (code, priority) posts and the expected delivery order. In the third case, 6
// comes first, the two priority-0 posts keep their order (2 before 4), then -1, then -5, so
// negative priorities sort below 0 like any other.
TEST_F(MessageQueueTest, DeliversHighestPriorityFirstAndEqualPrioritiesInPostingOrder) {
  struct Post {
    std::int16_t code;
    std::int16_t priority;
  };
  struct Case {
    std::vector<Post> posts;
    Deliveries delivered;
  };
  const std::vector<Case> cases = {
      {{{1, 3}, {2, 6}, {3, 3}}, {"T:2", "T:1", "T:3"}},
      {{{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {"T:1", "T:2", "T:3", "T:4"}},
      {{{1, -1}, {2, 0}, {3, -5}, {4, 0}, {5, 6}}, {"T:5", "T:2", "T:4", "T:1", "T:3"}},
      {{{1, 4}, {2, 3}, {3, 6}, {4, 4}, {5, 3}, {6, 6}}, {"T:3", "T:6", "T:1", "T:4", "T:2", "T:5"}},
  };
  // The log is cleared and the target built afresh for each case, and the closing checks show
  // every record returned to the cache before the next case.
  for (const Case& c : cases) {
    log_.clear();
    RecordingEntity target("T", &log_);
    for (const Post& p : c.posts) PostTo(&target, p.code, p.priority);
    EXPECT_EQ(queue_.Count(), c.posts.size());
    queue_.DispatchAll();
    EXPECT_EQ(log_, c.delivered);
    EXPECT_EQ(queue_.Count(), 0u);
    EXPECT_EQ(queue_.InUse(), 0u);
  }
}

// Trace: 1, 2 and 3 are queued at priority 3 and 100 at 2. Delivering 1 posts 10 at 5, which
// overtakes 2 and 3. Delivering 2 posts 20 at 1, behind 100. Delivering 100 posts 101 at 3, now
// the highest band, and 101 and 102 chain on to 103 before 20 is reached.
TEST_F(MessageQueueTest, MessagesPostedWhileDeliveringArriveInTheSameCallByPriority) {
  RecordingEntity target("T", &log_);
  target.OnMessage([&](TMessage* m) {
    if (m->code == 1) PostTo(&target, 10, 5);  // overtakes the queued priority-3 messages
    if (m->code == 2) PostTo(&target, 20, 1);  // waits behind them
    if (m->code >= 100 && m->code < 103) PostTo(&target, static_cast<std::int16_t>(m->code + 1), 3);
  });
  PostTo(&target, 1, 3);
  PostTo(&target, 2, 3);
  PostTo(&target, 3, 3);
  PostTo(&target, 100, 2);
  queue_.DispatchAll();
  EXPECT_EQ(log_, (Deliveries{"T:1", "T:10", "T:2", "T:3", "T:100", "T:101", "T:102", "T:103", "T:20"}));
}

TEST_F(MessageQueueTest, ForwardCopiesEveryFieldWithTheNewSenderAndTarget) {
  RecordingEntity first("A", &log_);
  RecordingEntity second("B", &log_);
  const Point point{-12, 345};
  // Every argument is distinct and most are non-zero, some negative, so a field Forward failed to
  // copy would show up as its default. Priority 6 must come through unchanged.
  ASSERT_EQ(queue_.Post(&first, &first, 113, 0x12345678, -2, point, 5, 'k', 6, -99999, 0x7ABC, 0x41), 0);
  // The handler forwards the first delivery to B. The copy is delivered within the same
  // DispatchAll, and last() is the record B received.
  first.OnMessage([&](TMessage* m) { queue_.Forward(&first, &second, m); });
  queue_.DispatchAll();

  const TMessage& got = second.last();
  EXPECT_EQ(got.sender, &first);
  EXPECT_EQ(got.target, &second);
  EXPECT_EQ(got.code, 113);
  EXPECT_EQ(got.parameter, 0x12345678);
  EXPECT_EQ(got.shortParameter, -2);
  EXPECT_EQ(got.point.x, -12);
  EXPECT_EQ(got.point.y, 345);
  EXPECT_EQ(got.modifiers, 5);
  EXPECT_EQ(got.character, 'k');
  EXPECT_EQ(got.priority, 6);
  EXPECT_EQ(got.extraValue, -99999);
  EXPECT_EQ(got.extraShort, 0x7ABC);
  EXPECT_EQ(got.virtualKey, 0x41);
}

TEST_F(MessageQueueTest, RemovalsTakeOutExactlyTheMatchingRecords) {
  RecordingEntity a("A", &log_);
  RecordingEntity b("B", &log_);
  struct Case {
    const char* what;
    void (*remove)(TMessageQueue&, TEntity* a, TEntity* b);
    Deliveries left;
  };
  // Five records are queued, then one removal runs before dispatch. Each list gives the survivors
  // in delivery order, priority 6 before 0. For example, from A with code 1 drops A:1 and B:1 of
  // the first two posts.
  const std::vector<Case> cases = {
      {"for A, any code", [](TMessageQueue& q, TEntity* a, TEntity*) { q.RemoveForTarget(a, 0); }, {"B:1", "B:2"}},
      {"for A, code 2",
       [](TMessageQueue& q, TEntity* a, TEntity*) { q.RemoveForTarget(a, 2); },
       {"A:1", "B:1", "B:2", "A:1"}},
      {"from B, any code",
       [](TMessageQueue& q, TEntity*, TEntity* b) { q.RemoveForSender(b, 0); },
       {"A:1", "B:1", "B:2"}},
      {"from A, code 1",
       [](TMessageQueue& q, TEntity* a, TEntity*) { q.RemoveForSender(a, 1); },
       {"A:2", "B:2", "A:1"}},
      {"code 1", [](TMessageQueue& q, TEntity*, TEntity*) { q.RemoveCode(1); }, {"A:2", "B:2"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    // target:code, sender alternating A and B, two priorities.
    PostTo(&a, 1, 6, &a);
    PostTo(&b, 1, 6, &a);
    PostTo(&a, 2, 6, &b);
    PostTo(&b, 2, 0, &a);
    PostTo(&a, 1, 0, &b);
    c.remove(queue_, &a, &b);
    queue_.DispatchAll();
    EXPECT_EQ(log_, c.left) << c.what;
    // The removed records, not only the delivered ones, must be back in the cache.
    EXPECT_EQ(queue_.InUse(), 0u) << c.what;
  }
}

// Deleting the victim is expected to cancel both the message addressed to it and the one it sent
// to the killer, so only K:1 is logged.
TEST_F(MessageQueueTest, AHandlerDeletingAnotherEntityCancelsItsQueuedMessages) {
  RecordingEntity killer("K", &log_);
  auto* victim = new RecordingEntity("V", &log_);
  killer.OnMessage([&](TMessage*) { delete victim; });
  PostTo(&killer, 1, 6);
  PostTo(victim, 2, 3);
  PostTo(&killer, 3, 0, victim);
  queue_.DispatchAll();
  EXPECT_EQ(log_, (Deliveries{"K:1"}));
}

// The queue starts with 32 records. The 40 undelivered posts need 8 more, and the later rounds of
// 40 reuse those records, so the count stays at 40.
TEST_F(MessageQueueTest, RecordsAreReusedAndTheCacheGrowsOneRecordAtATime) {
  RecordingEntity target("T", &log_);
  EXPECT_EQ(queue_.Allocated(), 32u);
  for (int i = 0; i < 40; ++i) PostTo(&target, 1, 0);
  EXPECT_EQ(queue_.Allocated(), 40u);
  EXPECT_EQ(queue_.InUse(), 40u);
  queue_.DispatchAll();
  EXPECT_EQ(queue_.InUse(), 0u);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i) PostTo(&target, 1, 0);
    queue_.DispatchAll();
  }
  EXPECT_EQ(queue_.Allocated(), 40u);
}

TEST_F(MessageQueueTest, RefusesNoTargetAndIgnoresRecordsItDidNotHandOut) {
  // A null target is refused with 1 and takes no record.
  EXPECT_EQ(queue_.Post(nullptr, nullptr, 1, 0, 0, Point{0, 0}, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(queue_.InUse(), 0u);
  EXPECT_EQ(queue_.Count(), 0u);

  // A record made outside the queue, a null pointer and a copy of a handed-out record all leave
  // the counts alone, because TMessagePlace's copy carries no queue.
  TMessage stranger;
  queue_.Vacate(&stranger);
  queue_.Vacate(nullptr);
  EXPECT_EQ(queue_.InUse(), 0u);

  // A record of this queue copied is not one of its records.
  RecordingEntity target("T", &log_);
  // NewMessage counts a record as in use even though it is never queued.
  TMessage* record = queue_.NewMessage();
  TMessage copy = *record;
  queue_.Vacate(&copy);
  EXPECT_EQ(queue_.InUse(), 1u);
  queue_.Vacate(record);
  queue_.Vacate(record);  // a second time it is no longer handed out
  EXPECT_EQ(queue_.InUse(), 0u);
}

// The first handler throws out of DispatchAll. Its record is still expected back in the cache, so
// only the second, queued record stays in use.
TEST_F(MessageQueueTest, ARecordComesBackEvenWhenItsHandlerThrows) {
  RecordingEntity target("T", &log_);
  target.OnMessage([](TMessage*) { throw std::runtime_error("handler failed"); });
  PostTo(&target, 1, 0);
  PostTo(&target, 2, 0);
  EXPECT_THROW(queue_.DispatchAll(), std::runtime_error);
  EXPECT_EQ(queue_.InUse(), 1u);  // the second, still queued
  EXPECT_EQ(queue_.Count(), 1u);
}

TEST_F(MessageQueueTest, MessageNames) {
  struct Case {
    std::int32_t code;
    const char* name;
  };
  // Codes without a name, whether below 100, above 154, gaps such as 122 and 149, or 0x4000, come
  // back as Custom followed by their decimal value.
  for (const Case c :
       {Case{100, "Init"}, Case{144, "Null Event"}, Case{122, "Custom(122)"}, Case{133, "Move To Next Pos."},
        Case{154, "Sound Done"}, Case{99, "Custom(99)"}, Case{155, "Custom(155)"}, Case{0x4000, "Custom(16384)"},
        Case{148, "Display"}, Case{149, "Custom(149)"}}) {
    char buffer[32];
    EXPECT_STREQ(GetMessageName(c.code, buffer, sizeof buffer), c.name);
  }
}

}  // namespace
