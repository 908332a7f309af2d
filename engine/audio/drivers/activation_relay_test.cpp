// The application's activation reaches the DirectSound focus window's
// procedure while DirectSound objects exist.
#include <algorithm>

#include "audio/drivers/drivers_test_support.h"

namespace vorlak::audio::drivers::test_support {
namespace {

TEST_F(OutputDriversTest, ActivationReachesTheFocusWindowWhileDirectSoundPlays) {
  const auto activationsSeen = [] {
    const std::vector<UINT>& seen = MainWindowMessages();
    return std::count(seen.begin(), seen.end(), WM_ACTIVATEAPP);
  };
  const auto activate = [] { SendMessageA(gOsSystemInfo.hiddenWindow, WM_ACTIVATEAPP, TRUE, 0); };
  MainWindowMessages().clear();
  // Started, stopped and started again: the hidden window's own procedure
  // stays the one passed on to (never the relay itself).
  StartMixer(std::string(kWideOutput) + "[DirectSound]\r\nfEnable=1\r\n");
  dadoRezTerm();
  ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
  activate();
  EXPECT_EQ(activationsSeen(), 0);  // no DirectSound object yet

  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  activate();
  EXPECT_EQ(activationsSeen(), 1);
  SendMessageA(gOsSystemInfo.hiddenWindow, WM_ACTIVATEAPP, FALSE, 0);  // deactivation is not passed on
  EXPECT_EQ(activationsSeen(), 1);

  dadoRezTerm();
  activate();
  EXPECT_EQ(activationsSeen(), 1);
}

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
