// The X server the desktop tests run the SDL desktop on: it must really be
// there (a machine without Xvfb fails here, it does not skip), at the depths
// the tests ask for, beside another test's server, and a killed server must
// be gone for its clients, leaving nothing of it in /tmp, while its number
// stays its own.
#include "platform/testing/xvfb_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A killed server's number stays the object's: servers started after it,
// the tests' own and one told to use that number (as a player's or
// xvfb-run's is), never take it, so that a program sent to the dead display
// meets no other test's server there.
TEST(XvfbServerTest, AKilledServersNumberIsTakenByNoOtherServerWhileTheObjectLives) {
  XvfbServer killed({640, 480, 24});
  ASSERT_TRUE(killed.Running()) << killed.Error();
  killed.KillKeepingTheNumber();
  std::vector<std::unique_ptr<XvfbServer>> later;
  // Up to one above it: a number below it may have come free meanwhile.
  while (later.size() < 16 && (later.empty() || later.back()->Number() <= killed.Number())) {
    later.push_back(std::make_unique<XvfbServer>(XvfbServer::Screen{64, 64, 24}));
    ASSERT_TRUE(later.back()->Running()) << later.back()->Error();
    EXPECT_NE(later.back()->Number(), killed.Number());
  }
  const std::string told = "timeout 10 Xvfb " + killed.Display() + " -nolisten tcp -screen 0 64x64x24 >/dev/null 2>&1";
  const int status = std::system(told.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 124) << "a server started on " << killed.Display();
}

// The lock that keeps the number is never there but whole: an X server that
// reads it partly written takes it for a stale one, and the number with it.
TEST(XvfbServerTest, AKilledServersLockIsNeverSeenPartlyWritten) {
  std::atomic<int> number{-1};
  std::atomic<bool> done{false};
  std::atomic<int> whole{0};
  std::atomic<int> partial{0};
  std::thread reader([&] {
    while (!done) {
      const int now = number;
      if (now < 0) continue;
      const std::string lock = "/tmp/.X" + std::to_string(now) + "-lock";
      while (number == now) {
        const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char text[16];
        const ssize_t got = read(fd, text, sizeof text);
        close(fd);
        ++(got == 11 ? whole : partial);
      }
    }
  });
  for (int round = 0; round < 3; ++round) {
    XvfbServer server({64, 64, 24});
    EXPECT_TRUE(server.Running()) << server.Error();
    if (!server.Running()) break;
    number = server.Number();
    server.KillKeepingTheNumber();
    number = -1;
  }
  done = true;
  reader.join();
  EXPECT_EQ(partial, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
