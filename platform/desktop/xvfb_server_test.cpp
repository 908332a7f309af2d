// The X server the desktop tests run the SDL desktop on: it must really be
// there (a machine without Xvfb fails here, it does not skip), at the depths
// the tests ask for, beside another test's server, and a killed server must
// be gone for its clients, leaving nothing of it in /tmp.
#include "platform/testing/xvfb_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using platform::test_hooks::XvfbServer;

TEST(XvfbServerTest, StartsAtEachDepthTheTestsUseBesideAnotherServer) {
  const XvfbServer::Screen screens[] = {{1920, 1080, 24}, {1024, 768, 16}, {640, 480, 8}};
  XvfbServer neighbour({640, 480, 24});
  ASSERT_TRUE(neighbour.Running()) << neighbour.Error();
  for (const XvfbServer::Screen& screen : screens) {
    XvfbServer server(screen);
    ASSERT_TRUE(server.Running()) << server.Error();
    EXPECT_EQ(server.Display(), ":" + std::to_string(server.Number()));
    EXPECT_NE(server.Number(), neighbour.Number());
    EXPECT_TRUE(server.Accepting()) << server.Display() << " at depth " << screen.depth;
  }
}

// Nor does it leave the name of its socket behind in /tmp, as a server
// killed outright does.
TEST(XvfbServerTest, AKilledServerRefusesItsClientsAndLeavesNothingBehind) {
  XvfbServer server({640, 480, 24});
  ASSERT_TRUE(server.Running()) << server.Error();
  ASSERT_TRUE(server.Accepting());
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(server.Number());
  ASSERT_EQ(access(socket.c_str(), F_OK), 0) << socket;
  server.Kill();
  EXPECT_FALSE(server.Running());
  EXPECT_FALSE(server.Accepting());
  EXPECT_NE(access(socket.c_str(), F_OK), 0) << socket << " left behind";
  EXPECT_NE(access(("/tmp/.X" + std::to_string(server.Number()) + "-lock").c_str(), F_OK), 0);
}

}  // namespace
