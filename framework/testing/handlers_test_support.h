// The framework's process-wide queue and timer, installed for a test on a
// clock that moves only when the test says, and an entity that records
// what it is handed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entity/entity.h"
#include "messages/message_queue.h"
#include "platform/testing/clock.h"
#include "testing/memory_test_support.h"
#include "timed/timer.h"

namespace framework::test_support {

// What an entity was handed, as "name:code".
using Deliveries = std::vector<std::string>;

class RecordingEntity : public TEntity {
 public:
  RecordingEntity(std::string name, Deliveries* log, TEntity* parent = nullptr) : name_(std::move(name)), log_(log) {
    if (parent != nullptr) parent->AttachEntity(this);
  }
  ~RecordingEntity() override {
    if (deletions_ != nullptr) deletions_->push_back(name_);
  }

  std::int16_t HandleMessage(TMessage* message) override {
    log_->push_back(name_ + ":" + std::to_string(message->code));
    last_ = *message;
    if (onMessage_) onMessage_(message);
    return 0;
  }

  const std::string& name() const { return name_; }
  const TMessage& last() const { return last_; }
  void OnMessage(std::function<void(TMessage*)> handler) { onMessage_ = std::move(handler); }
  void LogDeletionTo(std::vector<std::string>* deletions) { deletions_ = deletions; }

 private:
  std::string name_;
  Deliveries* log_;
  TMessage last_;
  std::function<void(TMessage*)> onMessage_;
  std::vector<std::string>* deletions_ = nullptr;
};

class HandlersTest : public MemoryTest {
 protected:
  static constexpr std::uint32_t kClockStart = 100000;

  void SetUp() override {
    MemoryTest::SetUp();
    platform::test_hooks::UseManualClock(kClockStart);
    ASSERT_EQ(queue_.InitCache(0), 0);
    ASSERT_EQ(timer_.Init(100), 0);
    gMessageQueue = &queue_;
    gTimer = &timer_;
  }
  void TearDown() override {
    gMessageQueue = nullptr;
    gTimer = nullptr;
    platform::test_hooks::UseRealClock();
    MemoryTest::TearDown();
  }

  // Posts code to target at a priority, every other field 0.
  void PostTo(TEntity* target, std::int16_t code, std::int16_t priority, TEntity* sender = nullptr) {
    ASSERT_EQ(queue_.Post(sender, target, code, 0, 0, Point{0, 0}, 0, 0, priority, 0, 0, 0), 0);
  }

  TMessageQueue queue_;
  TTimer timer_;
  Deliveries log_;
};

}  // namespace framework::test_support
