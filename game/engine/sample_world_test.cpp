// The first sample world, written by the world writer and walked through
// its scripts on the parser thread: the door opens with the lever (a
// variable that chooses the picture), clicks go from card to card with
// transitions, the ambient sound set plays from the sound list, the
// entrance plays the stack's tune as it opens, and the lantern and the
// torch play the movies their cards list.
#include <gtest/gtest.h>

#include <fstream>

#include "carddata/card_data.h"
#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "script/make_command.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"
#include "world_text.h"

namespace game {
namespace {

using test_support::RecordingServices;
using test_support::ReportRecorder;

class SampleWorldTest : public test_support::EngineTest {
 protected:
  // Reading the description encodes every picture of the world: once for
  // the suite, each case writes its own copy.
  static void SetUpTestSuite() {
    std::ifstream in(VELMOR_SAMPLE_WORLD);
    sampleWorld_ = std::make_unique<worldw::World>(worldw::ReadWorldText(in, VELMOR_SAMPLE_WORLD));
    // The starting stack's archives only: every stack has its own card 1.
    std::erase_if(sampleWorld_->archives,
                  [](const worldw::WorldArchive& archive) { return archive.path.rfind("data/a_", 0) != 0; });
  }
  static void TearDownTestSuite() { sampleWorld_.reset(); }

  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(sampleWorld_, nullptr) << "the sample world's description was not read";
    OpenWorld(*sampleWorld_);
    services_ = std::make_unique<RecordingServices>();
    for (NameListKind kind : {NameListKind::kCards, NameListKind::kHotspots, NameListKind::kExternalCommands,
                              NameListKind::kVariables, NameListKind::kStacks}) {
      ANameList stored;
      ASSERT_EQ(stored.Load(static_cast<std::uint16_t>(kind), true), 0);
      for (std::int16_t i = 0; i < stored.Count(); ++i) services_->Names(kind).Add(stored.Index2Name(i));
    }
    // Loading a card takes its lists; the stack runs its load script.
    services_->onLoadCard = [this](std::int16_t index) {
      CardData data;
      ASSERT_TRUE(LoadCardData(static_cast<std::uint16_t>(index), &data));
      card_ = std::move(data);
      services_->lists = card_.lists;
      RunScript(card_.card.Script(kCardLoad), false);
    };
  }
  void TearDown() override {
    services_.reset();
    EngineTest::TearDown();
  }

  void RunScript(const EncodedList& script, bool async) {
    if (script.empty()) return;
    const MadeList made = MakeCommandList(script);
    ASSERT_TRUE(made.result) << made.result.error();
    services_->Parser().Run(made.list, async);
  }

  // A click on the card's hotspot of that name: its mouse-down script,
  // posted to the parser and run to its end.
  std::string Click(const char* hotspotName) {
    services_->log.clear();
    const std::int16_t nameIndex = services_->Names(NameListKind::kHotspots).Find(hotspotName);
    for (const HotspotRecord& hotspot : card_.hotspots) {
      if (hotspot.nameIndex != nameIndex) continue;
      RunScript(hotspot.Script(kHotspotMouseDown), true);
      for (int turn = 0; turn < 100 && services_->Parser().GetPendingCount() > 0; ++turn) {
        platform::test_hooks::AdvanceClock(5);
        osSleep(0);
      }
      EXPECT_EQ(services_->Parser().GetPendingCount(), 0);
      return services_->LogText();
    }
    ADD_FAILURE() << "card " << card_.cardIndex << " has no hotspot " << hotspotName;
    return "";
  }

  static inline std::unique_ptr<worldw::World> sampleWorld_;
  std::unique_ptr<RecordingServices> services_;
  CardData card_;
};

TEST_F(SampleWorldTest, TheLeverOpensTheDoorAndTheDoorLeadsOn) {
  ReportRecorder reports;
  services_->Parser().Run(MakeCommandListFromWords({1, 2, 1, 1}), false);
  EXPECT_EQ(services_->LogText(), "LoadCard 1; DrawBitmapRect 101 0 0 608 392") << "closed door";
  services_->Parser().Run(MakeCommandListFromWords({1, 40, 1, 1}), false);  // the card's ambient sound set
  EXPECT_EQ(services_->soundSets.size(), 1u);
  EXPECT_EQ(services_->soundSets.at(0).soundIds, (std::vector<std::int16_t>{201}));
  EXPECT_EQ(services_->soundSets.at(0).fadeFlags, 3) << "each card's set fades into the next";
  services_->log.clear();
  RunScript(card_.card.Script(kCardOpen), false);
  EXPECT_EQ(services_->LogText(), "PlayForeground 211 256 0") << "the entrance plays the stack's tune";

  EXPECT_EQ(Click("door"), "") << "the closed door leads nowhere";
  EXPECT_EQ(Click("lever"), "DrawBitmapRect 102 0 0 608 392; PlayForeground 204 256 0; QueueEffect 16 250 110 360 330")
      << "the lever clicks";
  EXPECT_EQ(services_->Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Click("door"), "QueueEffect 0 0 0 608 392; LoadCard 2");
  EXPECT_EQ(card_.cardIndex, 2);
  EXPECT_EQ(Click("forward"), "QueueEffect 2 0 0 608 392; LoadCard 3");
  EXPECT_EQ(services_->lists.waters.at(0).sfxeId, 301);
  EXPECT_EQ(Click("back"), "QueueEffect 3 0 0 608 392; LoadCard 2");
  EXPECT_EQ(Click("back"), "QueueEffect 1 0 0 608 392; LoadCard 1; DrawBitmapRect 102 0 0 608 392")
      << "the open door is drawn again on the way back";
  EXPECT_EQ(Click("lever"), "DrawBitmapRect 101 0 0 608 392; PlayForeground 204 256 0; QueueEffect 16 250 110 360 330");
  EXPECT_EQ(reports.reports().size(), 0u) << (reports.reports().empty() ? "" : reports.reports()[0].message);
}

// The gallery's tiles go back and forth between its two cards, each with
// its own transition code; the marsh's open script starts the fireflies.
TEST_F(SampleWorldTest, EveryTransitionCodeLeadsToAGalleryCardAndTheMarshHasFireflies) {
  ReportRecorder reports;
  services_->LoadCard(1);
  EXPECT_EQ(Click("gallery"), "QueueEffect 16 0 0 608 392; LoadCard 4");
  for (int code = 0; code <= 17; ++code) {
    const std::string tile = "tile" + std::to_string(code);
    const int to = card_.cardIndex == 4 ? 5 : 4;
    EXPECT_EQ(Click(tile.c_str()),
              "QueueEffect " + std::to_string(code) + " 0 0 608 392; LoadCard " + std::to_string(to));
  }
  // The pans start from hotspots without a transition offset on the first
  // card, with one on the second (so there they are offset pans).
  for (const std::int16_t card : {4, 5}) {
    services_->LoadCard(card);
    for (const HotspotRecord& hotspot : card_.hotspots) {
      if (hotspot.blstId < 13 || hotspot.blstId > 16) continue;
      const std::int16_t offset = card == 4 ? -1 : hotspot.blstId <= 14 ? 108 : 92;
      EXPECT_EQ(hotspot.transitionOffset, offset) << "card " << card << " hotspot " << hotspot.blstId;
    }
  }
  EXPECT_EQ(Click("back"), "QueueEffect 3 0 0 608 392; LoadCard 1; DrawBitmapRect 101 0 0 608 392");
  services_->LoadCard(3);
  EXPECT_EQ(Click("marsh"), "QueueEffect 9 0 0 608 392; LoadCard 6");
  RunScript(card_.card.Script(kCardOpen), false);
  EXPECT_NE(services_->LogText().find("ExternalCommand 0 3 2 1 5"), std::string::npos) << services_->LogText();
  EXPECT_EQ(reports.reports().size(), 0u);
}

TEST_F(SampleWorldTest, TheLanternAndTheTorchPlayTheirCardsMovies) {
  services_->Parser().Run(MakeCommandListFromWords({1, 2, 1, 1}), false);
  EXPECT_EQ(Click("lantern"), "SetUpMovie 401 1 60 120 0 0 0 0 256 1; OpenAndPlayMovie 1");
  services_->Parser().Run(MakeCommandListFromWords({1, 2, 1, 2}), false);
  EXPECT_EQ(Click("torch"), "SetUpMovie 402 2 440 140 0 0 0 0 256 1; OpenAndPlayMovie 2");
}

}  // namespace
}  // namespace game
