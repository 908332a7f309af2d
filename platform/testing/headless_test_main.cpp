// The test programs' entry: every test runs headless, under SDL's dummy
// video and audio drivers, whether CTest or a developer starts the program.
// A value already set in the environment wins, so a test run can still be
// pointed at a real display on purpose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMOR_HEADLESS", "1", 0);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
