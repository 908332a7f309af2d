// Stacks of a small written world: opening the archive set, names and the
// remap, loading cards, and turning input and ticks into scripts for the
// parser, none while another script is pending. "sound N 0" commands mark
// which script ran.
#include <gtest/gtest.h>

#include <string>

#include "app/event_codes.h"
#include "messages/message_queue.h"
#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "state/state_mgr.h"
#include "testing/stack_test_support.h"

namespace game {
namespace {

constexpr char kWorld[] = R"(contents velmor.cfg label TEST
stack tstack
  archive data/t.vlk
  names externals puzzle XFLIES
  names stacks other
  card 1 name first id 9001
    script idle
      sound 4 0
    end
    script close
      sound 3 0
    end
    hotspot 1 name door rect 100 100 200 200 index 1
      script mousedown
        sound 10 0
      end
      script pressed
        sound 11 0
      end
      script mouseup
        sound 12 0
      end
      script enter
        sound 13 0
      end
      script within
        sound 14 0
      end
    end
    hotspot 2 name onward rect 300 100 400 200 index 2
      script mousedown
        sleep 50
        goto 2
      end
    end
  end
  card 2 name second id 9002
  end
  card 3 name again id 9001
  end
  card 4
    script load
      sound 20 0
      goto 2
      sound 21 0
    end
    script open
      sound 22 0
    end
    script close
      sound 23 0
    end
  end
  card 5
    script close
      goto 3
    end
  end
end
)";

// The world with card 7's record damaged and a set "broken" whose archive
// is not there; or the world without its remap.
void Damage(worldw::World& world) {
  world.archives.at(0).resources.push_back(test_support::Resource("CARD", 7, {0x00}));
  for (worldw::SettingsFile& file : world.settings)
    if (file.fileName == "velmor.cfg") {
      // A file that is no archive.
      file.Set("broken", "Disc", "1");
      file.Set("broken", "File_0", "velmor.cfg");
      // The stack's own archive, then one whose path does not fit a path.
      file.Set("cut", "Disc", "1");
      file.Set("cut", "File_0", "data/t.vlk");
      file.Set("cut", "File_1", "data/" + std::string(kFilePathBufferSize, 'x') + ".vlk");
    }
}
void DropRemap(worldw::World& world) {
  std::erase_if(world.archives.at(0).resources,
                [](const worldw::WorldResource& r) { return r.type == ResTypeFromText("RMAP"); });
}

class StackTest : public test_support::StackTest {
 protected:
  void SetUp() override {
    test_support::StackTest::SetUp();
    WriteWorldText(kWorld, Damage);
  }
  // The stack with card 1, the pointer at the point.
  void OpenAtCardOne(Point pointer) {
    services_->mousePoint = pointer;
    OpenStack("tstack");
    ASSERT_EQ(stack_->LoadCard(1), 0);
    Taken();
  }
};

TEST_F(StackTest, AStackWhoseArchiveSetDoesNotOpenIsNotMade) {
  test_support::ReportRecorder reports;
  for (const char* name : {"nostack", "broken", "cut"}) {
    try {
      OpenStack(name);
      ADD_FAILURE() << name << " made";
    } catch (AStack::tError error) {
      EXPECT_EQ(error, AStack::kArchiveSetNotOpened) << name;
    }
  }
  EXPECT_TRUE(reports.Has("AContents::OpenSet", "velmor.cfg of set broken did not open"));
  EXPECT_TRUE(reports.Has("AContents::OpenSet", "File_1 of set cut"));
  sets_.reset();
  EXPECT_THROW(OpenStack("tstack"), AStack::tError) << "no contents object";
}

TEST_F(StackTest, NamesRemapAndStackIdComeWithTheStack) {
  OpenStack("tstack", 4);
  EXPECT_EQ(services_->Variables().GetValue("CurrentStackID").Get(), 4);
  EXPECT_STREQ(stack_->GetName(), "tstack");
  EXPECT_EQ(stack_->CardNameIndex("second"), 1);
  EXPECT_STREQ(stack_->CardName(1), "second");
  EXPECT_EQ(stack_->HotspotNameIndex("onward"), 1);
  EXPECT_EQ(stack_->ExternalNameIndex("puzzle"), 0);
  EXPECT_STREQ(stack_->StackName(stack_->StackNameIndex("other")), "other");
  EXPECT_EQ(stack_->VariableNameIndex("nothing"), -1);
  EXPECT_EQ(stack_->CardName(3), nullptr);
  EXPECT_EQ(stack_->RemapIDToIndex(9002), 2);
  EXPECT_EQ(stack_->RemapIDToIndex(9001), 1) << "an ID stored twice gives its first card";
  EXPECT_EQ(stack_->RemapIDToIndex(1234), -1);
  EXPECT_EQ(stack_->RemapIndexToID(3), 9001);
  EXPECT_EQ(stack_->RemapIndexToID(6), 0) << "past the last card";
  EXPECT_EQ(stack_->RemapIndexToID(0), 0);
}

// The one external command a plain stack answers is the sprites', in any
// case; its words are its own count, the kind and the largest number.
TEST_F(StackTest, AStackAnswersXFliesWithTheAmbientSprites) {
  OpenStack("tstack", 4);
  test_support::ReportRecorder reports;
  const std::int16_t flies = stack_->ExternalNameIndex("xflies");
  ASSERT_EQ(flies, 1);
  struct Case {
    std::vector<std::int16_t> words;
    const char* log;
  };
  const Case cases[] = {
      {{2, 1, 4}, "MakeEverglades 1 4"},
      {{2, 7, 3}, "MakeEverglades 1 3"},
      {{2, 0, 5}, "MakeEverglades 0 5"},
      {{1, 1}, ""},  // no count: refused
      {{}, ""},
  };
  for (const Case& c : cases) {
    services_->log.clear();
    stack_->ExternalCommand(flies, static_cast<std::int16_t>(c.words.size()), c.words.data());
    EXPECT_EQ(services_->LogText(), c.log);
  }
  EXPECT_EQ(reports.reports().size(), 2u);
  services_->log.clear();
  const std::int16_t words[] = {2, 1, 4};
  stack_->ExternalCommand(0, 3, words);  // "puzzle": not a plain stack's
  stack_->ExternalCommand(9, 3, words);  // no such name
  EXPECT_EQ(services_->LogText(), "");
}

using StackWithoutRemapTest = test_support::StackTest;

TEST_F(StackWithoutRemapTest, EveryLookupFailsAndItIsReported) {
  test_support::ReportRecorder reports;
  WriteWorldText(kWorld, DropRemap);
  OpenStack("tstack");
  EXPECT_TRUE(reports.Has("GetIDRemap", "Can't find RMAP resources."));
  EXPECT_EQ(stack_->RemapIDToIndex(9001), -1);
  EXPECT_EQ(stack_->RemapIndexToID(1), 0);
}

TEST_F(StackTest, LoadCardZeroOrACardThatCannotBeMadeLeavesNoCardAndInputIsIgnored) {
  OpenAtCardOne(Point{0, 0});
  EXPECT_EQ(stack_->LoadCard(0), 0);
  EXPECT_EQ(Taken(), "PlayForeground 3 0 0; ClearWater; ClearEverglades; ReleaseAllMovies");
  EXPECT_EQ(stack_->GetCard(), nullptr);

  test_support::ReportRecorder reports;
  EXPECT_EQ(stack_->LoadCard(7), 1);
  EXPECT_TRUE(reports.Has("AStack::LoadCard", "Something bad happened while creating the card"));
  EXPECT_EQ(stack_->GetCard(), nullptr);
  stack_->MouseDown(Point{150, 150});
  stack_->MouseUp(Point{150, 150});
  stack_->Idle();
  EXPECT_EQ(Taken(), "");
}

TEST_F(StackTest, TicksRunEnterAndWithinFirstThenIdleAndWithinInTurn) {
  OpenAtCardOne(Point{150, 150});
  EXPECT_EQ(stack_->GetStepState(), AStack::kStepCardLoaded);
  const char* const ticks[] = {
      "StepAmbientEffects; PlayForeground 13 0 0; PlayForeground 14 0 0",
      "StepAmbientEffects; PlayForeground 4 0 0",
      "StepAmbientEffects; PlayForeground 14 0 0",
      "StepAmbientEffects; PlayForeground 4 0 0",
  };
  for (const char* expected : ticks) {
    stack_->Idle();
    EXPECT_EQ(Taken(), expected);
  }
}

TEST_F(StackTest, WhileTheButtonIsHeldTicksRunThePressedScriptsOnly) {
  OpenAtCardOne(Point{150, 150});
  stack_->MouseDown(Point{150, 150});
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 13 0 0; PlayForeground 10 0 0");
  for (int tick = 0; tick < 3; ++tick) {
    stack_->Idle();
    EXPECT_EQ(Taken(), "StepAmbientEffects; PlayForeground 11 0 0");
  }
  stack_->MouseUp(Point{150, 150});
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 12 0 0");
  EXPECT_EQ(stack_->GetStepState(), AStack::kStepCardLoaded) << "held ticks leave the step as it was";
}

TEST_F(StackTest, WhileAScriptIsPendingClicksAndTicksStartNothingButPointsAreKept) {
  OpenAtCardOne(Point{0, 0});
  stack_->MouseDown(Point{350, 150});  // its script sleeps, then goes to card 2
  stack_->MouseUp(Point{350, 150});
  EXPECT_EQ(stack_->GetClickPoint().x, 350);
  ASSERT_EQ(services_->Parser().GetPendingCount(), 1);
  services_->log.clear();
  stack_->MouseDown(Point{150, 150});
  stack_->MouseMove(Point{160, 160});
  stack_->Idle();
  EXPECT_EQ(services_->LogText(), "") << "no script, no ambient step";
  EXPECT_EQ(stack_->GetClickPoint().x, 350) << "the click point stays";
  EXPECT_EQ(stack_->GetMousePoint().x, 160);
  EXPECT_TRUE(stack_->IsMousePressed());
  RunPending();
  EXPECT_EQ(stack_->GetCard()->GetIndex(), 2);
}

// A click that comes while the card's own idle scripts are pending is the
// player's: it is held and played after them, press then release, one tick
// each; a new card forgets a click aimed at the old one.
TEST_F(StackTest, AClickWhileTheCardsIdleScriptsArePendingIsPlayedAfterThem) {
  OpenAtCardOne(Point{0, 0});
  stack_->Idle();  // the card's first tick: nothing under the pointer
  Taken();
  stack_->Idle();  // its idle scripts, still pending
  ASSERT_EQ(services_->Parser().GetPendingCount(), 1);
  stack_->MouseDown(Point{150, 150});
  stack_->MouseUp(Point{150, 150});
  EXPECT_EQ(Taken(), "StepAmbientEffects; PlayForeground 4 0 0");
  stack_->Idle();
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 13 0 0; PlayForeground 10 0 0");
  EXPECT_EQ(stack_->GetClickPoint().x, 150);
  stack_->Idle();
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 12 0 0");
  stack_->Idle();
  EXPECT_EQ(Taken(), "StepAmbientEffects; PlayForeground 14 0 0") << "then the ticks go on";

  stack_->Idle();
  ASSERT_EQ(services_->Parser().GetPendingCount(), 1);
  stack_->MouseDown(Point{150, 150});
  stack_->MouseUp(Point{150, 150});
  RunPending();
  ASSERT_EQ(stack_->LoadCard(2), 0);
  Taken();
  stack_->Idle();
  stack_->Idle();
  EXPECT_EQ(Taken().find("PlayForeground 1"), std::string::npos) << "the new card hears no old click";
}

// With a debugging switch on, the overlay is drawn every 500 ms of the
// clock from the first tick, which only starts the clock, and even while a
// script is pending, when nothing else of the tick runs.
TEST_F(StackTest, TheDebugOverlayRefreshesEveryHalfSecondWhileASwitchIsOn) {
  OpenAtCardOne(Point{0, 0});
  stack_->Idle();
  services_->log.clear();
  SetDebugInfoEnabled(true);
  stack_->Idle();
  EXPECT_EQ(services_->LogText(), "StepAmbientEffects") << "the first refresh starts the clock";
  services_->log.clear();
  platform::test_hooks::AdvanceClock(499);
  stack_->Idle();
  EXPECT_EQ(services_->LogText().find("DrawDebugOverlay"), std::string::npos);
  services_->log.clear();
  platform::test_hooks::AdvanceClock(1);
  stack_->MouseDown(Point{350, 150});  // its script sleeps, so it stays pending
  services_->log.clear();
  stack_->Idle();
  EXPECT_EQ(services_->LogText(), "DrawDebugOverlay 1 0");
  services_->log.clear();
  SetDebugInfoEnabled(false);
  SetShowHotspots(true);
  platform::test_hooks::AdvanceClock(500);
  stack_->Idle();
  EXPECT_EQ(services_->LogText(), "DrawDebugOverlay 0 1");
  services_->log.clear();
  SetShowHotspots(false);
  platform::test_hooks::AdvanceClock(500);
  stack_->Idle();
  EXPECT_EQ(services_->LogText(), "");
  RunPending();
}

TEST_F(StackTest, MessagesItTakesAndTheOnesItLeaves) {
  OpenAtCardOne(Point{0, 0});
  struct MessageCase {
    std::int16_t code;
    std::uint8_t virtualKey;
    std::int16_t answer;
    std::uint8_t keyAfter;
    bool pressedAfter;
  };
  const MessageCase cases[] = {
      {kEventMouseUp, 0, 0, 0, false},  // without a down: nothing runs
      {kEventKeyDown, 0x20, 0, 0x20, false},
      {kEventKeyRepeat, 0x41, 0, 0x41, false},
      {kEventKeyUp, 0x41, 0, 0, false},
      {kEventMouseDoubleClick, 0, 0, 0, true},
      {kEventMouseUp, 0, 0, 0, false},
      {kEventMouseDown, 0, 0, 0, true},
      {kEventMouseMoved, 0, 0, 0, true},
      {kEventMenuCommand, 0, 1, 0, true},
      {kEventNull, 0, 1, 0, true},
  };
  for (const MessageCase& c : cases) {
    TMessage message;
    message.code = c.code;
    message.virtualKey = c.virtualKey;
    message.point = Point{500, 300};
    EXPECT_EQ(stack_->HandleMessage(&message), c.answer) << c.code;
    EXPECT_EQ(stack_->GetKey(), c.keyAfter) << c.code;
    EXPECT_EQ(stack_->IsMousePressed(), c.pressedAfter) << c.code;
  }
  EXPECT_EQ(Taken(), "") << "no hotspot at the messages' point";
}

TEST_F(StackTest, AClickedGotoReplacesTheCardThroughTheParser) {
  OpenAtCardOne(Point{0, 0});
  stack_->MouseDown(Point{350, 150});
  EXPECT_EQ(Taken(), "CursorClear; LoadCard 2; PlayForeground 3 0 0; ClearWater; ClearEverglades; "
                     "ReleaseAllMovies; CursorClear; LockUpdate; UnlockUpdate forced");
  EXPECT_EQ(stack_->GetCard()->GetIndex(), 2);
  EXPECT_EQ(stack_->GetStepState(), AStack::kStepCardLoaded);
}

// A load script that goes to another card replaces the card while it is
// still opening: the opening card stops there (nothing more of it runs)
// and goes once its opening has returned; the card gone to is current.
TEST_F(StackTest, ALoadScriptThatGoesToACardReplacesTheOpeningCardSafely) {
  OpenAtCardOne(Point{0, 0});
  ASSERT_EQ(stack_->LoadCard(4), 0);
  ASSERT_NE(stack_->GetCard(), nullptr);
  EXPECT_EQ(stack_->GetCard()->GetIndex(), 2);
  const std::string taken = Taken();
  EXPECT_NE(taken.find("PlayForeground 20 0 0"), std::string::npos) << taken;
  EXPECT_NE(taken.find("PlayForeground 23 0 0"), std::string::npos) << "card 4 closes: " << taken;
  EXPECT_EQ(taken.find("PlayForeground 22 0 0"), std::string::npos) << "card 4's open scripts: " << taken;
}

// The card a load script leaves closes whole (its close scripts, then its
// water, sprites and movies cleared) before the card gone to opens: what
// it clears is its own, never the new card's.
TEST_F(StackTest, ACardItsLoadScriptsLeaveClosesBeforeTheNextOneOpens) {
  OpenAtCardOne(Point{0, 0});
  ASSERT_EQ(stack_->LoadCard(4), 0);
  EXPECT_EQ(Taken(),
            "PlayForeground 3 0 0; ClearWater; ClearEverglades; ReleaseAllMovies; "   // card 1 goes
            "CursorClear; LockUpdate; PlayForeground 20 0 0; LoadCard 2; "            // card 4 opens
            "PlayForeground 23 0 0; ClearWater; ClearEverglades; ReleaseAllMovies; "  // and closes
            "CursorClear; LockUpdate; UnlockUpdate forced; "                          // card 2 opens
            "PlayForeground 21 0 0");  // the rest of card 4's load script
  EXPECT_EQ(stack_->GetCard()->GetIndex(), 2);
}

// A close script that goes to a card while the stack replaces its card:
// the card asked for by the stack is current, and no card is used after it
// went.
TEST_F(StackTest, ACloseScriptThatGoesToACardLeavesOneCurrentCard) {
  OpenStack("tstack");
  ASSERT_EQ(stack_->LoadCard(5), 0);
  ASSERT_EQ(stack_->LoadCard(2), 0);
  ASSERT_NE(stack_->GetCard(), nullptr);
  EXPECT_EQ(stack_->GetCard()->GetIndex(), 2);
  stack_->Idle();
}

}  // namespace
}  // namespace game
