// Writes that fail part-way (a file size limit the process may not pass):
// the archive in the file must stay readable, as it was before.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/file_size_limit_test_support.h"
#include "res/archive_format.h"
#include "res/res_test_hooks.h"
#include "res/res_test_support.h"

namespace vorlak::res::test_support {
namespace {

using vorlak::test_support::FileSizeLimit;

// The bytes are an archive a reader accepts.
bool Readable(const Bytes& b) {
  ArchiveHeader header;
  ArchiveTables tables;
  if (!ParseHeader(b, static_cast<std::uint32_t>(b.size()), header)) return false;
  const std::span<const std::uint8_t> all(b);
  return ParseTables(all.subspan(header.directoryOffset, header.directorySize),
                     all.subspan(header.directoryOffset + header.directorySize, header.fileTableSize),
                     header.directoryOffset, tables);
}

// Ends the process at once, as a kill would, before the given change to an
// archive file (0 = the first).
void KillBeforeFileChange(int change) {
  static int left = 0;
  left = change;
  test_hooks::SetFileChangeHook([] {
    if (left-- == 0) raise(SIGKILL);
  });
}

// Runs `child` in a forked process and answers its wait status. A child
// still running after `limit` is killed: a fork of a threaded test program
// can leave the child waiting for a lock another thread held at the fork,
// and an archive must hold up to a kill at such a point as well.
template <typename Child>
int RunInChild(Child child, std::chrono::seconds limit) {
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(5);
  }
  if (pid < 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

class ResFailure : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    WriteArchive("SAVE.VLK", BuildArchive({{"VARS", 1, "", "state one"}, {"VARS", 2, "", "state two"}}));
    archive_ = Open("SAVE.VLK");
    ASSERT_NE(archive_, 0);
  }
  // What the archive holds once opened again with no limit.
  std::string ReopenedData(std::uint16_t id) {
    const ResArchive again = Open("SAVE.VLK");
    if (again == 0) return "<not an archive>";
    const ResRef ref = resFindById(ResTypeFromText("VARS"), id, again);
    const std::string data = ref != 0 ? ReadAll(ref) : "<missing>";
    resCloseArchive(again, 0, 1);
    return data;
  }
  ResRef Vars(std::uint16_t id) const { return resFindById(ResTypeFromText("VARS"), id, archive_); }

  ResArchive archive_ = 0;
};

TEST_F(ResFailure, AFailedTableWriteLeavesThePreviousArchive) {
  const ResRef added = resAdd(ResTypeFromText("VARS"), 3, nullptr);
  ASSERT_EQ(resWrite(added, "state three", 11, 0), 0);
  ASSERT_EQ(resWrite(Vars(1), "STATE", 5, 0), 0);  // in place: the previous tables still fit it
  {
    FileSizeLimit limit(FileBytes("SAVE.VLK").size() + 20);
    EXPECT_NE(resCloseArchive(archive_, 1, 0), 0);
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
    EXPECT_EQ(ReadAll(added), "state three");  // still open and usable
    // Forced, it closes, and says the changes did not reach the file.
    EXPECT_NE(resCloseArchive(archive_, 1, 1), 0);
  }
  EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
  EXPECT_EQ(ReopenedData(1), "STATE one");
  EXPECT_EQ(ReopenedData(2), "state two");
  EXPECT_EQ(ReopenedData(3), "<missing>");
}

TEST_F(ResFailure, AWriteThatFailsPartWayLeavesTheResourceAsItWas) {
  const std::string big(200, 'x');
  {
    FileSizeLimit limit(FileBytes("SAVE.VLK").size() + 100);
    EXPECT_NE(resWrite(Vars(2), big.data(), static_cast<std::uint32_t>(big.size()), -1), 0);
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
  }
  EXPECT_EQ(ReadAll(Vars(2)), "state two");
  ASSERT_EQ(resWrite(Vars(2), "!", 1, -1), 0);
  ASSERT_EQ(resCloseArchive(archive_, 1, 0), 0);
  EXPECT_EQ(ReopenedData(2), "state two!");
}

TEST_F(ResFailure, ACompactionThatFailsPartWayLeavesAReadableArchive) {
  ASSERT_EQ(resWrite(Vars(1), " and more", 9, -1), 0);  // moves: compaction is due
  const std::size_t length = FileBytes("SAVE.VLK").size();
  // Room for the tables, not for copying the data past them.
  for (std::uint64_t room : {std::uint64_t{60}, std::uint64_t{85}}) {
    SCOPED_TRACE(room);
    FileSizeLimit limit(length + room);
    EXPECT_NE(resCloseArchive(archive_, 1, 1), 0);
    limit.Lift();
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
    EXPECT_EQ(ReopenedData(1), "state one and more");
    EXPECT_EQ(ReopenedData(2), "state two");
    archive_ = Open("SAVE.VLK");
  }
}

// A writer killed at each point of its changes in turn: every time, the
// archive opens again with what it last committed, all of the old contents
// or all of the new.
TEST_F(ResFailure, AWriterKilledAtAnyPointLeavesTheLastCommittedArchive) {
  ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
  archive_ = 0;
  const Bytes original = FileBytes("SAVE.VLK");
  const ResType vars = ResTypeFromText("VARS");
  bool finished = false;
  int kills = 0;
  for (int change = 0; !finished && change < 100; ++change) {
    SCOPED_TRACE(change);
    WriteArchive("SAVE.VLK", original);
    // The file manager's worker thread would not be there in the child: the
    // child starts the manager itself.
    fileTerm();
    const int status = RunInChild(
        [&] {
          if (fileInit() != 0) _exit(4);
          KillBeforeFileChange(change);
          const ResArchive archive = Open("SAVE.VLK");
          const ResRef added = resAdd(vars, 3, "three");
          const bool written = archive != 0 && added != 0 && resWrite(added, "state three", 11, 0) == 0 &&
                               resWrite(resFindById(vars, 1, archive), " grown", 6, -1) == 0;
          _exit(written && resCloseArchive(archive, 0, 0) == 0 ? 0 : 3);
        },
        // A child does its few writes in milliseconds; one stuck on a lock
        // held at the fork (about one run in thirty) is killed sooner.
        std::chrono::seconds(10));
    finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    kills += killed ? 1 : 0;
    ASSERT_TRUE(finished || killed) << "child status " << status;
    ASSERT_EQ(fileInit(), 0);
    const std::string one = ReopenedData(1), two = ReopenedData(2), three = ReopenedData(3);
    const bool before = one == "state one" && two == "state two" && three == "<missing>";
    const bool after = one == "state one grown" && two == "state two" && three == "state three";
    EXPECT_TRUE(before || after) << one << " | " << two << " | " << three;
    if (finished) {
      EXPECT_TRUE(after);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(kills, 5);  // the changes were many, and each was a place to stop
}

}  // namespace
}  // namespace vorlak::res::test_support
