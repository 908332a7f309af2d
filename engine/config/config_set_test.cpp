// Changing settings through the manager: every change reaches the file, and
// a change that fails leaves the file and the cached text as they were.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <stdexcept>

#include "config/config_test_support.h"
#include "mem/mem_test_hooks.h"

namespace vorlak::config::test_support {
namespace {

using ConfigSet = ConfigTest;

// Each step builds on the file the step before left. Sections and keys match without regard to
// case, yet a replaced key keeps its written name and the space before '='; "ON" to "on" still
// counts as a change, a null value removes a key, a null key a section, and all nulls empty the
// file.
TEST_F(ConfigSet, EveryFormOfChangeIsWrittenToTheFile) {
  WriteFile("[Audio]\r\nRate = 22050\r\n\r\n[Timer]\r\nTick=1\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
    const char* file;
  } steps[] = {
      {"audio", "rate", "11025", "[Audio]\r\nRate =11025\r\n\r\n[Timer]\r\nTick=1\r\n"},
      {"Audio", "Bits", "8", "[Audio]\r\nRate =11025\r\nBits=8\r\n\r\n[Timer]\r\nTick=1\r\n"},
      {"Audio", "rate", nullptr, "[Audio]\r\nBits=8\r\n\r\n[Timer]\r\nTick=1\r\n"},
      {"Timer", "tick", "ON", "[Audio]\r\nBits=8\r\n\r\n[Timer]\r\nTick=ON\r\n"},
      {"Timer", "tick", "on", "[Audio]\r\nBits=8\r\n\r\n[Timer]\r\nTick=on\r\n"},
      {"Graphics", "Mode", "16", "[Audio]\r\nBits=8\r\n\r\n[Timer]\r\nTick=on\r\n\r\n[Graphics]\r\nMode=16\r\n"},
      {"timer", nullptr, nullptr, "[Audio]\r\nBits=8\r\n\r\n[Graphics]\r\nMode=16\r\n"},
      {"Graphics", nullptr, nullptr, "[Audio]\r\nBits=8\r\n\r\n"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.file);
    EXPECT_EQ(configSetString(&spec_, step.section, step.key, step.value), 0);
    EXPECT_EQ(ReadFile(), step.file);
    // Whether or not a step changed the file, no staging file may be left beside it.
    EXPECT_FALSE(HostExists("ram/TEST.INI.$$$"));
  }
  // The file is empty after the last step, so this change starts a new section at its top, and the
  // cache gives back the same value.
  ASSERT_EQ(configSetString(&spec_, "Audio", "Bits", "16"), 0);
  EXPECT_EQ(Get("audio", "bits"), "16");
  EXPECT_EQ(ReadFile(), "[Audio]\r\nBits=16\r\n");
}

TEST_F(ConfigSet, RefusedChangesLeaveTheFileUntouched) {
  // The file is 65,515 bytes; the 28-character value replaces "old" and adds 25 bytes, giving
  // 65,540, above the 65,535 limit.
  const std::string original = "[S]\r\nk=old\r\n;" + std::string(65500, 'x') + "\r\n";
  WriteFile(original);
  const struct {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    ConfigErr error;
  } cases[] = {
      {"missing key removed", "S", "none", nullptr, kConfigErrNoEntry},
      {"missing section removed", "T", nullptr, nullptr, kConfigErrNoEntry},
      {"line end in a value", "S", "k", "v\r\n[Other]\r\nkey=1", kConfigErrBadValue},
      {"lone LF in a key", "S", "a\nb", "v", kConfigErrBadValue},
      {"Ctrl-Z in a value", "S", "k", "v\x1a", kConfigErrBadValue},
      {"line end in a section", "S]\r\n[T", "k", "v", kConfigErrBadValue},
      {"text beyond 65,535 bytes", "S", "k", "a value that is far too long", kConfigErrTooLarge},
  };
  // Every refused change must leave both the file and the cached value as they were; removing a
  // missing key or section is refused with kConfigErrNoEntry, and a CR, LF or Ctrl-Z in the
  // section, key or value gives kConfigErrBadValue before the file is touched.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(configSetString(&spec_, c.section, c.key, c.value), c.error);
    EXPECT_EQ(configGetError(), c.error);
    EXPECT_EQ(ReadFile(), original);
    EXPECT_EQ(Get("S", "k"), "old");
  }
  const FileSpec missing("R:\\MISSING.INI");
  EXPECT_EQ(configSetString(&missing, "S", "k", "v"), kConfigErrNotFound);
  // A change to a missing file does not create it.
  EXPECT_FALSE(HostExists("ram/MISSING.INI"));
}

// Lets writes grow files to at most `bytes` while it lasts, as a nearly
// full disk would.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored so that a write past RLIMIT_FSIZE fails with an error instead of ending the
  // process; only the soft limit changes, the hard limit is kept.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The old limit and handler are put back here, so the limit covers only the object's scope.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

TEST_F(ConfigSet, AFailedWriteLeavesTheOldFileAndTheCache) {
  const std::string original = "[S]\r\nk=old\r\n";
  const std::string longValue(64, 'n');
  const struct {
    const char* name;
    std::function<void()> breakWrite;
    std::function<void()> mendWrite;
  } cases[] = {
      {"read-only file", [&] { chmod(Host("ram/TEST.INI").c_str(), 0444); },
       [&] { chmod(Host("ram/TEST.INI").c_str(), 0644); }},
      {"staging name taken by a folder", [&] { std::filesystem::create_directory(Host("ram/TEST.INI.$$$")); },
       [&] { std::filesystem::remove(Host("ram/TEST.INI.$$$")); }},
  };
  // Each case first reads through the manager so the old text is cached, then after the failed
  // change checks the file, the cached value and that no regular file sits at the staging name;
  // mendWrite undoes the break before the file is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(original);
    EXPECT_EQ(Get("S", "k"), "old");
    c.breakWrite();
    const ConfigErr error = configSetString(&spec_, "S", "k", longValue.c_str());
    EXPECT_EQ(error, kFileErrAccessDenied);
    EXPECT_EQ(configGetError(), error);
    c.mendWrite();
    EXPECT_EQ(ReadFile(), original);
    EXPECT_EQ(Get("S", "k"), "old");
    EXPECT_FALSE(std::filesystem::is_regular_file(Host("ram/TEST.INI.$$$")));
  }

  // A write cut short by a full disk.
  WriteFile(original);
  ConfigErr error = 0;
  {
    // The old file is 12 bytes, so the limit is 20, while the new text needs 12 - 3 + 64 = 73
    // bytes and the write runs out of room.
    const FileSizeLimit limit(original.size() + 8);
    error = configSetString(&spec_, "S", "k", longValue.c_str());
  }
  EXPECT_EQ(error, kFileErrDiskFull);
  EXPECT_EQ(ReadFile(), original);
  EXPECT_EQ(Get("S", "k"), "old");
  EXPECT_FALSE(HostExists("ram/TEST.INI.$$$"));

  // Once the disk has room the same change goes through.
  ASSERT_EQ(configSetString(&spec_, "S", "k", longValue.c_str()), 0);
  EXPECT_EQ(ReadFile(), "[S]\r\nk=" + longValue + "\r\n");
}

TEST_F(ConfigSet, AChangeWrittenWithoutMemoryForTheCacheIsReadBackFromTheFile) {
  WriteFile("[S]\r\nk=old\r\n");
  EXPECT_EQ(Get("S", "k"), "old");
  // With an allocation budget of zero the change still succeeds and reaches the file; the cached
  // text is emptied instead of replaced, so Get reads the new value back from the file.
  vorlak::mem::test_hooks::SetAllocationBudget(0);
  const ConfigErr error = configSetString(&spec_, "S", "k", "a longer value than before");
  vorlak::mem::test_hooks::SetAllocationBudget(std::nullopt);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadFile(), "[S]\r\nk=a longer value than before\r\n");
  EXPECT_EQ(Get("S", "k"), "a longer value than before");
}

// Counts one listener's calls; raise makes each later call throw.
struct Calls {
  int count = 0;
  bool raise = false;
};

void CountCall(void* data) {
  auto* calls = static_cast<Calls*>(data);
  ++calls->count;
  // NotifyListeners catches the exception, returns kErrCallbackRaised and calls no listener after
  // this one.
  if (calls->raise) throw std::runtime_error("listener");
}

TEST_F(ConfigSet, ListenersHearEveryChangeUntilClosed) {
  WriteFile("[S]\r\nk=1\r\n");
  Calls first, second;
  ConfigListener* a = configOpen(&spec_, CountCall, &first);
  ConfigListener* b = configOpen(&spec_, CountCall, &second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  ASSERT_EQ(configSetString(&spec_, "S", "k", "2"), 0);
  // Setting the value the key already has plans no change, so nothing is written and no listener
  // is called.
  ASSERT_EQ(configSetString(&spec_, "S", "k", "2"), 0);  // no change, no calls
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);

  // A purged text is read again without losing its listeners.
  memPurge(0x7FFFFFFF, 0);
  first.raise = true;
  // The purged text is read again with both listeners still attached; first raises, so second,
  // attached after it, is skipped, although the file was already written.
  EXPECT_EQ(configSetString(&spec_, "S", "k", "3"), kErrCallbackRaised);
  EXPECT_EQ(ReadFile(), "[S]\r\nk=3\r\n");
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(second.count, 1);  // the calls stopped at the raise

  EXPECT_EQ(configClose(a), 0);
  // configClose looks the handle up in the registry, so a closed handle, null, or an address that
  // was never a handle all give kConfigErrBadHandle.
  EXPECT_EQ(configClose(a), kConfigErrBadHandle);
  EXPECT_EQ(configClose(nullptr), kConfigErrBadHandle);
  EXPECT_EQ(configClose(reinterpret_cast<ConfigListener*>(&first)), kConfigErrBadHandle);
  ASSERT_EQ(configSetString(&spec_, "S", "k", "4"), 0);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(second.count, 2);

  // configTerm drops every cached file and with it that file's listeners, so b no longer resolves.
  configTerm();  // closes b
  EXPECT_EQ(configClose(b), kConfigErrBadHandle);
}

// A listener's handle is not its address: once closed it stays refused after
// a new listener took its place, and closing it again leaves that one be.
TEST_F(ConfigSet, AClosedListenersHandleStaysRefusedAfterANewListenerTookItsPlace) {
  WriteFile("[S]\r\nk=1\r\n");
  Calls first, second;
  ConfigListener* stale = configOpen(&spec_, CountCall, &first);
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(configClose(stale), 0);
  ConfigListener* fresh = configOpen(&spec_, CountCall, &second);
  ASSERT_NE(fresh, nullptr);
  // The stale handle must not resolve to the new listener: closing it fails, and only the new
  // listener hears the change.
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(configClose(stale), kConfigErrBadHandle);
  ASSERT_EQ(configSetString(&spec_, "S", "k", "2"), 0);
  EXPECT_EQ(first.count, 0);
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(configClose(fresh), 0);
}

// A callback that closes a later listener and opens another in its place:
// the pass under way calls neither.
struct Replacing {
  const FileSpec* spec = nullptr;
  ConfigListener* victim = nullptr;
  ConfigListener* replacement = nullptr;
  Calls replacementCalls;
};

void CloseAndReplace(void* data) {
  auto* replacing = static_cast<Replacing*>(data);
  // Only the first call closes the victim and opens a replacement; later calls return at once.
  if (replacing->replacement != nullptr) return;
  configClose(replacing->victim);
  replacing->replacement = configOpen(replacing->spec, CountCall, &replacing->replacementCalls);
}

TEST_F(ConfigSet, AListenerClosedAndReplacedDuringANotificationIsNotCalled) {
  WriteFile("[S]\r\nk=1\r\n");
  Replacing replacing;
  replacing.spec = &spec_;
  Calls victimCalls;
  ConfigListener* closer = configOpen(&spec_, CloseAndReplace, &replacing);
  replacing.victim = configOpen(&spec_, CountCall, &victimCalls);
  ASSERT_NE(closer, nullptr);
  ASSERT_NE(replacing.victim, nullptr);
  // closer was attached first, so it closes the victim before the victim's turn; NotifyListeners
  // looks each handle up again and skips the closed one, and the replacement is not in the handle
  // list taken at the start of the pass.
  ASSERT_EQ(configSetString(&spec_, "S", "k", "2"), 0);
  ASSERT_NE(replacing.replacement, nullptr);
  EXPECT_EQ(victimCalls.count, 0);
  EXPECT_EQ(replacing.replacementCalls.count, 0);
  // On the next change the replacement is in the list and is called.
  ASSERT_EQ(configSetString(&spec_, "S", "k", "3"), 0);
  EXPECT_EQ(replacing.replacementCalls.count, 1);
}

}  // namespace
}  // namespace vorlak::config::test_support
