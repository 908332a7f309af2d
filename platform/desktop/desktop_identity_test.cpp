// Which desktop a program's windows go to, as the programs of one user tell
// their desktops apart: one name per display, whatever screen of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/desktop_identity.h"
#include "platform/testing/environment.h"

namespace platform::desktop::test {
namespace {

using platform::test_support::ScopedEnvironment;

// Each row sets the four variables the identity is read from and expects one name; an X display
// comes out as "x" plus host and display number, Wayland as "wayland-" plus its name.
TEST(DesktopIdentity, OneNamePerDisplay) {
  using Value = std::optional<std::string>;
  // The fields are, in order, a label for the failure trace and the values of VELMOR_HEADLESS,
  // SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY; std::nullopt leaves the variable unset.
  const struct {
    const char* what;
    Value headless, driver, x, wayland;
    const char* identity;
  } cases[] = {
      {"asked to be headless", "1", std::nullopt, ":0", std::nullopt, "headless"},
      {"SDL's dummy video", std::nullopt, "dummy", ":0", std::nullopt, "headless"},
      {"no display at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "headless"},
      {"an X display", std::nullopt, std::nullopt, ":0", std::nullopt, "x:0"},
      {"another X display", "0", std::nullopt, ":1", std::nullopt, "x:1"},
      {"a screen of an X display", std::nullopt, std::nullopt, ":0.1", std::nullopt, "x:0"},
      {"an X display of another host", std::nullopt, std::nullopt, "host.example:2.0", std::nullopt, "xhost_example:2"},
      {"only Wayland", std::nullopt, std::nullopt, std::nullopt, "wayland-0", "wayland-wayland-0"},
      {"X and Wayland, SDL picks X", std::nullopt, std::nullopt, ":0", "wayland-0", "x:0"},
      {"X and Wayland, asked for Wayland", std::nullopt, "wayland", ":0", "wayland-0", "wayland-wayland-0"},
      // A setting left empty names no display, as for Xlib.
      {"both settings empty", std::nullopt, std::nullopt, "", "", "headless"},
      {"an empty X setting beside Wayland", std::nullopt, std::nullopt, "", "wayland-0", "wayland-wayland-0"},
      {"an empty Wayland setting beside X", std::nullopt, std::nullopt, ":0", "", "x:0"},
  };
  for (const auto& each : cases) {
    // Names the row in any failure, since every row runs in this one test.
    SCOPED_TRACE(each.what);
    // All four variables are given for every row, so no row runs with a value left over from the
    // row before.
    ScopedEnvironment headless("VELMOR_HEADLESS", each.headless);
    ScopedEnvironment driver("SDL_VIDEODRIVER", each.driver);
    ScopedEnvironment x("DISPLAY", each.x);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", each.wayland);
    // In the host row, the dot of "host.example" comes out as an underscore and the screen ".0" is
    // dropped, giving "xhost_example:2".
    EXPECT_EQ(DesktopIdentity(), each.identity);
  }
}

}  // namespace
}  // namespace platform::desktop::test
