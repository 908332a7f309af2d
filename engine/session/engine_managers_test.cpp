#include "session/engine_managers.h"

#include <gtest/gtest.h>

#include <string>

#include "session/engine_session.h"

namespace vorlak {
namespace {

// The order is the program's start-up order: every later manager uses the
// ones before it, and the framework's started-managers mask follows it.
TEST(EngineManagers, TheTableStartsInTheEnginesOrder) {
  const char* const expected[kEngineManagerCount] = {"osInit",    "memInit", "fileInit",  "configInit",
                                                     "timerInit", "resInit", "audioInit", "gfxInit"};
  for (std::size_t index = 0; index < kEngineManagerCount; ++index) {
    EXPECT_EQ(std::string(EngineManagerRows()[index].startName), expected[index]);
    EXPECT_NE(EngineManagerRows()[index].start, nullptr);
    EXPECT_NE(EngineManagerRows()[index].stop, nullptr);
  }
  EXPECT_EQ(&EngineManagerRowOf(EngineManager::kResource), &EngineManagerRows()[kCoreManagerCount - 1]);
}

TEST(EngineManagers, ASessionStartsTheCoreAndStopsItAgain) {
  for (int round = 0; round < 2; ++round) {
    EngineSession session;
    EXPECT_EQ(session.failure(), "");
  }
}

}  // namespace
}  // namespace vorlak
