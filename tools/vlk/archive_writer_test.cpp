// The archive writer: a whole new archive in the file's place, or, when a
// resource is refused, the file as it was and no archive left open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "arguments.h"
#include "commands.h"
#include "platform/testing/temp_folder.h"
#include "session/engine_session.h"

namespace vlk {
namespace {

constexpr ResType kData = ResTypeFromText("tDAT");

class ArchiveWriterTest : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  // Stops each test at once when the engine managers did not start, showing which one failed.
  void SetUp() override { ASSERT_TRUE(session_.failure().empty()) << session_.failure(); }

  // The archive resSetCurrentArchive leaves current once the newest is.
  static ResArchive Current() {
    // Only the value returned by the second call shows what the engine settles on after being
    // handed 0.
    resSetCurrentArchive(0);
    const ResArchive current = resSetCurrentArchive(0);
    return current;
  }

  static std::string ReadResource(ResRef ref) {
    // 64 bytes is more than the test resources hold; each holds at most two.
    std::string data(64, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(data.size());
    // A past-end error still counts as a read; the result is cut to the length resRead reported.
    if (resRead(ref, data.data(), &length, 0) != 0 && resGetError() != kResErrPastEnd) return "<error>";
    data.resize(length);
    return data;
  }

  vorlak::EngineSession session_;
};

TEST_F(ArchiveWriterTest, WritesEveryResourceInThePlaceOfWhatWasThere) {
  WriteHost("a.vlk", "not an archive yet");
  // The file holds text and not an archive, so this checks that the file is replaced and not
  // opened.
  WriteArchive(Host("a.vlk"), {{kData, 1, "One", {'x', 'y'}, 0}, {kData, 2, "", {}, kResPurgeable}});
  const ResArchive archive = resOpenArchive(ArchiveSpec(Host("a.vlk")), 1);
  ASSERT_NE(archive, 0);
  // The name was given as "One" and is found as "one", so the lookup ignores case.
  EXPECT_EQ(ReadResource(resFindByName(kData, "one", archive)), "xy");
  const ResRef empty = resFindById(kData, 2, archive);
  EXPECT_EQ(ReadResource(empty), "");
  EXPECT_EQ(resGetFlags(empty), kResPurgeable);
  EXPECT_EQ(resCloseArchive(archive, 0, 0), 0);
  // A successful commit renames the staging file away.
  EXPECT_FALSE(HostExists("a.vlk.new"));
}

TEST_F(ArchiveWriterTest, ARefusedResourceLeavesTheFileAsItWasAndNothingOpen) {
  struct Case {
    const char* what;
    std::vector<ResourceData> resources;
  } cases[] = {
      {"a name too long", {{kData, 1, "", {'a'}, 0}, {kData, 2, std::string(32, 'n'), {'b'}, 0}}},
      {"an id twice", {{kData, 1, "", {'a'}, 0}, {kData, 1, "", {'b'}, 0}}},
  };
  // The first case is refused by the name check before any staging file exists. The second passes
  // that check and is refused by the engine after the copy was made current.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHost("a.vlk", "the old file");
    const ResArchive before = Current();
    bool refused = false;
    try {
      WriteArchive(Host("a.vlk"), c.resources);
    } catch (const BadInput&) {
      refused = true;
    } catch (const EngineFailure&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(ReadHost("a.vlk"), "the old file");
    EXPECT_FALSE(HostExists("a.vlk.new"));
    // The destructor must have restored whichever archive was current before the call.
    EXPECT_EQ(Current(), before);
  }
}

}  // namespace
}  // namespace vlk
