// A card's resources read from an archive written by the sample world
// writer: whole cards, missing records, and damaged ones.
#include <gtest/gtest.h>

#include "card_records.h"
#include "carddata/card_data.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::OneArchive;
using test_support::ReportRecorder;
using test_support::Resource;

class CardDataTest : public test_support::EngineTest {};

// A non-empty open script is how these tests tell that a CARD record was read.
worldw::CardSpec CardWithOpenScript() {
  worldw::CardSpec card;
  card.nameIndex = 2;
  card.scripts = {{kCardOpen, {worldw::GotoCommand(3)}}};
  return card;
}

// PLST 5 belongs to another card and must not appear in card 4's lists. The two equal HSPT records
// are both kept.
TEST_F(CardDataTest, ReadsEveryResourceOfTheCard) {
  worldw::HotspotSpec hotspot;
  hotspot.blstId = 9;
  OpenWorld(OneArchive({
      Resource("CARD", 4, worldw::EncodeCard(CardWithOpenScript())),
      Resource("HSPT", 4, worldw::EncodeHotspots({hotspot, hotspot})),
      Resource("PLST", 4, worldw::EncodePictureList({{1, 101, {0, 0, 608, 392}}})),
      Resource("BLST", 4, worldw::EncodeSwitchList({{1, 0, 9}})),
      Resource("PLST", 5, worldw::EncodePictureList({{1, 555, {}}})),
  }));
  ReportRecorder reports;
  CardData data;
  ASSERT_TRUE(LoadCardData(4, &data));
  EXPECT_EQ(data.cardIndex, 4);
  EXPECT_EQ(data.card.nameIndex, 2);
  EXPECT_FALSE(data.card.Script(kCardOpen).empty());
  EXPECT_EQ(data.hotspots.size(), 2u);
  ASSERT_EQ(data.lists.pictures.size(), 1u);
  EXPECT_EQ(data.lists.pictures[0].bitmapId, 101) << "only the card's own lists";
  EXPECT_EQ(data.lists.switches.size(), 1u);
  EXPECT_TRUE(data.lists.movies.empty()) << "a missing list is an empty list";
  // With CARD and HSPT present, the missing lists raise no report.
  EXPECT_TRUE(reports.reports().empty());
}

TEST_F(CardDataTest, MissingCardOrHotspotRecordsGiveAnEmptyCardWithAReport) {
  OpenWorld(OneArchive({
      Resource("HSPT", 1, worldw::EncodeHotspots({worldw::HotspotSpec{}})),
      Resource("CARD", 2, worldw::EncodeCard(CardWithOpenScript())),
      Resource("PLST", 3, worldw::EncodePictureList({{1, 7, {}}})),
  }));
  struct Case {
    std::uint16_t index;
    bool hasCard;
    std::size_t hotspots;
    std::vector<std::string> reported;
  };
  // Card 1 has only an HSPT, card 2 only a CARD, and card 3 only a list, so card 3 gets both
  // reports.
  const Case cases[] = {
      {1, false, 1, {"no CARD"}},
      {2, true, 0, {"no HSPT"}},
      {3, false, 0, {"no CARD", "no HSPT"}},
  };
  for (const Case& c : cases) {
    // A fresh recorder per case keeps the report counts from adding up.
    ReportRecorder reports;
    CardData data;
    ASSERT_TRUE(LoadCardData(c.index, &data)) << c.index;
    EXPECT_EQ(!data.card.Script(kCardOpen).empty(), c.hasCard) << c.index;
    EXPECT_EQ(data.hotspots.size(), c.hotspots) << c.index;
    EXPECT_EQ(reports.reports().size(), c.reported.size()) << c.index;
    for (const std::string& part : c.reported) EXPECT_TRUE(reports.Has("LoadCardData", part)) << c.index << part;
  }
}

TEST_F(CardDataTest, ADamagedResourceFailsTheCardAndNamesTheResource) {
  worldw::Bytes damagedList = worldw::EncodeSwitchList({{1, 1, 1}});
  damagedList[1] = 50;  // a count far beyond the record
  OpenWorld(OneArchive({
      Resource("CARD", 6, worldw::EncodeCard(CardWithOpenScript())),
      Resource("BLST", 6, damagedList),
  }));
  ReportRecorder reports;
  CardData data;
  data.cardIndex = 77;
  // The CARD record is sound; the failure comes later, from BLST.
  const ReadResult result = LoadCardData(6, &data);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("BLST 6"), std::string::npos) << result.error();
  EXPECT_EQ(data.cardIndex, 77) << "nothing of a failed card is taken";
  EXPECT_TRUE(reports.Has("LoadCardData", "BLST 6"));
}

TEST_F(CardDataTest, CardIndexZeroNamesNoCard) {
  CardData data;
  // Index 0 is refused before any resource lookup, so no world needs to be open.
  EXPECT_FALSE(LoadCardData(0, &data));
}

}  // namespace
}  // namespace game
