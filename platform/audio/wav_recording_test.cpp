// A recording is a whole WAV file after every write: its header states the
// samples written so far, at the output's rate.
#include "audio/wav_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_fields.h"
#include "platform/testing/temp_folder.h"

namespace platform::audio {
namespace {

// The file's text, read back as bytes.
std::vector<std::uint8_t> FileBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(WavRecording, TheHeaderStatesWhatWasWrittenAfterEveryWrite) {
  test_hooks::TempFolder folder;
  const std::string path = folder.Host("heard.wav");
  // A new recording is just its 44-byte header, stating 0 data bytes.
  auto recording = WavRecording::Create(path.c_str(), 44100);
  ASSERT_NE(recording, nullptr);
  std::vector<std::uint8_t> file = FileBytes(folder.ReadHost("heard.wav"));
  ASSERT_EQ(file.size(), 44u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(LoadLittleEndianU32(file.data() + 40), 0u);

  const std::vector<std::int16_t> first = {1, -1, 300, -300};
  const std::vector<std::int16_t> second = {32767, -32768};
  recording->Append(first.data(), first.size(), 44100);
  // The second append brings another rate; the header then states only this last rate, 22050, for
  // all 12 bytes.
  recording->Append(second.data(), second.size(), 22050);
  file = FileBytes(folder.ReadHost("heard.wav"));
  ASSERT_EQ(file.size(), 44u + 12u);
  // 36 header bytes after the first 8, plus 12 data bytes: 6 samples of 2 bytes.
  EXPECT_EQ(LoadLittleEndianU32(file.data() + 4), 36u + 12u);
  EXPECT_EQ(LoadLittleEndianU16(file.data() + 22), 2);  // stereo
  EXPECT_EQ(LoadLittleEndianU32(file.data() + 24), 22050u);
  // Bytes per second are 22050 frames of 4 bytes each.
  EXPECT_EQ(LoadLittleEndianU32(file.data() + 28), 22050u * 4);
  EXPECT_EQ(LoadLittleEndianU16(file.data() + 34), 16);
  EXPECT_EQ(LoadLittleEndianU32(file.data() + 40), 12u);
  const std::vector<std::int16_t> expected = {1, -1, 300, -300, 32767, -32768};
  // The samples follow the header in the order appended, two little-endian bytes each.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(static_cast<std::int16_t>(LoadLittleEndianU16(file.data() + 44 + 2 * i)), expected[i]) << i;
}

TEST(WavRecording, AFileThatCannotBeMadeGivesNoRecording) {
  test_hooks::TempFolder folder;
  // The path runs through a folder the test never made, so open fails and Create returns null.
  EXPECT_EQ(WavRecording::Create(folder.Host("missing/heard.wav").c_str(), 44100), nullptr);
}

}  // namespace
}  // namespace platform::audio
