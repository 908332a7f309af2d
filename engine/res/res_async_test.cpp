// Asynchronous loads: queuing, the reader thread's order and turns, serving
// on the calling thread, and what refuses a request.
#include "res/request_service.h"
#include "res/res_async_test_support.h"

namespace vorlak::res::test_support {
namespace {

using ::testing::ElementsAre;

using ResAsync = ResAsyncArchiveTest;

TEST_F(ResAsync, TheReaderThreadLoadsTheResourceAndTellsTheClientOnce) {
  ASSERT_NE(Queue(1, 11), nullptr);
  OsThread* reader = Reader();
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(told().empty());  // nothing happens until the main thread gives way

  TurnsUntilIdle();
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(1), 11}));
  const MemHandle loaded = resLoad(Data(1), 0);
  EXPECT_EQ(Loaded(loaded), Pattern(1000, 'a'));
  // Its data is the resource's now: the manager's, not the client's, to free.
  EXPECT_NE(memFreeHandle(loaded), 0);
  EXPECT_TRUE(ThreadGone(reader));
  EXPECT_EQ(TurnsUntil([] { return told().size() > 1; }, 5), 5);
}

TEST_F(ResAsync, NeedsNoRequestForLoadedOrEmptyResources) {
  ASSERT_NE(resLoad(Data(3), 0), 0);
  EXPECT_EQ(Queue(3, 1), nullptr);
  EXPECT_EQ(resGetError(), 0);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(3), 1}));  // before the call returned

  EXPECT_EQ(Queue(5, 2), nullptr);
  EXPECT_THAT(KindsFor(2), ElementsAre(kResLoadDone));
  EXPECT_EQ(memGetHandleSize(resLoad(Data(5), 0)), 0);
  EXPECT_EQ(Reader(), nullptr);
}

TEST_F(ResAsync, ServesTheRequestNearestTheHeadFirstAndWrapsRound) {
  ReadPadTo(4000);
  for (std::uint16_t id : {1, 3, 2}) ASSERT_NE(Queue(id, id), nullptr);
  TurnsUntilIdle();
  // From 4,000 on: 5,000, then 9,000, then round to 1,000.
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(2), 2}, Told{kResLoadDone, Data(3), 3},
                                  Told{kResLoadDone, Data(1), 1}));
  for (std::uint16_t id : {1, 2, 3}) EXPECT_EQ(ReadAll(Data(id)), Loaded(resLoad(Data(id), 0)));
}

TEST_F(ResAsync, ALargeResourceTakesSeveralTurnsOfTheReader) {
  ASSERT_NE(Queue(4, 4), nullptr);
  // 2,048 bytes a turn: a time slice's worth at 100 a millisecond, in
  // whole sectors.
  EXPECT_EQ(TurnsUntil([] { return !told().empty(); }), 5);
  EXPECT_EQ(Loaded(resLoad(Data(4), 0)), Pattern(10000, 'd'));
}

TEST_F(ResAsync, ABudgetedServiceCallGivesTheReaderOneTurn) {
  ASSERT_NE(Queue(4, 4), nullptr);
  EXPECT_EQ(resServiceRequests(0), 1u);
  for (int turn = 1; turn < 5; ++turn) EXPECT_EQ(resServiceRequests(10), 1u) << turn;
  EXPECT_TRUE(told().empty());
  EXPECT_EQ(resServiceRequests(10), 0u);
  EXPECT_THAT(KindsFor(4), ElementsAre(kResLoadDone));
}

TEST_F(ResAsync, ChunksAreWholeSectorsJustAboveTheBudgetsPace) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 2048}, {1, 2048}, {10, 2048}, {20, 2048}, {21, 4096}, {30, 4096}, {41, 6144}, {0xFFFFFFFFu, 1'000'001'536u}};
  for (const auto& [ms, bytes] : cases) EXPECT_EQ(ChunkBytes(ms), bytes) << ms << " ms";
}

TEST_F(ResAsync, ServingWithoutLimitDrainsTheQueueOnTheCallingThread) {
  ReadPadTo(4000);
  for (std::uint16_t id : {1, 4, 2}) ASSERT_NE(Queue(id, id), nullptr);
  EXPECT_EQ(resServiceRequests(-1), 0u);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(2), 2}, Told{kResLoadDone, Data(4), 4},
                                  Told{kResLoadDone, Data(1), 1}));
  EXPECT_EQ(Reader(), nullptr);  // it never ran, and was ended with the last request
  EXPECT_EQ(Loaded(resLoad(Data(4), 0)), Pattern(10000, 'd'));
}

// Every volume here is served by the reader thread; an archive that is not
// is served by the budgeted call itself.
TEST_F(ResAsync, ABudgetServesArchivesTheReaderDoesNotOnTheCallingThread) {
  FindArchive(archive_)->threadServiced = false;
  ASSERT_NE(Queue(1, 1), nullptr);
  ASSERT_NE(Queue(4, 4), nullptr);
  EXPECT_EQ(Reader(), nullptr);
  EXPECT_EQ(TurnsUntil([] { return !told().empty(); }, 3), 3);  // nobody else serves them
  EXPECT_EQ(resServiceRequests(10), 0u);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(1), 1}, Told{kResLoadDone, Data(4), 4}));
  EXPECT_EQ(Loaded(resLoad(Data(4), 0)), Pattern(10000, 'd'));
}

TEST_F(ResAsync, ASynchronousLoadCompletesWaitingRequestsOnce) {
  ASSERT_NE(Queue(4, 1), nullptr);
  ASSERT_NE(Queue(4, 2), nullptr);
  TurnsUntil([] { return false; }, 1);  // the first is part-read
  const MemHandle handle = resLoad(Data(4), 1);
  ASSERT_NE(handle, 0);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(4), 1}, Told{kResLoadDone, Data(4), 2}));
  TurnsUntilIdle();
  EXPECT_EQ(told().size(), 2u);
  EXPECT_EQ(resLoad(Data(4), 0), handle);
  EXPECT_EQ(resRelease(Data(4), 1), 0);
}

// The client gets what the resource holds when its load completes, not a
// mix of what it held before and after a write.
TEST_F(ResAsync, AWriteDuringALoadStartsItAgainOnTheNewData) {
  ASSERT_NE(Queue(4, 4), nullptr);
  TurnsUntil([] { return false; }, 2);  // the first 4,096 bytes read
  ASSERT_EQ(resWrite(Data(4), "NEW", 3, 0), 0);
  ASSERT_EQ(resWrite(Data(4), "END", 3, -1), 0);  // grows: moves to the file's end
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(4), ElementsAre(kResLoadDone));
  EXPECT_EQ(Loaded(resLoad(Data(4), 0)), "NEW" + Pattern(10000, 'd').substr(3) + "END");
}

TEST_F(ResAsync, APurgedResourceIsRefilledUnderItsOwnHandleNumber) {
  ASSERT_EQ(resSetFlags(Data(2), kResPurgeable), 0);
  const MemHandle handle = resLoad(Data(2), 0);
  ASSERT_NE(handle, 0);
  ASSERT_GT(memPurge(0xFFFFFF, 0), 0u);
  ASSERT_EQ(memGetHandleSize(handle), 0);

  ASSERT_NE(Queue(2, 2), nullptr);
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(2), ElementsAre(kResLoadDone));
  EXPECT_EQ(Loaded(handle), Pattern(4000, 'b'));
  EXPECT_EQ(resLoad(Data(2), 0), handle);
}

TEST_F(ResAsync, BadHandlesAreRefusedWithoutBeingRead) {
  EXPECT_EQ(resLoadAsync(0, &Record, 1), nullptr);
  EXPECT_EQ(resGetError(), kResErrBadRef);
  EXPECT_EQ(resLoadAsync(ResRefOf(archive_, 99), &Record, 1), nullptr);
  EXPECT_EQ(resGetError(), kResErrBadRef);
  EXPECT_TRUE(told().empty());
  EXPECT_EQ(resCancelRequests(ResRefOf(archive_ + 1, 1)), kResErrBadRef);

  ResRequest* finished = Queue(1, 1);
  ASSERT_NE(finished, nullptr);
  TurnsUntilIdle();
  ResRequest* cancelled = Queue(2, 2);
  ASSERT_EQ(resCancelRequest(cancelled), 0);
  int notARequest[16] = {};
  struct Case {
    const char* what;
    ResRequest* request;
  } cases[] = {
      {"null", nullptr},
      {"not a request", reinterpret_cast<ResRequest*>(notARequest)},
      {"finished", finished},
      {"cancelled", cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(resCancelRequest(c.request), kResErrBadRef);
  }
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(1), 1}, Told{kResLoadCancelled, Data(2), 2}));
}

// A request's handle is not its address: once ended it stays refused after
// a new request took its place, and cancelling it leaves that one queued.
TEST_F(ResAsync, AnEndedRequestsHandleStaysRefusedAfterANewRequestTookItsPlace) {
  ResRequest* stale = Queue(1, 1);
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(resCancelRequest(stale), 0);
  ResRequest* fresh = Queue(2, 2);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(resCancelRequest(stale), kResErrBadRef);
  EXPECT_EQ(State().requestsPending, 1u);
  TurnsUntilIdle();
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, Data(1), 1}, Told{kResLoadDone, Data(2), 2}));
}

TEST_F(ResAsync, RefusesARequestPastThePerResourceLimit) {
  for (std::uint32_t i = 0; i < kResMaxPendingPerResource; ++i) ASSERT_NE(resLoadAsync(Data(1), nullptr, 0), nullptr);
  EXPECT_EQ(Queue(1, 7), nullptr);
  EXPECT_EQ(resGetError(), kResErrInUse);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadFailed, Data(1), 7}));
  // The count did not wrap: every queued request is still known and goes.
  EXPECT_EQ(resCancelRequests(Data(1)), 0);
  EXPECT_EQ(State().requestsPending, 0u);
  ASSERT_NE(Queue(1, 8), nullptr);
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(8), ElementsAre(kResLoadDone));
}

// A client told of its load may call the manager at once, even to close
// the archive the reader is working through.
TEST_F(ResAsync, AClientCallbackMayCloseTheArchive) {
  static ResArchive archive;
  archive = archive_;
  const ResLoadProc closeOnLoad = [](int kind, ResRef ref, std::uintptr_t* data) {
    Record(kind, ref, data);
    EXPECT_EQ(resCloseArchive(archive, 0, 0), 0);
  };
  ReadPadTo(4000);
  const ResRef three = Data(3);
  const ResRef one = Data(1);
  ASSERT_NE(resLoadAsync(three, closeOnLoad, 3), nullptr);
  ASSERT_NE(Queue(1, 1), nullptr);
  OsThread* reader = Reader();
  TurnsUntilIdle();
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, three, 3}, Told{kResLoadCancelled, one, 1}));
  EXPECT_EQ(resCloseArchive(archive_, 0, 0), kResErrBadArchive);
  EXPECT_TRUE(ThreadGone(reader));
}

TEST_F(ResAsync, AThrowingCallbackDoesNotStopTheOthers) {
  const ResLoadProc throwing = [](int kind, ResRef ref, std::uintptr_t* data) {
    Record(kind, ref, data);
    throw 1;
  };
  ASSERT_NE(resLoadAsync(Data(1), throwing, 1), nullptr);
  ASSERT_NE(Queue(2, 2), nullptr);
  EXPECT_EQ(resServiceRequests(-1), 0u);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadDone, Data(1), 1}, Told{kResLoadDone, Data(2), 2}));
}

}  // namespace
}  // namespace vorlak::res::test_support
