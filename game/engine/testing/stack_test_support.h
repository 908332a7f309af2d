// Tests of cards and stacks: a fixture that writes a small world from its
// description, opens its stack through the contents file, and script
// services that route the stack and card calls of commands to that stack
// while recording everything else.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "card/card.h"
#include "contents/archive_sets.h"
#include "testing/contents_test_support.h"
#include "os/os.h"
#include "platform/testing/clock.h"
#include "stack/stack.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"
#include "world_text.h"

namespace game::test_support {

class StackServices : public RecordingServices {
 public:
  AStack* stack = nullptr;
  Point mousePoint{-1, -1};

  ACard* Card() const { return stack != nullptr ? stack->GetCard() : nullptr; }

  const ANameList* StackNames(NameListKind kind) override { return stack != nullptr ? &stack->Names(kind) : nullptr; }
  std::int16_t LoadCard(std::int16_t cardIndex) override {
    RecordingServices::LoadCard(cardIndex);
    return stack != nullptr ? stack->LoadCard(cardIndex) : 1;
  }
  std::int32_t RemapIDToIndex(std::int32_t globalId) override {
    return stack != nullptr ? stack->RemapIDToIndex(globalId) : -1;
  }
  void RefreshCard() override {
    RecordingServices::RefreshCard();
    if (ACard* card = Card()) card->Open(false);
  }
  const CardLists* CurrentCardLists() override { return Card() != nullptr ? &Card()->GetLists() : nullptr; }
  void EnableHotspot(std::uint16_t blstId, bool enable) override {
    RecordingServices::EnableHotspot(blstId, enable);
    if (ACard* card = Card()) card->EnableHotspot(blstId, enable);
  }
  std::int16_t HoveredHotspotNameIndex() override {
    const AHotspot* hovered = Card() != nullptr ? Card()->GetHoveredHotspot() : nullptr;
    return hovered != nullptr ? hovered->GetNameIndex() : -1;
  }
  Point CurrentMousePoint() override { return mousePoint; }
};

class StackTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services_ = std::make_unique<StackServices>();
  }
  void TearDown() override {
    stack_.reset();
    services_.reset();
    sets_.reset();
    EngineTest::TearDown();
  }

  // Writes the world (its description needs "contents velmor.cfg") into
  // the test's folder and installs that folder's archive sets; editWorld
  // may change the world before it is written. Once per test.
  void WriteWorldText(const std::string& text, const std::function<void(worldw::World&)>& editWorld = {}) {
    std::istringstream in(text);
    worldw::World world = worldw::ReadWorldText(in, "test world");
    if (editWorld) editWorld(world);
    worldw::WriteWorld(world, folder_.Host("world"));
    sets_ = std::make_unique<ScriptedContents>(FileSpec(folder_.Host("world").c_str()));
  }

  // Opens the stack; the services follow it.
  void OpenStack(const char* name, std::int16_t stackId = 0) {
    stack_ = std::make_unique<AStack>(*services_, name, stackId);
    services_->stack = stack_.get();
  }

  // Lets the parser thread run until no list is pending.
  void RunPending() {
    for (int turn = 0; turn < 200 && services_->Parser().GetPendingCount() > 0; ++turn) {
      platform::test_hooks::AdvanceClock(5);
      osSleep(0);
    }
    EXPECT_EQ(services_->Parser().GetPendingCount(), 0);
  }

  // The log since the last call, with the lists posted meanwhile run.
  std::string Taken() {
    RunPending();
    std::string text = services_->LogText();
    services_->log.clear();
    return text;
  }

  std::unique_ptr<StackServices> services_;
  std::unique_ptr<ScriptedContents> sets_;
  std::unique_ptr<AStack> stack_;
};

}  // namespace game::test_support
