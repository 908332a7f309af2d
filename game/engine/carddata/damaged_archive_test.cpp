// The sample world's card data in an archive with bytes flipped, one at a
// time: opening the archive, reading every card and every name list either
// works or fails with a clear error, nothing reads out of bounds (the
// sanitizers watch), and a failed card leaves the last good one in place.
#include <gtest/gtest.h>

#include <fstream>

#include "carddata/card_data.h"
#include "names/name_list.h"
#include "testing/game_test_support.h"
#include "world_text.h"

namespace game {
namespace {

using test_support::ReportRecorder;

class DamagedArchiveTest : public test_support::EngineTest {};

// The first sample world's stack archive, its pictures, water and movies
// left out so that every byte left is card data, names or the archive's
// own tables.
worldw::World CardDataOfTheSampleWorld() {
  std::ifstream in(VELMOR_SAMPLE_WORLD);
  worldw::World world = worldw::ReadWorldText(in, VELMOR_SAMPLE_WORLD);
  worldw::World cards;
  worldw::WorldArchive archive{"data/cards.vlk", {}};
  for (const worldw::WorldResource& r : world.archives.at(0).resources)
    if (r.type != ResTypeFromText("tBMP") && r.type != ResTypeFromText("SFXE") && r.type != ResTypeFromText("tMOV"))
      archive.resources.push_back(r);
  cards.archives.push_back(archive);
  return cards;
}

TEST_F(DamagedArchiveTest, FlippedBytesAreRefusedOrReadWithinBounds) {
  worldw::WriteWorld(CardDataOfTheSampleWorld(), folder_.Host("good"));
  const std::string good = folder_.ReadHost("good/data/cards.vlk");
  ASSERT_GT(good.size(), 100u);
  const std::string path = folder_.Host("damaged.vlk");
  std::ofstream(path, std::ios::binary) << good;
  // Each round flips one byte of the copy in place and puts it back after:
  // rewriting the whole file each round made the file system write it out
  // to the disk every time (a truncated file is flushed when rewritten).
  std::fstream copy(path, std::ios::binary | std::ios::in | std::ios::out);
  ASSERT_TRUE(copy);
  const auto writeByteAt = [&copy](std::size_t at, char byte) {
    copy.seekp(static_cast<std::streamoff>(at));
    copy.put(byte);
    copy.flush();
  };

  int opened = 0, cardsRead = 0, cardsRefused = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    if (at > 0) writeByteAt(at - 1, good[at - 1]);
    writeByteAt(at, static_cast<char>(good[at] ^ (at % 2 == 0 ? 0xFF : 0x40)));

    ReportRecorder reports;
    const ResArchive archive = resOpenArchive(FileSpec(path.c_str()), 1);
    if (archive == 0) {
      EXPECT_NE(resGetError(), 0) << "byte " << at;
      continue;
    }
    ++opened;
    CardData current;  // the card on screen, kept when the next one fails
    current.cardIndex = 99;
    for (std::uint16_t card = 1; card <= 3; ++card) {
      CardData next;
      const ReadResult result = LoadCardData(card, &next);
      if (result) {
        current = std::move(next);
        ++cardsRead;
      } else {
        EXPECT_FALSE(result.error().empty()) << "byte " << at;
        EXPECT_TRUE(reports.Has("LoadCardData")) << "byte " << at;
        EXPECT_NE(current.cardIndex, 0) << "byte " << at;
        ++cardsRefused;
      }
    }
    for (std::uint16_t id = 1; id <= 5; ++id) {
      ANameList names;
      if (names.Load(id, true) == 0)
        for (std::int16_t i = 0; i < names.Count(); ++i) names.Find(names.Index2Name(i));
    }
    resCloseArchive(archive, 0, 1);
  }
  // The flips land in headers, tables and records alike.
  EXPECT_GT(opened, 0);
  EXPECT_GT(cardsRead, 0);
  EXPECT_GT(cardsRefused, 0);
}

}  // namespace
}  // namespace game
