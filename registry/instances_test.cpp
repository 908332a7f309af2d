// Opening, calling and closing instances of fixture components.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "registry.h"
#include "registry_test_support.h"
#include "win/kernel.h"

namespace cinreg::test_support {
namespace {

class Instances : public RegistryWorld {
 protected:
  void SetUp() override {
    RegistryWorld::SetUp();
    alpha_ = Place("Alpha.CVC", "c/app");
    beta_ = Place("Beta.CVC", "c/app");
    ASSERT_EQ(RegisterFile(alpha_), 0);
    ASSERT_EQ(RegisterFile(beta_), 0);
  }
  static std::int32_t LibraryModule(std::int16_t number) {
    CinLibraryArgs args{number};
    return Call(kCMgrGetLibraryModule, &args);
  }
  std::string alpha_;
  std::string beta_;
};

TEST_F(Instances, CallsReachTheComponentWithItsStorageOrItsInstance) {
  const ComponentInstance instance = Open(Find("dhlr", "file"));
  ASSERT_NE(instance, 0u);
  EXPECT_EQ(instance >> 24, 0x80u);           // tag: 0x80 with the top byte of the flags
  EXPECT_EQ((instance >> 16) & 0x80, 0x80u);  // instance sequences have bit 7 set

  // Selectors 0 and up get the instance's storage (where the component keeps
  // its record), the negative ones the instance.
  FixtureAddArgs add{instance, 40, 2};
  EXPECT_EQ(Entry(kCinDataHandler, kFixtureAdd, &add), 42);
  CinInstanceArgs who{instance};
  EXPECT_EQ(static_cast<ComponentInstance>(Entry(kCinDataHandler, kFixtureWhoAmI, &who)), instance);
  CinStorageArgs storage{instance, 0};
  ASSERT_EQ(Call(kCMgrGetInstanceStorage, &storage), 0);
  FixtureTargetArgs target{instance, 0};
  EXPECT_EQ(Entry(kCinDataHandler, kFixtureTarget, &target), 0);
  EXPECT_EQ(target.target, storage.storage);
  EXPECT_NE(target.target, 0u);
  CinCanDoArgs canDo{instance, kFixtureAdd};
  EXPECT_EQ(Call(kCMgrCanDo, &canDo), 1);
  ASSERT_NE(EventsOf(alpha_), nullptr);
  EXPECT_EQ(EventsOf(alpha_)->lastCanDoTarget, instance);  // negative selectors get the instance
  canDo.selector = 99;
  EXPECT_EQ(Call(kCMgrCanDo, &canDo), 0);

  // The component was handed the registry's entry before its open ran.
  FixtureEvents* events = EventsOf(alpha_);
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->registryEntriesReceived, 1);
  EXPECT_EQ(events->opens, 1);

  // Instance errors are kept per instance and taken once.
  CinInstanceErrorArgs error{instance, -2041};
  Call(kCMgrSetInstanceError, &error);
  EXPECT_EQ(Call(kCMgrTakeInstanceError, &who), 0xF807);  // -2041 in the low word
  EXPECT_EQ(Call(kCMgrTakeInstanceError, &who), 0);

  EXPECT_EQ(Close(instance), 0);
  EXPECT_EQ(Close(instance), kCinBadComponent);  // closed twice
}

TEST_F(Instances, AClosedInstanceAnswersByItsInterfaceEvenAfterItsSlotIsReused) {
  const ComponentInstance old = Open(Find("dhlr", "file"));
  Close(old);
  const ComponentInstance reused = Open(Find("dhlr", "file"));
  EXPECT_EQ(reused & 0xFFFF, old & 0xFFFF);  // the same slot, a new sequence
  EXPECT_NE(reused, old);
  FixtureAddArgs add{old, 1, 1};
  EXPECT_EQ(Entry(kCinMovieController, kFixtureAdd, &add), 0);
  for (const std::uint16_t code : {kCinImageCodec, kCinDataHandler, kCinVideoHardware, kCinMpegDecoder}) {
    EXPECT_EQ(Entry(code, kFixtureAdd, &add), CIN_BAD_INSTANCE) << code;
  }
  EXPECT_EQ(Entry(kCinDataHandler, kFixtureAdd, nullptr), CIN_BAD_INSTANCE);
  for (const ComponentInstance bad : {0u, 0x8181FFFFu, 0x00000001u, old | 0x8000u}) {
    add.instance = bad;
    EXPECT_EQ(Entry(kCinDataHandler, kFixtureAdd, &add), CIN_BAD_INSTANCE) << std::hex << bad;
  }
  Close(reused);
}

TEST_F(Instances, RegistrySelectorsOutsideTheTableAnswerBadSelector) {
  for (const std::int16_t selector : {std::int16_t{29}, std::int16_t{0x7FFF}, std::int16_t{-1}, std::int16_t{-4}}) {
    EXPECT_EQ(Call(selector), CIN_BAD_SELECTOR) << selector;
  }
  for (const std::int16_t reserved : {kCMgrReserved0, kCMgrReserved1, kCMgrReserved8, kCMgrReserved28}) {
    EXPECT_EQ(Call(reserved), 0);
  }
  // Records that are missing answer as names that do not resolve.
  for (const std::int16_t selector : {kCMgrCloseInstance, kCMgrUnregisterComponent, kCMgrGetDescription}) {
    EXPECT_EQ(Call(selector), kCinBadComponent) << selector;
  }
  EXPECT_EQ(Call(kCMgrOpen), 0);
}

TEST_F(Instances, TheFileIsLoadedWhileAnInstanceIsOpenAndGoneAfterTheLast) {
  const ComponentId file = Find("dhlr", "file");
  CinComponentRef ref{file};
  const std::int32_t library = Call(kCMgrLoadLibrary, &ref) & 0xFFFF;
  ASSERT_EQ(library, 1);
  EXPECT_NE(LibraryModule(1), 0);
  CinLibraryArgs release{1};
  EXPECT_EQ(Call(kCMgrReleaseLibrary, &release), 0);
  EXPECT_EQ(LibraryModule(1), 0);  // no reference: 0, not a number like a handle
  EXPECT_EQ(EventsOf(alpha_), nullptr);

  const ComponentInstance a = Open(file);
  const ComponentInstance b = Open(Find("play", "cbar"));
  EXPECT_NE(LibraryModule(1), 0);
  Close(a);
  EXPECT_NE(EventsOf(alpha_), nullptr);
  Close(b);
  EXPECT_EQ(LibraryModule(1), 0);
  EXPECT_EQ(EventsOf(alpha_), nullptr);

  // Library numbers out of range.
  for (const std::int16_t number : {std::int16_t{0}, std::int16_t{3}, std::int16_t{-1}}) {
    release.library = number;
    EXPECT_EQ(Call(kCMgrReleaseLibrary, &release), -1);
    EXPECT_EQ(LibraryModule(number), 0);
  }
  ref.component = 0x12345678;
  EXPECT_EQ(Call(kCMgrLoadLibrary, &ref) & 0xFFFF, 0xF448);
}

TEST_F(Instances, AFailedOpenIsClosedAndGivesEverythingBack) {
  const ComponentId bad = Find("dcmp", "bad_");
  const ComponentInstance keep = Open(Find("dcmp", "rle_"));  // holds the file loaded
  ASSERT_NE(keep, 0u);
  FixtureEvents* events = EventsOf(beta_);
  ASSERT_NE(events, nullptr);
  const int closes = events->closes;
  EXPECT_EQ(Open(bad), 0u);
  CinComponentRef ref{bad};
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 0);
  // Closed, so the component frees what its open took before failing.
  EXPECT_EQ(events->closes, closes + 1);
  Close(keep);
  EXPECT_EQ(EventsOf(beta_), nullptr);  // no reference was left behind
  EXPECT_EQ(Open(bad), 0u);
  EXPECT_EQ(EventsOf(beta_), nullptr);

  // Opening the first that opens skips the one that fails.
  CinOpenMatchingArgs first{Code("dcmp"), 0};
  const auto opened = static_cast<ComponentInstance>(Call(kCMgrOpenFirstMatching, &first));
  ASSERT_NE(opened, 0u);
  EXPECT_EQ(SubtypeOf(opened), "rle_");
  Close(opened);
  first.subtype = Code("bad_");
  EXPECT_EQ(Call(kCMgrOpenFirstMatching, &first), 0);
}

TEST_F(Instances, AComponentThatThrowsIsContained) {
  const ComponentInstance instance = Open(Find("dcmp", "thrw"));
  ASSERT_NE(instance, 0u);
  CinInstanceArgs args{instance};
  EXPECT_EQ(Entry(kCinImageCodec, kFixtureThrow, &args), CIN_COMPONENT_FAILED);
  EXPECT_EQ(Entry(kCinImageCodec, 77, &args), CIN_COMPONENT_FAILED);
  // Its close throws too: the instance is closed all the same.
  EXPECT_EQ(Close(instance), CIN_COMPONENT_FAILED);
  EXPECT_EQ(Close(instance), kCinBadComponent);
  EXPECT_EQ(EventsOf(beta_), nullptr);
}

TEST_F(Instances, TheTableGrowsAndOpensFromManyThreadsKeepItWhole) {
  const ComponentId file = Find("dhlr", "file");
  std::vector<ComponentInstance> open;
  for (int i = 0; i < 70; ++i) open.push_back(Open(file));
  for (const ComponentInstance instance : open) ASSERT_NE(instance, 0u);
  CinComponentRef ref{file};
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 70);

  // Opens, calls and closes on four threads while the table keeps its 70.
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        const ComponentInstance instance = Open(file);
        FixtureAddArgs add{instance, t, i};
        if (instance == 0 || Entry(kCinDataHandler, kFixtureAdd, &add) != t + i) ++wrong;
        FixtureAddArgs other{open[static_cast<std::size_t>(i) % open.size()], 1, 2};
        if (Entry(kCinDataHandler, kFixtureAdd, &other) != 3) ++wrong;
        if (Close(instance) != 0) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 70);
  for (const ComponentInstance instance : open) EXPECT_EQ(Close(instance), 0);
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 0);
}

TEST_F(Instances, AFileThatDeclaresLessWhenLoadedAgainDoesNotOpenWhatItLost) {
  const std::string shrinks = Place("Shrinks.CVC", "c/app");
  ASSERT_EQ(RegisterFile(shrinks), 0);
  const ComponentId first = Find("dhlr", "shr1");
  const ComponentId second = Find("dhlr", "shr2");
  ASSERT_NE(second, 0u);
  setenv("VELMOR_FIXTURE_SHRUNK", "1", 1);
  EXPECT_EQ(Open(second), 0u);
  EXPECT_EQ(EventsOf(shrinks), nullptr);
  const ComponentInstance instance = Open(first);
  EXPECT_NE(instance, 0u);
  Close(instance);
}

TEST_F(Instances, ComponentsReceiveTheCoreEntryWhicheverLibraryCameFirst) {
  // The movie library is loaded after the registry has started.
  TheRegistry().SetCoreModuleName("RegistryFixtureCore");
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  const ComponentInstance before = Open(Find("dhlr", "file"));
  ASSERT_NE(EventsOf(alpha_), nullptr);
  EXPECT_EQ(EventsOf(alpha_)->coreEntriesReceived, 0);
  Close(before);

  HMODULE core = LoadLibraryA("RegistryFixtureCore.DLL");
  ASSERT_NE(core, nullptr);
  const ComponentInstance after = Open(Find("dhlr", "file"));
  ASSERT_NE(EventsOf(alpha_), nullptr);
  EXPECT_EQ(EventsOf(alpha_)->coreEntriesReceived, 1);
  Close(after);
  _CMgrTerminate();
  FreeLibrary(core);
}

}  // namespace
}  // namespace cinreg::test_support
