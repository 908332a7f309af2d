// Starting and stopping the registry per thread, and finding component files.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "registry.h"
#include "registry_test_support.h"
#include "win/kernel.h"

namespace cinreg::test_support {
namespace {

class LifeCycle : public RegistryWorld {};

TEST_F(LifeCycle, SixteenThreadsHoldSlotsAndTheSeventeenthIsRefused) {
  constexpr int kThreads = 17;
  std::vector<std::int32_t> results(kThreads, -1);
  std::barrier started(kThreads + 1);
  std::barrier stop(kThreads + 1);
  std::vector<std::thread> threads;
  std::atomic<int> next{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      results[static_cast<std::size_t>(next++)] = _CMgrInitialize();
      started.arrive_and_wait();
      stop.arrive_and_wait();
      _CMgrTerminateTask();
    });
  }
  started.arrive_and_wait();
  // Whichever thread came last is the one refused.
  int refused = 0;
  for (const std::int32_t result : results) {
    EXPECT_TRUE(result == CIN_STARTED || result == CIN_TASK_TABLE_FULL);
    refused += result == CIN_TASK_TABLE_FULL;
  }
  EXPECT_EQ(refused, 1);
  stop.arrive_and_wait();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(_CMgrInitialize(), CIN_STARTED);
  _CMgrTerminate();
}

TEST_F(LifeCycle, AThreadsLastStopClosesItsInstancesAndUnregistersItsComponents) {
  Place("Alpha.CVC", "c/app");
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);  // twice: needs two stops
  const ComponentId found = Find("dhlr", "file");
  ASSERT_NE(found, 0u);

  std::thread other([] {
    ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
    ComponentDescriptor mine{};
    mine.type = Code("mine");
    mine.entry = [](std::uint16_t, std::int16_t, std::uintptr_t, void*) -> std::int32_t { return 0; };
    CinRegisterArgs args{&mine, 0, nullptr, nullptr};
    ASSERT_NE(RegistryWorld::Call(kCMgrRegisterComponent, &args), 0);
    ASSERT_NE(RegistryWorld::Open(RegistryWorld::Find("dhlr", "file")), 0u);
    ASSERT_NE(RegistryWorld::Open(RegistryWorld::Find("mine", nullptr)), 0u);
    _CMgrTerminate();  // its instances close, its own component goes
  });
  other.join();
  CinComponentRef ref{found};
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 0);
  EXPECT_EQ(Find("mine", nullptr), 0u);
  EXPECT_NE(Find("dhlr", "file"), 0u);  // discovered components belong to everyone

  const ComponentInstance mine = Open(found);
  _CMgrTerminate();
  EXPECT_NE(Find("dhlr", "file"), 0u);  // one start left
  EXPECT_EQ(Call(kCMgrGetOpenCount, &ref), 1);
  _CMgrTerminate();  // the last task: everything ends
  EXPECT_EQ(Find("dhlr", "file"), 0u);
  CinInstanceArgs args{mine};
  EXPECT_EQ(Entry(kCinDataHandler, kFixtureAdd, &args), CIN_BAD_INSTANCE);
  _CMgrTerminate();  // without a slot: nothing happens
  _CMgrTerminateTask();

  // A new first task discovers again from scratch.
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  EXPECT_NE(Find("dhlr", "file"), 0u);
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  _CMgrTerminateTask();  // as often as needed
  EXPECT_EQ(Find("dhlr", "file"), 0u);
}

TEST_F(LifeCycle, DiscoveryLooksInTheCurrentWindowsAndSystemDirectoriesAndOnPath) {
  Place("Alpha.CVC", "c/app");
  Place("Beta.CVC", "c/WINDOWS");
  Place("OldName.CVC", "c/WINDOWS/SYSTEM32", "old.cvc");  // any letter case
  Place("VideoOld.CVC", "c/one");
  Place("Empty.CVC", "c/two");
  Place("VideoNew.CVC", "c/late");
  WriteHost("c/app/README.TXT", "not a component");
  std::filesystem::create_directories(Host("c/app/Folder.CVC"));
  // Runs of separators, the same directory twice under two spellings, an
  // entry too long for a path (skipped; the walk goes on) and a missing one.
  const std::string tooLong = "/" + std::string(300, 'x');
  const std::string path = "::/one::/ONE/:" + tooLong + ":/nowhere:/two:/late";
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);

  EXPECT_NE(Find("dhlr", "file"), 0u);             // current directory
  EXPECT_NE(Find("dcmp", "rle_"), 0u);             // Windows directory
  EXPECT_NE(Find("dhlr", "old_"), 0u);             // System directory
  EXPECT_EQ(Matching("vhdw", "soft").size(), 1u);  // one from /one, once; the newer from /late won
  CinInstanceArgs version{Open(Find("vhdw", "soft"))};
  EXPECT_EQ(Call(kCMgrGetVersion, &version), 5);
  Close(version.instance);
  // Files are registered once however often their directory is reached.
  EXPECT_EQ(RegisterFile("C:\\ONE\\VIDEOOLD.CVC"), -1);
  EXPECT_EQ(RegisterFile("C:\\two\\Empty.CVC"), -1);
  _CMgrTerminate();
}

TEST_F(LifeCycle, FilesInADirectoryRegisterInNameOrder) {
  // Equal keys keep registration order visible: first, then newest first.
  Place("VideoOld.CVC", "c/app", "b.cvc");
  Place("Alpha.CVC", "c/app", "c.cvc");
  Place("Alpha.CVC", "c/app", "a.cvc");
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  // a.cvc and c.cvc declare the same three components: a.cvc's come first.
  const std::vector<ComponentId> files = Matching("dhlr", "file");
  ASSERT_EQ(files.size(), 2u);
  CinComponentRef ref{files[0]};
  const std::int32_t library = Call(kCMgrLoadLibrary, &ref) & 0xFFFF;
  EXPECT_EQ(library, 1);  // a.cvc was the first file registered
  CinLibraryArgs release{static_cast<std::int16_t>(library)};
  Call(kCMgrReleaseLibrary, &release);
  _CMgrTerminate();
}

TEST_F(LifeCycle, DebuggingKeepsComponentFilesLoadedUntilTheEnd) {
  const std::string alpha = Place("Alpha.CVC", "c/app");
  WriteHost("c/WINDOWS/CVW.INI", "[Component Manager 32]\r\nDebugging=1\r\n");
  ReadLoadTimeSettings();
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  EXPECT_NE(EventsOf(alpha), nullptr);  // kept after discovery
  const ComponentInstance instance = Open(Find("dhlr", "file"));
  Close(instance);
  EXPECT_NE(EventsOf(alpha), nullptr);  // and after its last instance closed
  _CMgrTerminate();
  EXPECT_EQ(EventsOf(alpha), nullptr);  // but not past the end

  WriteHost("c/WINDOWS/CVW.INI", "[Component Manager 32]\r\nDebugging=0\r\n");
  ReadLoadTimeSettings();
  ASSERT_EQ(_CMgrInitialize(), CIN_STARTED);
  EXPECT_EQ(EventsOf(alpha), nullptr);
  _CMgrTerminate();
}

TEST_F(LifeCycle, TheSharedObjectLoadsByNameAndServesComponents) {
  Place("Alpha.CVC", "c/app");
  HMODULE registry = LoadLibraryA("CINREG.DLL");
  ASSERT_NE(registry, nullptr);
  auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(registry, "_CMgrInitialize"));
  auto terminate = reinterpret_cast<CinTerminateProc>(GetProcAddress(registry, "_CMgrTerminate"));
  auto entry = reinterpret_cast<CinEntryProc>(GetProcAddress(registry, "_EntryPoint"));
  ASSERT_TRUE(initialize && terminate && entry && GetProcAddress(registry, "_CMgrTerminateTask"));
  ASSERT_EQ(initialize(), CIN_STARTED);
  CinOpenMatchingArgs first{Code("dhlr"), Code("file")};
  const auto instance = static_cast<ComponentInstance>(entry(kCinRegistry, kCMgrOpenFirstMatching, &first));
  ASSERT_NE(instance, 0u);
  FixtureAddArgs add{instance, 20, 22};
  EXPECT_EQ(entry(kCinDataHandler, kFixtureAdd, &add), 42);
  // The shared object's registry is its own: the one in this program saw nothing.
  EXPECT_EQ(Find("dhlr", "file"), 0u);
  terminate();
  EXPECT_EQ(entry(kCinDataHandler, kFixtureAdd, &add), CIN_BAD_INSTANCE);
  EXPECT_TRUE(FreeLibrary(registry));
}

}  // namespace
}  // namespace cinreg::test_support
