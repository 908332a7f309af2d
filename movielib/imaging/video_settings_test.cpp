/*
 * Checks the settings readers against a real CVW.INI in a fresh temporary folder, which the
 * platform layer is told to use as its Windows folder. Each test writes the file or leaves it out,
 * then calls the readers or the component chooser. It compares the values returned or the file's
 * text afterwards. TearDown points the layer away again before it deletes the folder.
 */
#include "imaging/video_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/display_mode.h"
#include "imaging/video_hardware.h"
#include "platform/testing/files.h"

namespace movielib::imaging {
namespace {

namespace fs = std::filesystem;

// Without an installed table the library's settings are the real "CVW.INI"
// in the Windows directory, read and written through the layer.
class DefaultSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and remove_all clears anything already under
    // that name before the folder is made.
    folder_ = fs::temp_directory_path() / ("video_settings_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    platform::test_hooks::UseWindowsFolder(folder_.string());
  }
  void TearDown() override {
    platform::test_hooks::UseWindowsFolder("");
    fs::remove_all(folder_);
  }
  // Binary mode keeps the \r\n line ends exactly as written.
  void WriteIni(const std::string& text) { std::ofstream(folder_ / "CVW.INI", std::ios::binary) << text; }
  std::string ReadIni() {
    std::ifstream in(folder_ / "CVW.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
};

TEST_F(DefaultSettingsTest, ReadsTheVideoSectionOfTheSettingsFile) {
  WriteIni("[Video 32]\r\nOptimize=dib\r\nHardwareStretch=0\r\nPreferredComponent=C:\\WINDOWS\\FAST.CVC\r\n");
  EXPECT_EQ(ReadOptimize(), Optimize::kDib);
  EXPECT_EQ(ReadHardwareStretch(), 0);
  EXPECT_EQ(ReadPreferredComponent(), "C:\\WINDOWS\\FAST.CVC");
}

TEST_F(DefaultSettingsTest, AMissingFileGivesTheDefaults) {
  EXPECT_EQ(ReadOptimize(), Optimize::kHardware);
  EXPECT_EQ(ReadHardwareStretch(), 1);
  EXPECT_EQ(ReadPreferredComponent(), "");
}

TEST_F(DefaultSettingsTest, AValueLongerThanItsFieldIsCut) {
  WriteIni("[Video 32]\r\nPreferredComponent=" + std::string(400, 'p') + "\r\n");
  // A 400-character value comes back as its first 263 characters, the length
  // ReadPreferredComponent passes to ReadSetting.
  EXPECT_EQ(ReadPreferredComponent(), std::string(263, 'p'));
}

TEST_F(DefaultSettingsTest, TheChoiceOfNoComponentIsRecordedInTheFile) {
  VideoHardwareInfo info{};
  VideoHardwareRecord record;
  // With empty hardware info, the chooser returns kErrorNoComponent and still writes its record
  // into the file's Cinevo section.
  EXPECT_EQ(ChooseVideoHardwareComponent(info, record, false, DisplayMode::k565), kErrorNoComponent);
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("[Cinevo for Windows 32]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("VHDW Component=None"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Video Hardware=Not directly supported"), std::string::npos) << ini;
}

}  // namespace
}  // namespace movielib::imaging
