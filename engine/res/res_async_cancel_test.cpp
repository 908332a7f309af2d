// Asynchronous loads that do not complete: cancelled, failed, or cut off by
// their resource or archive going away. Each client hears exactly once and
// nothing the request held stays behind.
#include <filesystem>

#include "res/res_async_test_support.h"

namespace vorlak::res::test_support {
namespace {

using ::testing::ElementsAre;

class ResAsyncCancel : public ResAsyncArchiveTest {
 protected:
  // The archive file is free for another thread to take.
  bool FileLockFree() {
    FileHandle* file = nullptr;
    if (resGetFileLocation(Data(1), &file, nullptr, nullptr) != 0) return false;
    bool free = false;
    OsThread* probe = nullptr;
    struct Probe {
      FileHandle* file;
      bool* free;
    } args{file, &free};
    probe = osCreateThread(
        [](void* p) {
          auto* a = static_cast<Probe*>(p);
          *a->free = fileLock(a->file, 0) == 0;
          if (*a->free) fileUnlock(a->file);
        },
        &args, 0, 1);
    if (probe == nullptr || osResumeThread(probe) != 0) return false;
    osWaitForObject(probe, -1);
    osDeleteObject(probe);
    return free;
  }
};

TEST_F(ResAsyncCancel, BeforeTheReadNothingIsRead) {
  ResRequest* request = Queue(4, 4);
  ASSERT_NE(request, nullptr);
  OsThread* reader = Reader();
  EXPECT_EQ(resCancelRequest(request), 0);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, Data(4), 4}));
  EXPECT_TRUE(ThreadGone(reader));
  EXPECT_EQ(TurnsUntil([] { return told().size() > 1; }, 5), 5);
  EXPECT_EQ(State().requestsPending, 0u);
}

TEST_F(ResAsyncCancel, DuringTheReadTheBufferIsGivenBack) {
  const std::uint32_t freeBefore = memGetFreeSpace();
  ResRequest* request = Queue(4, 4);
  ASSERT_NE(request, nullptr);
  TurnsUntil([] { return false; }, 1);  // one chunk of three read
  EXPECT_LT(memGetFreeSpace(), freeBefore);
  ASSERT_EQ(resCancelRequest(request), 0);
  EXPECT_EQ(memGetFreeSpace(), freeBefore);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, Data(4), 4}));
  TurnsUntilIdle();
  EXPECT_EQ(told().size(), 1u);
  // The resource was left as it was: unloaded, and readable.
  EXPECT_EQ(Loaded(resLoad(Data(4), 0)), Pattern(10000, 'd'));
}

// A disc read runs on a worker while the cooperative threads go on: a
// cancel arriving meanwhile must not free the buffer being read into, and
// the client hears once the read has returned. Whether the worker is still
// reading when the cancel comes is a race with a real thread, so each try
// checks what must hold either way.
TEST_F(ResAsyncCancel, ACancelDuringAWorkersReadWaitsForTheRead) {
  const Bytes disc = BuildArchive({{"DATA", 1, "", Pattern(10000, 'e')}});
  WriteHost("disc1/DISC.VLK", std::string(disc.begin(), disc.end()));
  const ResArchive onDisc = resOpenArchive(FileSpec("D:\\DISC.VLK"), 1);
  ASSERT_NE(onDisc, 0);
  const ResRef ref = resFindById(kData, 1, onDisc);
  const std::uint32_t freeBefore = memGetFreeSpace();
  int cancelledInFlight = 0;
  for (std::uintptr_t attempt = 1; attempt <= 10; ++attempt) {
    SCOPED_TRACE(attempt);
    told().clear();
    ResRequest* request = resLoadAsync(ref, &Record, attempt);
    ASSERT_NE(request, nullptr);
    OsThread* reader = Reader();
    osSleep(0);  // the reader's read goes to a worker, and this thread may run on
    ASSERT_EQ(resCancelRequest(request), 0);
    EXPECT_EQ(State().requestsPending, 0u);
    if (told().empty()) {
      ++cancelledInFlight;
      ASSERT_EQ(osWaitForObject(reader, -1), 0);
    }
    EXPECT_TRUE(ThreadGone(reader));
    EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, ref, attempt}));
    EXPECT_EQ(memGetFreeSpace(), freeBefore);
  }
  RecordProperty("cancelledInFlight", cancelledInFlight);
  EXPECT_EQ(resCloseArchive(onDisc, 0, 0), 0);
}

TEST_F(ResAsyncCancel, CancellingAResourceLeavesOtherResourcesQueued) {
  ASSERT_NE(Queue(2, 1), nullptr);
  ASSERT_NE(Queue(2, 2), nullptr);
  ASSERT_NE(Queue(3, 3), nullptr);
  EXPECT_EQ(resCancelRequests(Data(2)), 0);
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, Data(2), 1}, Told{kResLoadCancelled, Data(2), 2}));
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(3), ElementsAre(kResLoadDone));
}

// Requests for data that goes away end as cancelled, not loaded into a
// resource that no longer wants them (or into one reusing the entry).
TEST_F(ResAsyncCancel, DetachingOrRemovingTheResourceCancelsItsRequests) {
  // The head at DATA 4, so that the reader's first turn starts on it.
  char head[100];
  std::uint32_t length = sizeof head;
  ASSERT_EQ(resRead(Data(3), head, &length, 0), 0);
  ASSERT_NE(Queue(4, 1), nullptr);
  ASSERT_NE(Queue(2, 2), nullptr);
  TurnsUntil([] { return false; }, 1);
  const ResRef one = Data(4);
  const ResRef two = Data(2);
  ASSERT_EQ(resDetachData(one, 0), 0);
  ASSERT_EQ(resRemove(two), 0);
  const ResRef added = resAdd(kData, 9, nullptr);  // takes the removed entry
  ASSERT_EQ(added, two);
  TurnsUntilIdle();
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadCancelled, one, 1}, Told{kResLoadCancelled, two, 2}));
  EXPECT_EQ(memGetHandleSize(resLoad(added, 0)), 0);
}

TEST_F(ResAsyncCancel, ClosingTheArchiveCancelsOnlyItsRequests) {
  WriteArchive("OTHER.VLK", BuildArchive({{"DATA", 1, "", "other"}}));
  const ResArchive other = Open("OTHER.VLK");
  ASSERT_NE(other, 0);
  const ResRef otherOne = resFindById(kData, 1, other);
  ASSERT_NE(resLoadAsync(otherOne, &Record, 9), nullptr);
  ASSERT_NE(Queue(1, 1), nullptr);
  ASSERT_NE(Queue(4, 4), nullptr);
  TurnsUntil([] { return false; }, 1);  // the newest archive's turn first

  const std::uint32_t requestsBefore = State().requestsPending;
  ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
  EXPECT_EQ(State().requestsPending, requestsBefore - 2);
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(1), ElementsAre(kResLoadCancelled));
  EXPECT_THAT(KindsFor(4), ElementsAre(kResLoadCancelled));
  EXPECT_THAT(KindsFor(9), ElementsAre(kResLoadDone));
  EXPECT_EQ(told().size(), 3u);
  EXPECT_EQ(Loaded(resLoad(otherOne, 0)), "other");
}

TEST_F(ResAsyncCancel, AFailedReadGivesEverythingBack) {
  // The file loses its end behind the manager's back: DATA 4 (from 9,100)
  // breaks off after its first chunk.
  std::filesystem::resize_file(Host("ram/ASYNC.VLK"), 9100 + 5000);
  const std::uint32_t freeBefore = memGetFreeSpace();
  ASSERT_NE(Queue(4, 4), nullptr);
  OsThread* reader = Reader();
  TurnsUntilIdle();
  EXPECT_THAT(told(), ElementsAre(Told{kResLoadFailed, Data(4), 4}));
  EXPECT_EQ(memGetFreeSpace(), freeBefore);
  EXPECT_TRUE(ThreadGone(reader));
  EXPECT_TRUE(FileLockFree());
  EXPECT_EQ(resLoad(Data(4), 0), 0);  // still unloaded: nothing half-read was kept
  // Another load still works, and the archive closes without force.
  ASSERT_NE(Queue(1, 1), nullptr);
  TurnsUntilIdle();
  EXPECT_THAT(KindsFor(1), ElementsAre(kResLoadDone));
  EXPECT_EQ(resCloseArchive(archive_, 0, 0), 0);
}

}  // namespace
}  // namespace vorlak::res::test_support
