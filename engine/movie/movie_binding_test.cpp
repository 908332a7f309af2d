// The binding with the movie library and the registry as built: loading,
// counted uses, the first call that loads, failures that leave calls
// answering the unbound value, and what a release leaves behind.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cinreg/registry_calls.h"
#include "movie/binding_test_hooks.h"
#include "movie/movie_binding.h"
#include "movie/movie_library_test_support.h"
#include "platform/testing/hooks.h"
#include "platform/testing/system.h"
#include "win/kernel.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace {

constexpr std::uint32_t kWindows95 = 0xC0000004u;

using movie_binding_test::IsCoreClient;
using movie_binding_test::Loaded;

// A thread that runs one task after another until it is destroyed.
class Worker {
 public:
  Worker() : thread_([this] { Loop(); }) {}
  ~Worker() {
    Post(nullptr);
    thread_.join();
  }
  template <typename Task>
  auto Run(Task task) -> decltype(task()) {
    auto job = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
    Post([job] { (*job)(); });
    return job->get_future().get();
  }
  DWORD id() { return Run([] { return GetCurrentThreadId(); }); }

 private:
  void Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.erase(jobs_.begin());
      }
      if (!job) return;
      job();
    }
  }
  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  platform::ConditionVariable wake_;
  std::vector<std::function<void()>> jobs_;
  std::thread thread_;
};

class MovieBinding : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever uses a test left are given back.
    for (int i = 0; i < 4; ++i) ReleaseMovieLibraries();
    movie_binding_test::UseLibraryNames(nullptr, nullptr);
    movie_binding_test::ForgetBinding();
    platform::test_hooks::SetReportedVersion(0);
  }
};

TEST_F(MovieBinding, LoadsBothLibrariesEntersTheCoreAndReleasesThem) {
  std::uint16_t version = 0xFFFF;
  ASSERT_EQ(LoadMovieLibraries(&version), kMovieLibrariesLoaded);
  // The library's product version 2.1.0.42.
  EXPECT_EQ(version, 0x2A2A);
  EXPECT_EQ(GetCoreLibraryVersion(), 0x2A2A);
  EXPECT_TRUE(Loaded("CINCORE"));
  EXPECT_TRUE(Loaded("CINREG"));
  // Entered: this thread is the core's client, with the core's hooks.
  EXPECT_TRUE(IsCoreClient());
  EXPECT_EQ(platform::test_hooks::CountHooks(GetCurrentThreadId(), WH_CALLWNDPROC), 1);
  // Calls reach both entries.
  EXPECT_EQ(MovieCoreCall(kCoreSelectorCount, nullptr), -1);
  EXPECT_EQ(MovieRegistryCall(kCinRegistry, kCMgrSelectorCount, nullptr), CIN_BAD_SELECTOR);
  CinInstanceArgs noController{0};
  EXPECT_EQ(MovieControllerCall(0, &noController), 0);  // no such controller instance

  ReleaseMovieLibraries();
  EXPECT_FALSE(Loaded("CINREG"));
  EXPECT_FALSE(Loaded("CINCORE"));  // Windows NT unmaps it
  EXPECT_EQ(platform::test_hooks::CountHooks(GetCurrentThreadId(), WH_CALLWNDPROC), 0);
  EXPECT_EQ(GetCoreLibraryVersion(), 0);
  // Released: the binding does not load again by itself.
  EXPECT_EQ(MovieCoreCall(kCoreGetFirstError, nullptr), CIN_CORE_UNBOUND);
  EXPECT_EQ(MovieRegistryCall(kCinRegistry, kCMgrGetChangeCount, nullptr), CIN_CORE_UNBOUND);
  EXPECT_FALSE(Loaded("CINCORE"));
}

TEST_F(MovieBinding, UsesAreCountedAndOnlyTheLastReleaseEndsThem) {
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  ReleaseMovieLibraries();
  EXPECT_TRUE(Loaded("CINCORE"));
  EXPECT_TRUE(Loaded("CINREG"));
  EXPECT_TRUE(IsCoreClient());
  ReleaseMovieLibraries();
  EXPECT_FALSE(Loaded("CINCORE"));
  EXPECT_FALSE(Loaded("CINREG"));
  // A new load starts from nothing again.
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  EXPECT_TRUE(IsCoreClient());
}

TEST_F(MovieBinding, TheFirstCallLoadsWhatItNeeds) {
  EXPECT_FALSE(Loaded("CINCORE"));
  EXPECT_EQ(MovieCoreCall(kCoreGetFirstError, nullptr), 0);  // a client since the load entered the core
  EXPECT_TRUE(Loaded("CINCORE"));
  EXPECT_TRUE(Loaded("CINREG"));
}

TEST_F(MovieBinding, TheRegistrysFirstCallLoadsToo) {
  EXPECT_EQ(MovieRegistryCall(kCinRegistry, kCMgrReserved0, nullptr), 0);
  EXPECT_TRUE(Loaded("CINREG"));
  EXPECT_TRUE(IsCoreClient());
}

TEST_F(MovieBinding, AMissingLibraryIsLookedForOnceAndEveryCallAnswersUnbound) {
  struct Case {
    const char* what;
    const char* core;
    const char* registry;
    std::int32_t result;
  } cases[] = {
      {"no core", "NOSUCHCORE.DLL", nullptr, kMovieLibraryMissing},
      {"no registry", nullptr, "NOSUCHREG.DLL", kMovieLibraryMissing},
      {"core without its entry", "libvelmor_platform.so", nullptr, kMovieLibraryRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    movie_binding_test::ForgetBinding();
    movie_binding_test::UseLibraryNames(c.core, c.registry);
    EXPECT_EQ(LoadMovieLibraries(nullptr), c.result);
    EXPECT_EQ(MovieCoreCall(kCoreGetFirstError, nullptr), CIN_CORE_UNBOUND);
    EXPECT_EQ(MovieRegistryCall(kCinRegistry, kCMgrReserved0, nullptr), CIN_CORE_UNBOUND);
    EXPECT_FALSE(Loaded("CINREG"));
    EXPECT_FALSE(IsCoreClient());
  }
  // A first call after a failed load loads nothing more.
  movie_binding_test::ForgetBinding();
  movie_binding_test::UseLibraryNames("NOSUCHCORE.DLL", nullptr);
  EXPECT_EQ(MovieRegistryCall(kCinRegistry, kCMgrReserved0, nullptr), CIN_CORE_UNBOUND);
  movie_binding_test::UseLibraryNames(nullptr, nullptr);
  EXPECT_EQ(MovieCoreCall(kCoreGetFirstError, nullptr), CIN_CORE_UNBOUND);
  EXPECT_FALSE(Loaded("CINCORE"));
}

TEST_F(MovieBinding, ARegistryThatRefusesToStartLeavesTheCoresUseAlone) {
  // The core in use already, entered by this thread itself.
  const HMODULE core = LoadLibraryA("CINCORE.DLL");
  ASSERT_NE(core, nullptr);
  const auto entry = reinterpret_cast<CinEntryProc>(GetProcAddress(core, "_EntryPoint"));
  ASSERT_EQ(entry(0, kCoreEnterMovieLibrary, nullptr), 0);
  // Sixteen other threads hold the registry's task table.
  const HMODULE registry = LoadLibraryA("CINREG.DLL");
  const auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(registry, "_CMgrInitialize"));
  const auto terminate = reinterpret_cast<CinTerminateProc>(GetProcAddress(registry, "_CMgrTerminate"));
  std::vector<std::unique_ptr<Worker>> tasks;
  for (int i = 0; i < 16; ++i) {
    tasks.push_back(std::make_unique<Worker>());
    ASSERT_EQ(tasks.back()->Run(initialize), CIN_STARTED);
  }

  EXPECT_EQ(LoadMovieLibraries(nullptr), kMovieLibraryRefused);
  // The binding never entered the core, so it did not end this thread's use.
  EXPECT_EQ(entry(0, kCoreGetFirstError, nullptr), 0);
  EXPECT_EQ(MovieCoreCall(kCoreGetFirstError, nullptr), CIN_CORE_UNBOUND);

  for (auto& task : tasks) task->Run(terminate);
  entry(0, kCoreExitMovieLibrary, nullptr);
  FreeLibrary(registry);
  FreeLibrary(core);
}

TEST_F(MovieBinding, BeforeWindowsNTAReleasedCoreStaysMappedAndIsFoundAgain) {
  platform::test_hooks::SetReportedVersion(kWindows95);
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  ReleaseMovieLibraries();
  EXPECT_TRUE(Loaded("CINCORE"));
  EXPECT_FALSE(Loaded("CINREG"));
  EXPECT_FALSE(IsCoreClient());
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  EXPECT_TRUE(IsCoreClient());
  ReleaseMovieLibraries();
  // The mapping the released binding left behind.
  platform::test_hooks::SetReportedVersion(0);
  while (const HMODULE core = GetModuleHandleA("CINCORE")) FreeLibrary(core);
}

TEST_F(MovieBinding, UnloadingTheCoreTakesTheHooksOfEveryClientThread) {
  ASSERT_EQ(LoadMovieLibraries(nullptr), kMovieLibrariesLoaded);
  Worker worker;
  ASSERT_EQ(worker.Run([] { return MovieCoreCall(kCoreRegisterClient, nullptr); }), 0);
  const DWORD workerId = worker.id();
  EXPECT_EQ(platform::test_hooks::CountHooks(workerId, WH_GETMESSAGE), 1);
  EXPECT_EQ(platform::test_hooks::CountHooks(workerId, WH_CALLWNDPROC), 1);

  ReleaseMovieLibraries();
  ASSERT_FALSE(Loaded("CINCORE"));
  EXPECT_EQ(platform::test_hooks::CountHooks(workerId, WH_GETMESSAGE), 0);
  EXPECT_EQ(platform::test_hooks::CountHooks(workerId, WH_CALLWNDPROC), 0);
  // The worker's messages pass no hook of the library that is gone.
  EXPECT_TRUE(worker.Run([] {
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG msg{};
    return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_USER;
  }));
}

TEST_F(MovieBinding, AProcessThatEndsWhileTheLibrariesAreInUseEndsCleanly) {
  // The libraries stay loaded and entered, with a second client thread, to
  // the end of the process: what is left is the system's to take, so the
  // child that ends so is not asked for its leaks.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer != nullptr ? sanitizer : "";
  setenv("ASAN_OPTIONS", (options + ":detect_leaks=0").c_str(), 1);
  EXPECT_EXIT(
      {
        if (LoadMovieLibraries(nullptr) != kMovieLibrariesLoaded) std::_Exit(2);
        std::thread([] { MovieCoreCall(kCoreRegisterClient, nullptr); }).join();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  if (sanitizer != nullptr) setenv("ASAN_OPTIONS", options.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

// Components reach the byte swaps by name in the core they were loaded with.
TEST(MovieCoreExports, TheByteSwapsAreReachedByName) {
  const HMODULE core = LoadLibraryA("CINCORE.DLL");
  ASSERT_NE(core, nullptr);
  const auto flip16 = reinterpret_cast<CinFlip16Proc>(GetProcAddress(core, "Flip16"));
  const auto flip32 = reinterpret_cast<CinFlip32Proc>(GetProcAddress(core, "Flip32"));
  const auto flip16Many = reinterpret_cast<CinFlipManyProc>(GetProcAddress(core, "Flip16Many"));
  const auto flip32Many = reinterpret_cast<CinFlipManyProc>(GetProcAddress(core, "Flip32Many"));
  ASSERT_TRUE(flip16 && flip32 && flip16Many && flip32Many);
  EXPECT_EQ(flip16(0x1234), 0x3412);
  EXPECT_EQ(flip32(0x12345678u), 0x78563412u);

  // Nine values at an odd address: a whole step of eight and one more.
  unsigned char bytes[1 + 9 * 4];
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i);
  flip32Many(bytes + 1, 9);
  for (unsigned v = 0; v < 9; ++v)
    for (unsigned b = 0; b < 4; ++b) EXPECT_EQ(bytes[1 + v * 4 + b], 1 + v * 4 + (3 - b)) << v;
  EXPECT_EQ(bytes[0], 0);
  // The first value now holds 4 3 2 1; two 16-bit swaps give 3 4 1 2.
  flip16Many(bytes + 1, 2);
  EXPECT_EQ(bytes[1], 3);
  EXPECT_EQ(bytes[2], 4);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[4], 2);
  FreeLibrary(core);
}
