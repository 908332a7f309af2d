// The library's first use: its services start once, a failed start is
// reported to every caller until the last use ends, and the library's own
// binding reaches the registry it has just loaded.
#include <gtest/gtest.h>

#include "cinreg/registry_calls.h"
#include "client_records.h"
#include "core_test_support.h"
#include "library_life.h"
#include "library_state.h"
#include "own_binding.h"
#include "win/kernel.h"

namespace cincore::test_support {
namespace {

class LibraryStart : public CoreWorld {
 protected:
  void TearDown() override {
    SetExtraStartStep(nullptr);
    CoreWorld::TearDown();
  }
};

int gStarts = 0;

TEST_F(LibraryStart, AFailedStartIsAFailureForEveryUseUntilTheLastUseEnds) {
  gStarts = 0;
  SetExtraStartStep([] {
    ++gStarts;
    return false;
  });
  EXPECT_EQ(Call(kCoreEnterMovieLibrary), kCoreErrNotClient);
  EXPECT_FALSE(IsClient());
  // A later use neither starts the services again nor succeeds.
  EXPECT_EQ(Call(kCoreEnterMovieLibrary), kCoreErrNotClient);
  ClientThread other;
  EXPECT_EQ(other.Run([] { return Call(kCoreEnterMovieLibrary); }), kCoreErrNotClient);
  EXPECT_EQ(gStarts, 1);
  EXPECT_EQ(Library().useCount, 3u);

  other.Run([] { return Call(kCoreExitMovieLibrary); });
  Call(kCoreExitMovieLibrary);
  Call(kCoreExitMovieLibrary);
  ASSERT_EQ(Library().useCount, 0u);
  // After the last use the next first use tries again.
  SetExtraStartStep(nullptr);
  EXPECT_EQ(Call(kCoreEnterMovieLibrary), 0);
  EXPECT_TRUE(IsClient());
}

TEST_F(LibraryStart, TheOwnBindingReachesTheRegistryLoadedAtTheFirstUse) {
  ASSERT_EQ(Library().useCount, 0u);
  ASSERT_EQ(GetModuleHandleA("CINREG"), nullptr) << "the registry must not be loaded before the first use";
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  ASSERT_NE(Library().registry, nullptr) << "CINREG.so is built beside the tests";
  // Bound after the load, not before it: the registry answers.
  EXPECT_NE(CallRegistry(kCinRegistry, kCMgrGetChangeCount, nullptr), CIN_CORE_UNBOUND);
}

}  // namespace
}  // namespace cincore::test_support
