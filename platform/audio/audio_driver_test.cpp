// The generic sound layer completes a driver's table from the null driver
// and uses no table of another version.
#include "audio/audio_driver.h"

#include <gtest/gtest.h>

namespace platform::audio {
namespace {

std::vector<std::string> SoundTableOneOutputName() { return {"only output"}; }

TEST(AudioDriverTable, CallsADriverLeavesOutAreTheNullDriversAndItsOwnStay) {
  const AudioDriver& null = NullAudioDriver();
  AudioDriver sparse{.version = kAudioDriverVersion, .name = "sparse", .outputNames = SoundTableOneOutputName};
  ASSERT_TRUE(CompleteAudioDriver(sparse));
  EXPECT_STREQ(sparse.name, "sparse");
  EXPECT_EQ(sparse.outputNames, &SoundTableOneOutputName);
  EXPECT_EQ(sparse.openOutput, null.openOutput);
  // What the null driver stands in with: its devices play on the null output.
  EXPECT_EQ(sparse.openOutput(), &NullAudioOutput());
  EXPECT_TRUE(null.outputNames().empty());

  // The shipped driver is complete as it is, and is the one in use.
  AudioDriver sdl = SdlAudioDriver();
  ASSERT_TRUE(CompleteAudioDriver(sdl));
  EXPECT_EQ(sdl.outputNames, SdlAudioDriver().outputNames);
  EXPECT_EQ(sdl.openOutput, SdlAudioDriver().openOutput);
  EXPECT_STREQ(ActiveAudioDriver().name, "sdl");
  EXPECT_EQ(ActiveAudioDriver().openOutput, SdlAudioDriver().openOutput);
}

TEST(AudioDriverTable, ADriverOfAnotherVersionIsNotCompleted) {
  for (const int version : {0, kAudioDriverVersion + 1}) {
    AudioDriver other{.version = version, .name = "other"};
    EXPECT_FALSE(CompleteAudioDriver(other)) << version;
    EXPECT_EQ(other.outputNames, nullptr) << version;
    EXPECT_EQ(other.openOutput, nullptr) << version;
  }
}

}  // namespace
}  // namespace platform::audio
