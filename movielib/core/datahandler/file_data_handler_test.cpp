// The data-handler layer with the file data handler as the registry finds
// it: opening by path and by file handle, reading, cloning, closing, the
// open-handler list, scheduled reads, and what bad input gets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "api_lock.h"
#include "block_selectors.h"
#include "block_table.h"
#include "core/math/user_data.h"
#include "core/math/user_data_test_support.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/data_handler_test_support.h"
#include "datahandler/handler_calls.h"
#include "datahandler/open_handler_list.h"

namespace cincore::test_support {
namespace {

using namespace std::chrono_literals;

// Each test starts from a world whose host folder holds one movie file, reached from inside as
// C:\app\Movies\Intro.MOV, with contents_ kept to compare reads against.
class FileDataHandlerTest : public DataHandlerWorld {
 protected:
  void SetUp() override {
    DataHandlerWorld::SetUp();
    // GetSize is later expected to report 1000, the length asked for here.
    contents_ = Numbered(1000);
    WriteHost("c/app/Movies/Intro.MOV", contents_);
  }

  BlockHandle OpenIntro() {
    BlockHandle record = 0;
    // A non-fatal check, so a failed open still returns record 0 and each caller decides; the
    // path's case differs from the written file's, so passing needs a case-blind lookup.
    EXPECT_EQ(OpenDataHandlerForFile("C:\\APP\\movies\\intro.mov", &record), 0);
    return record;
  }
  std::string Read(BlockHandle record, std::uint32_t offset, std::uint32_t count) {
    // Prefilled with 0xEE so bytes a read leaves untouched stand out; on failure the marker text
    // "failed" is returned instead of the bytes.
    std::string bytes(count, '\xEE');
    if (!ReadMovieData(record, bytes.data(), offset, count)) return "failed";
    return bytes;
  }
  // Reading the error also clears it, so each check sees only what was set since the previous one.
  static std::int32_t LastError() { return Call(kCoreGetAndClearError); }

  std::string contents_;
};

TEST_F(FileDataHandlerTest, OpensByPathInAnyCaseAndReadsWhatTheFileHolds) {
  const ComponentId handler = FileHandler();
  ASSERT_NE(handler, 0u) << "the registry found CINFILE.CVC in the program's folder";
  const BlockHandle record = OpenIntro();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(OpenCount(handler), 1);
  EXPECT_EQ(OpenHandlers().count(), 1u);

  EXPECT_EQ(Read(record, 0, 12), contents_.substr(0, 12));
  EXPECT_EQ(Read(record, 990, 10), contents_.substr(990, 10));
  // A zero-byte read succeeds and yields an empty string rather than "failed".
  EXPECT_EQ(Read(record, 500, 0), "");

  // The record's instance lets the test send selectors to the handler directly, past the layer.
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  std::uint32_t size = 0;
  EXPECT_EQ(data_handler::GetSize(instance, &size), 0);
  EXPECT_EQ(size, 1000u);
  std::int32_t ahead = 0;
  EXPECT_EQ(data_handler::GetReadAheadTime(instance, &ahead), 0);
  EXPECT_GT(ahead, 0);
  EXPECT_EQ(data_handler::HintRange(instance, 0, size), 0);
  EXPECT_EQ(DataHandlerPrepareToPlay(record), 0);

  // A path relative to the current directory (C:\app) leads to it too.
  BlockHandle relative = 0;
  ASSERT_EQ(OpenDataHandlerForFile("movies\\INTRO.mov", &relative), 0);
  EXPECT_EQ(Read(relative, 100, 5), contents_.substr(100, 5));

  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
  EXPECT_EQ(CloseDataHandlerRecord(relative), 0);
  EXPECT_EQ(OpenCount(handler), 0);
  EXPECT_EQ(OpenHandlers().count(), 0u);
}

TEST_F(FileDataHandlerTest, ReadsThatReachPastTheEndReadNothingAndRecordTheHandlersError) {
  const BlockHandle record = OpenIntro();
  struct Case {
    std::uint32_t offset;
    std::uint32_t count;
  };
  // Each case passes the end of the 1000-byte file: 998+3 is 1001, 1000+1 starts at the end, and
  // in the last two offset+count wraps to 0 in 32 bits, so only a check that accounts for overflow
  // refuses them.
  for (const Case c : {Case{998, 3}, Case{1000, 1}, Case{0, 1001}, Case{0xFFFFFFFFu, 1}, Case{1, 0xFFFFFFFFu}}) {
    // The destination is only as large as what a sound read would fill.
    std::vector<char> destination(c.count < 4096 ? c.count : 1, '\xEE');
    // For the two 0xFFFFFFFF cases the buffer holds one byte, so the handler has to refuse before
    // copying anything.
    EXPECT_FALSE(ReadMovieData(record, destination.data(), c.offset, c.count)) << c.offset << "+" << c.count;
    EXPECT_EQ(LastError(), kDataHandlerErrEndOfFile);
    // No partial copy either: for 998+3 the two bytes that do exist must stay unwritten.
    for (char byte : destination) EXPECT_EQ(byte, '\xEE');
  }
  // Right up to the end is fine.
  EXPECT_EQ(Read(record, 997, 3), contents_.substr(997, 3));
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

TEST_F(FileDataHandlerTest, AFailedOpenLeavesNothingOpenAndNothingListed) {
  const ComponentId handler = FileHandler();
  // Seeded with a nonzero value so an overwrite on failure would show.
  BlockHandle record = 0x4242;
  EXPECT_EQ(OpenDataHandlerForFile("C:\\app\\missing.mov", &record), kDataHandlerErrNoFile);
  EXPECT_EQ(LastError(), kDataHandlerErrNoFile);
  EXPECT_EQ(record, 0x4242u) << "nothing is stored on failure";
  // A folder is no file either.
  EXPECT_EQ(OpenDataHandlerForFile("C:\\app\\movies", &record), kDataHandlerErrNoFile);
  EXPECT_EQ(OpenCount(handler), 0);
  EXPECT_EQ(OpenHandlers().count(), 0u);

  // A missing output pointer or path draws the core's parameter error, not the data handler's,
  // which the null handle below gets.
  EXPECT_EQ(OpenDataHandlerForFile("C:\\app\\movies\\intro.mov", nullptr), kCoreErrParameter);
  EXPECT_EQ(OpenDataHandlerForFile(nullptr, &record), kCoreErrParameter);
  EXPECT_EQ(OpenDataHandlerForFileHandle(nullptr, 0, nullptr), kCoreErrParameter);
  // A handle that is no file: the handler refuses it.
  EXPECT_EQ(OpenDataHandlerForFileHandle(nullptr, 0, &record), kDataHandlerErrParameter);
  EXPECT_EQ(OpenCount(handler), 0);
  EXPECT_EQ(OpenHandlers().count(), 0u);
}

TEST_F(FileDataHandlerTest, AClonedRecordIsASecondOpenThatOutlivesTheFirst) {
  const BlockHandle record = OpenIntro();
  BlockHandle clone = 0;
  ASSERT_EQ(CloneDataHandlerRecord(record, &clone), 0);
  ASSERT_NE(clone, 0u);
  // Cloning opens a separate instance, so the open-handler list grows to two.
  EXPECT_NE(InstanceOfDataHandlerRecord(clone), InstanceOfDataHandlerRecord(record));
  EXPECT_EQ(OpenHandlers().count(), 2u);

  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
  EXPECT_EQ(Read(clone, 40, 8), contents_.substr(40, 8));
  // The first close disposed of the record, so cloning it again is refused as a bad record.
  EXPECT_EQ(CloneDataHandlerRecord(record, &clone), kBadDataHandlerRecord);
  EXPECT_EQ(CloseDataHandlerRecord(clone), 0);
  EXPECT_EQ(OpenHandlers().count(), 0u);
}

TEST_F(FileDataHandlerTest, ClosingTwiceAndRecordsOfAnotherKindAreRefusedAndCloseNothing) {
  const BlockHandle record = OpenIntro();
  // A block of the right size holding another magic.
  BlockTable& table = *OwnTable();
  // Same size as a real record, so only the magic check can reject it; it names the live record's
  // instance, so trusting it would close the real handler, which the count below checks.
  const BlockHandle foreign = table.New(sizeof(DataHandlerRecord));
  table.Lock(foreign);
  *static_cast<DataHandlerRecord*>(table.Pointer(foreign)) = {0x0CAF0CAE, InstanceOfDataHandlerRecord(record)};
  table.Unlock(foreign);
  // Four bytes, smaller than a DataHandlerRecord.
  const BlockHandle tooSmall = table.New(4);

  // Also 0 and an arbitrary handle; each call must refuse all four, and the read reports false.
  for (const BlockHandle bad : {foreign, tooSmall, BlockHandle{0}, BlockHandle{0x12345}}) {
    EXPECT_EQ(CloseDataHandlerRecord(bad), kBadDataHandlerRecord);
    EXPECT_EQ(LastError(), kBadDataHandlerRecord);
    EXPECT_EQ(DataHandlerPrepareToPlay(bad), kBadDataHandlerRecord);
    char byte = 0;
    EXPECT_FALSE(ReadMovieData(bad, &byte, 0, 1));
  }
  EXPECT_EQ(OpenHandlers().count(), 1u) << "the real record's handler is still open";
  EXPECT_EQ(Read(record, 0, 2), contents_.substr(0, 2));

  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
  EXPECT_EQ(CloseDataHandlerRecord(record), kBadDataHandlerRecord) << "the record went with the first close";
  EXPECT_EQ(OpenHandlers().count(), 0u);
}

TEST_F(FileDataHandlerTest, OpensByFileHandleAndKeepsReadingAfterTheCallerClosesIt) {
  HANDLE file = CreateFileA("C:\\app\\Movies\\Intro.MOV", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BlockHandle record = 0;
  ASSERT_EQ(OpenDataHandlerForFileHandle(file, 0, &record), 0);
  // The caller's handle is closed before any read, so the handler has to keep access of its own.
  CloseHandle(file);
  EXPECT_EQ(Read(record, 600, 6), contents_.substr(600, 6));
  // Opened without a path, it has none to hand on: a clone is refused.
  BlockHandle clone = 0;
  EXPECT_EQ(CloneDataHandlerRecord(record, &clone), kDataHandlerErrParameter);
  // Nothing is stored on refusal: clone keeps its 0.
  EXPECT_EQ(clone, 0u);
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

// The completion callback carries only destination, error and refCon, so outcomes are gathered in
// a function-local static that outlives each test; tests clear it first.
struct Completions {
  struct Done {
    void* destination;
    std::int32_t error;
    std::uintptr_t refCon;
  };
  std::vector<Done> done;
  static void Note(void* destination, std::int32_t error, std::uintptr_t refCon) {
    Instance().done.push_back({destination, error, refCon});
  }
  static Completions& Instance() {
    static Completions completions;
    return completions;
  }
};

TEST_F(FileDataHandlerTest, ScheduledReadsRunAtTheNextTaskAndCancelledOnesHearOfIt) {
  auto& completions = Completions::Instance();
  completions.done.clear();
  const BlockHandle record = OpenIntro();
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record);
  const CinScheduleRecord soon{200, 1000, 0, {}};
  std::string bytes(5, '\xEE');
  ASSERT_EQ(data_handler::ScheduleRead(instance, bytes.data(), 300, 5, soon, &Completions::Note, 1), 0);
  // A read-ahead: no destination.
  ASSERT_EQ(data_handler::ScheduleRead(instance, nullptr, 0, 1000, soon, &Completions::Note, 2), 0);
  EXPECT_EQ(bytes, std::string(5, '\xEE')) << "nothing is read before the task";
  EXPECT_TRUE(completions.done.empty());

  // Both waiting reads run now, completed in the order they were scheduled.
  TaskAllDataHandlers();
  ASSERT_EQ(completions.done.size(), 2u);
  EXPECT_EQ(bytes, contents_.substr(300, 5));
  EXPECT_EQ(completions.done[0].error, 0);
  EXPECT_EQ(completions.done[0].refCon, 1u);
  EXPECT_EQ(completions.done[1].error, 0);
  // The read-ahead's completion gets the null destination it was scheduled with.
  EXPECT_EQ(completions.done[1].destination, nullptr);

  // A scheduled read past the end fails when it runs.
  completions.done.clear();
  // 999+5 is 1004, past the end, yet scheduling still answers 0: the range is only checked when
  // the read runs.
  ASSERT_EQ(data_handler::ScheduleRead(instance, bytes.data(), 999, 5, soon, &Completions::Note, 3), 0);
  TaskAllDataHandlers();
  ASSERT_EQ(completions.done.size(), 1u);
  EXPECT_EQ(completions.done[0].error, kDataHandlerErrEndOfFile);

  // Cancelled reads never run; their completions hear of it once.
  completions.done.clear();
  ASSERT_EQ(data_handler::ScheduleRead(instance, bytes.data(), 0, 5, soon, &Completions::Note, 4), 0);
  ASSERT_EQ(data_handler::ScheduleRead(instance, nullptr, 0, 100, soon, &Completions::Note, 5), 0);
  EXPECT_EQ(data_handler::CancelReads(instance), 0);
  TaskAllDataHandlers();
  // Exactly two completions after the task show each cancelled read was reported once and none ran
  // again.
  ASSERT_EQ(completions.done.size(), 2u);
  for (const auto& done : completions.done) EXPECT_EQ(done.error, kDataHandlerErrCancelled);
  // bytes still hold offsets 300 to 304 from the first read, so the cancelled read at 0 wrote
  // nothing.
  EXPECT_EQ(bytes, contents_.substr(300, 5));

  // Closing cancels what still waits.
  completions.done.clear();
  ASSERT_EQ(data_handler::ScheduleRead(instance, bytes.data(), 0, 5, soon, &Completions::Note, 6), 0);
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
  // The cancellation completion fires within the close itself, before it returns.
  ASSERT_EQ(completions.done.size(), 1u);
  EXPECT_EQ(completions.done[0].error, kDataHandlerErrCancelled);
}

TEST_F(FileDataHandlerTest, TaskingAllHandlersWaitsForTheLockThatGuardsTheirList) {
  auto& completions = Completions::Instance();
  completions.done.clear();
  const BlockHandle first = OpenIntro();
  const BlockHandle second = OpenIntro();
  const CinScheduleRecord soon{100, 1000, 0, {}};
  // Two opens of the same file, each with one read-ahead whose refCon is its own record, so
  // completions tell them apart.
  for (const BlockHandle record : {first, second}) {
    ASSERT_EQ(data_handler::ScheduleRead(InstanceOfDataHandlerRecord(record), nullptr, 0, 10, soon,
                                         &Completions::Note, record),
              0);
  }
  ClientThread movieTask;
  std::future<void> tasked;
  {
    // Another thread opening or closing a handler holds the lock.
    HeldApiLock held;
    // The task runs on another thread while this one holds the API lock.
    tasked = movieTask.Start([] { TaskAllDataHandlers(); });
    // Still pending after 100 ms with no completions: TaskAllDataHandlers is blocked on the lock.
    EXPECT_EQ(tasked.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(completions.done.empty());
  }
  // The lock was released when held left scope; get waits for the task and rethrows anything it
  // threw.
  tasked.get();
  ASSERT_EQ(completions.done.size(), 2u);
  EXPECT_EQ(completions.done[0].refCon, first) << "in opening order";
  EXPECT_EQ(completions.done[1].refCon, second);
  EXPECT_EQ(CloseDataHandlerRecord(first), 0);
  EXPECT_EQ(CloseDataHandlerRecord(second), 0);
}

TEST_F(FileDataHandlerTest, UserDataItemsAreReadFromTheMovieFileThroughItsHandler) {
  namespace core = movielib::core;
  using core::test_support::Atom;
  using core::test_support::Concat;
  const core::test_support::Bytes udta = Atom("udta", Concat({Atom("LOOP", {1, 2, 3}), Atom("ctyp", {4, 5})}));
  const std::string prefix = "padding!";
  // The udta atom sits after eight bytes of padding, so the list is read from offset
  // prefix.size(), 8, for udta.size() bytes.
  WriteHost("c/app/Movies/User.mov", prefix + std::string(udta.begin(), udta.end()));
  BlockHandle record = 0;
  ASSERT_EQ(OpenDataHandlerForFile("C:\\app\\movies\\user.mov", &record), 0);
  core::UserDataList list =
      core::NewUserDataListFromFile(record, static_cast<std::uint32_t>(prefix.size()), static_cast<std::uint32_t>(udta.size()));
  ASSERT_NE(list, nullptr);

  // An empty moveable block; after the copy it holds the two payload bytes of ctyp, so the copy
  // resized it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  std::uint32_t size = 0;
  // Asks for ctyp item 1 into block; size receives the item's length, 2 for {4, 5}.
  CinCopyUserDataArgs ctyp{list, block, core::UserDataType("ctyp"), 1, 0, &size};
  ASSERT_EQ(Call(kCoreCopyUserDataItem, &ctyp), 0);
  ASSERT_EQ(size, 2u);
  const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
  EXPECT_EQ(data[0], 4);
  EXPECT_EQ(data[1], 5);
  GlobalUnlock(block);
  GlobalFree(block);
  core::DisposeUserDataList(list);
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

TEST_F(FileDataHandlerTest, TheComponentAnswersTheRegistrysQuestions) {
  // An instance opened straight from the registry, with no data reference or file given.
  const ComponentInstance instance = data_handler::OpenInstance(FileHandler());
  ASSERT_NE(instance, 0u);
  for (const std::int32_t selector : {kDataHandlerRead, kDataHandlerCancelReads, kDataHandlerHintRange,
                                      kDataHandlerSetFileHandle, kDataHandlerGetReadAheadTime}) {
    CinCanDoArgs canDo{instance, selector};
    // CanDo answers 1 for each selector listed, and 0 for an unknown one such as 0x7F below.
    EXPECT_EQ(Registry(kCMgrCanDo, &canDo), 1) << selector;
  }
  CinCanDoArgs unknown{instance, 0x7F};
  EXPECT_EQ(Registry(kCMgrCanDo, &unknown), 0);
  // Nothing named yet: nothing to open, read or size.
  EXPECT_EQ(data_handler::OpenForRead(instance), kDataHandlerErrParameter);
  char byte = 0;
  EXPECT_EQ(data_handler::Read(instance, &byte, 0, 1), kDataHandlerErrParameter);
  std::uint32_t size = 7;
  EXPECT_EQ(data_handler::GetSize(instance, &size), kDataHandlerErrParameter);
  EXPECT_EQ(data_handler::CloseForRead(instance), kDataHandlerErrParameter);
  // A data reference that holds no text is refused.
  std::uint32_t capabilities = 0;
  EXPECT_EQ(data_handler::CanUseDataRef(instance, 0x9999, &capabilities), kDataHandlerErrParameter);
  EXPECT_EQ(data_handler::SetDataRef(instance, 0x9999), kDataHandlerErrParameter);
  // Closing the bare instance still succeeds, though CloseForRead on it was refused.
  EXPECT_EQ(data_handler::CloseInstance(instance), 0);
}

}  // namespace
}  // namespace cincore::test_support
