// The movie layer's start and stop with the movie library and the registry
// as built, and with them missing or refusing.
#include <gtest/gtest.h>

#include "config/engine_settings_test_support.h"
#include "movie/binding_test_hooks.h"
#include "movie/movie_binding.h"
#include "movie/movie_layer.h"
#include "movie/movie_library_test_support.h"
#include "win/kernel.h"

namespace {

using movie_binding_test::IsCoreClient;
using movie_binding_test::Loaded;

class MovieLayer : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  // Stops the layer, restores the default names and rebuilds the binding, so the next test starts
  // with no load tried and no module held.
  void TearDown() override {
    movieTerm();
    movie_binding_test::UseLibraryNames(nullptr, nullptr);
    movie_binding_test::ForgetBinding();
    EngineSettingsTest::TearDown();
  }
};

TEST_F(MovieLayer, StartsTheLibraryAsAClientAndStopsIt) {
  std::uint16_t version = 0;
  ASSERT_EQ(movieInit(&version), 0);
  EXPECT_EQ(version, 0x2A2A);
  EXPECT_TRUE(movieIsInitialized());
  EXPECT_TRUE(Loaded("CINREG"));
  EXPECT_TRUE(IsCoreClient());

  movieTerm();
  EXPECT_FALSE(movieIsInitialized());
  EXPECT_FALSE(Loaded("CINREG"));
  EXPECT_FALSE(IsCoreClient());
  movieTerm();  // a second stop does nothing
}

TEST_F(MovieLayer, LibrariesThatCannotServeLeaveTheLayerStopped) {
  struct Case {
    const char* what;
    const char* core;
    const char* registry;
    MovieErr error;
  };
  const Case cases[] = {
      {"no core", "NOSUCHCORE.DLL", nullptr, kMovieErrLibraryMissing},
      {"no registry", nullptr, "NOSUCHREG.DLL", kMovieErrLibraryMissing},
      {"core without its entry", "libvelmor_platform.so", nullptr, kMovieErrLibraryFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed load leaves loadAttempted set, so each case rebuilds the binding before trying its
    // own names.
    movie_binding_test::ForgetBinding();
    movie_binding_test::UseLibraryNames(c.core, c.registry);
    // 0xFFFF shows whether the layer wrote the version. It is checked for 0 only where the layer
    // reports the library missing.
    std::uint16_t version = 0xFFFF;
    EXPECT_EQ(movieInit(&version), c.error);
    EXPECT_EQ(movieGetError(), c.error);
    EXPECT_FALSE(movieIsInitialized());
    EXPECT_FALSE(Loaded("CINREG"));
    if (c.error == kMovieErrLibraryMissing) {
      EXPECT_EQ(version, 0);
    }
  }
}

TEST(MovieLayerVersion, OnlyVersionTwoFromBuildThreeOnServes) {
  const struct {
    std::uint16_t version;
    bool usable;
  } cases[] = {
      {0x2A2A, true},   // 2.1.0.42, the library as built
      {0x2003, true},   // 2.0.0.3
      {0x2002, false},  // 2.0.0.2
      {0x1FFF, false},  // 1.x
      {0x0000, false},  // unreadable
      {0x3000, true},   // a later major version
  };
  // The hex output shows a failing version in the same form as the table.
  for (const auto& c : cases) EXPECT_EQ(movieVersionUsable(c.version), c.usable) << std::hex << c.version;
}

}  // namespace
