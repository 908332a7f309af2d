// Choosing a data handler among several: scores, ties, handlers that cannot
// read or do not open, and handlers that fail once chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/data_handler_test_support.h"
#include "datahandler/handler_calls.h"
#include "datahandler/handler_choice.h"
#include "datahandler/open_handler_list.h"

namespace cincore::test_support {
namespace {

TEST(DataHandlerScore, CountsEachRequestedBitMetWithItsCompanion) {
  struct Case {
    std::uint32_t capabilities;
    std::uint32_t requested;
    int score;
  };
  const Case cases[] = {
      {0x3, 0x1, 100},     // reading, and fit for it
      {0x1, 0x1, 0},       // reads, but without the companion bit
      {0x2, 0x1, 0},       // the companion alone
      {0x1B, 0x9, 100},    // 0x1 with 0x2, 0x8 with 0x10
      {0x3, 0x9, 50},      // one of two
      {0x53, 0x41, 100},   // 0x40 pairs with 0x10 too
      {0x43, 0x41, 50},    // ... and needs it
      {0x5B, 0x49, 100},   // all three
      {0x13, 0x49, 33},    // one of three, rounded down
      {0xFF, 0x0, 0},      // nothing requested
      {0xFF, 0x2, 0},      // only bits that are not scored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataHandlerScore(c.capabilities, c.requested), c.score) << std::hex << c.capabilities << " for "
                                                                     << c.requested;
  }
}

// A world with the named fixtures (and the file data handler when asked).
class HandlerChoice : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override {
    std::vector<std::string> files;
    for (const std::string& name : fixtures_) files.push_back(Fixture(name));
    if (withFileHandler_) files.emplace_back(CINFILE_COMPONENT);
    return files;
  }
  void Use(std::vector<std::string> fixtures, bool withFileHandler) {
    fixtures_ = std::move(fixtures);
    withFileHandler_ = withFileHandler;
    DataHandlerWorld::SetUp();
  }
  void SetUp() override {}  // each test says what it places, then calls Use
  // The fixtures stay loaded after their last instance closes, so that
  // their events can be read.
  void BeforeRegistryStarts() override {
    WriteHost("c/WINDOWS/CVW.INI", "[Component Manager 32]\r\nDebugging=1\r\n");
  }

  static ComponentId Subtype(const char* code) {
    return data_handler::FindNext(0, CIN_FOUR_CC(code[0], code[1], code[2], code[3]));
  }
  // The data handlers in the registry's order.
  static std::vector<ComponentId> InOrder() {
    std::vector<ComponentId> ids;
    for (ComponentId id = data_handler::FindNext(0, 0); id != 0; id = data_handler::FindNext(id, 0)) ids.push_back(id);
    return ids;
  }
  static std::int32_t LastError() { return Call(kCoreGetAndClearError); }

  std::vector<std::string> fixtures_;
  bool withFileHandler_ = false;
};

TEST_F(HandlerChoice, OfEqualScoresTheLaterInTheRegistrysOrderWins) {
  Use({"DhWorks"}, true);
  const std::vector<ComponentId> order = InOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(ChooseDataHandler(0, 0, kDataHandlerCanRead), order.back());
  // Each candidate was opened, asked and closed again.
  EXPECT_EQ(EventsOf("DhWorks")->canUseQuestions, 1);
  EXPECT_EQ(OpenCount(order.front()), 0);
  EXPECT_EQ(OpenCount(order.back()), 0);
}

TEST_F(HandlerChoice, AHandlerThatOnlyReadsIsUsedWhenNoneIsBetterAndOneThatCannotReadNever) {
  Use({"DhReadOnly", "DhNoRead"}, false);
  EXPECT_EQ(ChooseDataHandler(0, 0, kDataHandlerCanRead), Subtype("rdon"));
  BlockHandle record = 0;
  ASSERT_EQ(OpenDataHandlerForFile("C:\\app\\any.mov", &record), 0);
  EXPECT_EQ(EventsOf("DhNoRead")->opensForRead, 0);
  EXPECT_EQ(EventsOf("DhReadOnly")->opensForRead, 1);
  std::string bytes(3, '\0');
  ASSERT_TRUE(ReadMovieData(record, bytes.data(), 0, 3));
  EXPECT_EQ(bytes, "ZZZ");
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

TEST_F(HandlerChoice, ABetterScoreBeatsALaterPlace) {
  Use({"DhReadOnly"}, true);
  ASSERT_EQ(InOrder().back(), Subtype("rdon")) << "the weaker one comes later";
  EXPECT_EQ(ChooseDataHandler(0, 0, kDataHandlerCanRead), FileHandler());
}

TEST_F(HandlerChoice, WithoutAQualifyingHandlerNothingOpens) {
  Use({"DhNoRead", "DhRefuses"}, false);
  EXPECT_EQ(ChooseDataHandler(0, 0, kDataHandlerCanRead), 0u);
  BlockHandle record = 0x77;
  EXPECT_EQ(OpenDataHandlerForFile("C:\\app\\any.mov", &record), kNoDataHandlerError);
  EXPECT_EQ(LastError(), kNoDataHandlerError);
  EXPECT_EQ(OpenDataHandlerForFileHandle(nullptr, 0, &record), kNoDataHandlerError);
  EXPECT_EQ(record, 0x77u);
  EXPECT_EQ(OpenHandlers().count(), 0u);
  EXPECT_EQ(EventsOf("DhNoRead")->opens, EventsOf("DhNoRead")->closes);
}

TEST_F(HandlerChoice, AHandlerThatRefusesToOpenIsPassedOver) {
  Use({"DhReadOnly", "DhRefuses"}, false);
  // The refusing one would score higher, but no instance of it opens.
  EXPECT_EQ(ChooseDataHandler(0, 0, kDataHandlerCanRead), Subtype("rdon"));
}

TEST_F(HandlerChoice, AChosenHandlerThatFailsToOpenForReadingIsClosedAndItsErrorReturned) {
  Use({"DhFailsOpen"}, false);
  BlockHandle record = 0;
  EXPECT_EQ(OpenDataHandlerForFile("C:\\app\\any.mov", &record), -36);
  EXPECT_EQ(LastError(), -36);
  EXPECT_EQ(record, 0u);
  const DataHandlerFixtureEvents* events = EventsOf("DhFailsOpen");
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->opensForRead, 1);
  EXPECT_EQ(events->opens, events->closes) << "the choice's instance and the open's are both closed";
  EXPECT_EQ(OpenHandlers().count(), 0u);
}

TEST_F(HandlerChoice, AHandlerWhoseReadsFailHasItsErrorRecorded) {
  Use({"DhFailsReads"}, false);
  BlockHandle record = 0;
  ASSERT_EQ(OpenDataHandlerForFile("C:\\app\\any.mov", &record), 0);
  std::string bytes(4, '\x11');
  EXPECT_FALSE(ReadMovieData(record, bytes.data(), 0, 4));
  EXPECT_EQ(LastError(), -36);
  EXPECT_EQ(bytes, std::string(4, '\x11'));
  // Opening by handle gives the new instance one turn.
  BlockHandle byHandle = 0;
  ASSERT_EQ(OpenDataHandlerForFileHandle(nullptr, 0, &byHandle), 0);
  EXPECT_EQ(EventsOf("DhFailsReads")->tasks, 1);
  TaskAllDataHandlers();
  EXPECT_EQ(EventsOf("DhFailsReads")->tasks, 3) << "each open instance gets a turn";
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
  EXPECT_EQ(CloseDataHandlerRecord(byHandle), 0);
}

}  // namespace
}  // namespace cincore::test_support
