// Archives for asynchronous loads, a record of what the clients were told,
// and turns of the reader thread driven from the main thread.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "os/threads/os_threads.h"
#include "platform/testing/clock.h"
#include "res/res_state.h"
#include "res/res_test_support.h"

namespace vorlak::res::test_support {

struct Told {
  int kind;
  ResRef ref;
  std::uintptr_t data;
  bool operator==(const Told&) const = default;
};

// Bytes that differ from one position to the next, so a chunk read to the
// wrong place shows.
inline std::string Pattern(std::size_t size, char seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(seed + i * 7 + i / 251);
  return data;
}

class ResAsyncTest : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    told().clear();
  }

  static std::vector<Told>& told() {
    static std::vector<Told> list;
    return list;
  }
  static void Record(int kind, ResRef ref, std::uintptr_t* data) { told().push_back({kind, ref, *data}); }

  // What the client with this data was told, in order.
  static std::vector<int> KindsFor(std::uintptr_t data) {
    std::vector<int> kinds;
    for (const Told& t : told())
      if (t.data == data) kinds.push_back(t.kind);
    return kinds;
  }

  static OsThread* Reader() { return State().reader; }
  static bool ThreadGone(OsThread* thread) { return osWaitForObject(thread, 0) == kThreadErrBadObject; }

  // The main thread gives way until done() or the turn limit; the turns
  // taken.
  static int TurnsUntil(const std::function<bool()>& done, int maxTurns = 100) {
    int turns = 0;
    while (!done() && turns < maxTurns) {
      platform::test_hooks::AdvanceClock(1);
      osSleep(0);
      ++turns;
    }
    return turns;
  }
  static int TurnsUntilIdle() {
    return TurnsUntil([] { return State().requestsPending == 0 && State().reader == nullptr; });
  }
};

inline constexpr ResType kData = ResTypeFromText("DATA");
inline constexpr ResType kPad = ResTypeFromText("PAD_");

// DATA 1 at 1,000, DATA 2 at 5,000 and DATA 3 at 9,000 in the file; DATA 4
// spans 10,000 bytes; DATA 5 is empty; PAD_ fill the gaps.
class ResAsyncArchiveTest : public ResAsyncTest {
 protected:
  void SetUp() override {
    ResAsyncTest::SetUp();
    WriteArchive("ASYNC.VLK", BuildArchive({{"PAD_", 1, "", std::string(972, 'p')},
                                            {"DATA", 1, "", Pattern(1000, 'a')},
                                            {"PAD_", 2, "", std::string(3000, 'q')},
                                            {"DATA", 2, "", Pattern(4000, 'b')},
                                            {"DATA", 3, "", Pattern(100, 'c')},
                                            {"DATA", 4, "", Pattern(10000, 'd')},
                                            {"DATA", 5, "", ""}}));
    archive_ = Open("ASYNC.VLK");
    ASSERT_NE(archive_, 0);
  }
  ResRef Data(std::uint16_t id) const { return resFindById(kData, id, archive_); }
  ResRequest* Queue(std::uint16_t id, std::uintptr_t data) { return resLoadAsync(Data(id), &Record, data); }
  // Moves the archive file's position, as a read of other data would.
  void ReadPadTo(std::uint32_t position) {
    std::string buffer(position - 2000, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
    ASSERT_EQ(resRead(resFindById(kPad, 2, archive_), buffer.data(), &length, 0), 0);
  }

  ResArchive archive_ = 0;
};

}  // namespace vorlak::res::test_support
