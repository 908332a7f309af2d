// The lock order across the library, its registry and a component: the
// library may open a component (taking the registry's lock under its own),
// but a component that calls the library back while the registry holds its
// tables could deadlock against it, and the checking builds stop it,
// naming both locks. The locks live in three binaries (the library
// compiled into the test, the real CINREG and the component in the test);
// one record of what the thread holds sees them all.
#include <gtest/gtest.h>

#include "cincore/core_calls.h"
#include "cincore/movie_calls.h"
#include "cinreg/registry_calls.h"
#include "api_lock.h"
#include "datahandler/data_handler_test_support.h"
#include "platform/lock_order.h"

namespace cincore::test_support {
namespace {

// A component whose open asks the library whether movie 0 is active.
std::int32_t LockOrderCallbackComponentEntry(std::uint16_t, std::int16_t selector, std::uintptr_t, void*) {
  if (selector == kCinOpen) {
    CinMovieArgs args{0};
    CoreWorld::Call(kCoreIsMovieActive, &args);
  }
  return 0;
}

class LibraryLockOrder : public DataHandlerWorld {
 protected:
  void SetUp() override {
    if (!platform::LockOrderChecked()) GTEST_SKIP() << "this build does not check the lock order";
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    DataHandlerWorld::SetUp();
  }

  ComponentId RegisterCallbackComponent() {
    ComponentDescriptor descriptor{CIN_FOUR_CC('l', 'k', 'o', 'r'), CIN_FOUR_CC('t', 'e', 's', 't'),
                                   CIN_FOUR_CC('t', 'e', 's', 't'), 0, 0, &LockOrderCallbackComponentEntry, {}};
    CinRegisterArgs args{&descriptor, 0, nullptr, nullptr};
    return static_cast<ComponentId>(Registry(kCMgrRegisterComponent, &args));
  }
};

TEST_F(LibraryLockOrder, AComponentCallingTheLibraryFromItsOpenStops) {
  const ComponentId component = RegisterCallbackComponent();
  ASSERT_NE(component, 0u);
  EXPECT_DEATH(
      {
        CinComponentRef open{component};
        Registry(kCMgrOpen, &open);
      },
      "lock order violated: taking \"movie library API\" while holding \"component registry\"");
}

TEST_F(LibraryLockOrder, TheLibraryOpeningAComponentInsideItsOwnCallIsInOrder) {
  const ComponentId component = RegisterCallbackComponent();
  ASSERT_NE(component, 0u);
  // The library's lock first, the registry's under it, the library's again
  // (it is recursive): the order the library's own calls take them in.
  HeldApiLock library;
  CinComponentRef open{component};
  const auto instance = static_cast<ComponentInstance>(Registry(kCMgrOpen, &open));
  ASSERT_NE(instance, 0u);
  CinInstanceArgs close{instance};
  EXPECT_EQ(Registry(kCMgrCloseInstance, &close), 0);
}

}  // namespace
}  // namespace cincore::test_support
