#include "user/windows/process_windows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/wake_relay.h"
#include "platform/signal_wake.h"
#include "platform/testing/environment.h"
#include "platform/testing/peer_windows.h"
#include "platform/unique_fd.h"
#include "platform/unix_socket_address.h"
#include "user/user_test_support.h"
#include "win/user.h"

namespace platform::user::test {
namespace {

using platform::test_support::PeerWindowsFolder;
using platform::test_support::PeerWindowsSocket;

std::string ReadPeerQuestion(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

void WritePeerAnswer(int fd, const std::string& answer) {
  const std::string line = answer + "\n";
  ASSERT_EQ(send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
}

// Longer than a busy program's answer once was allowed to take; far shorter
// than the wait for a program known to be there.
constexpr std::chrono::milliseconds kBusyPeerAnswerDelay{2500};

// A running copy busy with loading answers its questions late: the second
// copy still finds its window and brings it to the front, rather than
// taking it for absent and starting a game of its own.
TEST(PeerWindows, AProgramThatIsThereButSlowToAnswerIsWaitedFor) {
  PeerWindowsSocket peer(1);
  ASSERT_TRUE(peer.Bound());
  std::vector<std::string> questions;
  std::thread busyPeer([&] {
    for (const char* answer : {"4242", "1"}) {
      platform::UniqueFd asker = peer.Accept();
      if (asker.get() < 0) return;
      questions.push_back(ReadPeerQuestion(asker.get()));
      std::this_thread::sleep_for(kBusyPeerAnswerDelay);
      WritePeerAnswer(asker.get(), answer);
    }
  });

  const HWND found = FindWindowA("PeerWindowsBusyFrame", "Busy Title");
  const bool foreign = found != nullptr && IsForeignWindow(found);
  const BOOL raised = foreign ? SetForegroundWindow(found) : FALSE;
  if (!foreign) peer.StopListening();  // the helper's second wait ends
  busyPeer.join();

  EXPECT_TRUE(foreign) << "the busy program's window was not found";
  EXPECT_TRUE(raised) << "the busy program's window was not brought to the front";
  ASSERT_GE(questions.size(), 1u);
  EXPECT_EQ(questions[0], "find\t1PeerWindowsBusyFrame\t1Busy Title");
  if (questions.size() == 2) {
    EXPECT_EQ(questions[1], "raise\t4242");
  }
}

// A program that is there but does not answer (frozen, or stuck before it
// can answer) is waited for a few seconds at most: it counts as found, as a
// window of a program that does not respond would be, and bringing it to
// the front fails at once instead of asking it again.
TEST(PeerWindows, AProgramThatDoesNotAnswerIsFoundAfterAFewSecondsAndNotAskedAgain) {
  struct Case {
    const char* what;
    bool takesTheQuestion;
  };
  for (const Case& c : {Case{"never takes the question", false}, Case{"takes it and never answers", true}}) {
    SCOPED_TRACE(c.what);
    PeerWindowsSocket peer(5);
    ASSERT_TRUE(peer.Bound());
    std::atomic<int> taken{0};
    std::thread silent([&] {
      if (!c.takesTheQuestion) return;
      // Kept open, unanswered, until the test ends.
      std::vector<platform::UniqueFd> askers;
      for (;;) {
        platform::UniqueFd asker = peer.Accept();
        if (asker.get() < 0) return;
        ++taken;
        askers.push_back(std::move(asker));
      }
    });
    const auto began = std::chrono::steady_clock::now();
    const HWND found = FindWindowA("PeerWindowsSilentFrame", nullptr);
    const auto looked = std::chrono::steady_clock::now();
    const BOOL raised = found != nullptr ? SetForegroundWindow(found) : FALSE;
    const auto raisedAt = std::chrono::steady_clock::now();
    peer.StopListening();
    silent.join();

    EXPECT_TRUE(found != nullptr && IsForeignWindow(found)) << "the silent program was not found";
    EXPECT_LT(looked - began, std::chrono::seconds(10)) << "waited too long for the answer";
    EXPECT_FALSE(raised);
    EXPECT_LT(raisedAt - looked, std::chrono::seconds(1)) << "asked the silent program again";
    if (c.takesTheQuestion) {
      EXPECT_EQ(taken, 1);
    }
  }
}

// A signal that asks for the program's attention (Ctrl+C) ends the wait for
// a program's answer at once: nothing is found, and the program that asked
// can end as the signal asks.
TEST(PeerWindows, ASignalEndsTheWaitForAnAnswer) {
  PeerWindowsSocket peer(6);
  ASSERT_TRUE(peer.Bound());
  std::thread terminal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the wait has begun
    platformWakeForSignal();
  });
  const auto began = std::chrono::steady_clock::now();
  const HWND found = FindWindowA("PeerWindowsInterruptedFrame", nullptr);
  const auto ended = std::chrono::steady_clock::now();
  terminal.join();
  peer.StopListening();
  EXPECT_EQ(found, nullptr);
  EXPECT_LT(ended - began, std::chrono::seconds(2)) << "the signal did not end the wait";
}

// A copy frozen (or stopped from its terminal) while it makes itself known
// holds the order of the copies: a later copy's look waits for it a few
// seconds at most, and finds it there, not answering; a signal that asks
// for the program's attention ends the wait at once, finding nothing.
TEST(PeerWindows, ACopyFrozenWhileItMakesItselfKnownHoldsALaterLookAFewSecondsAtMost) {
  struct Case {
    const char* what;
    bool signalled;
  };
  for (const Case& c : {Case{"waited for", false}, Case{"Ctrl+C meanwhile", true}}) {
    SCOPED_TRACE(c.what);
    PeerWindowsSocket frozen(9);  // bound, its questions never taken
    ASSERT_TRUE(frozen.Bound());
    platform::UniqueFd order(open((PeerWindowsFolder() + "/order").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(flock(order.get(), LOCK_EX), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool looked = false;
    std::thread meanwhile([&] {
      std::unique_lock lock(mutex);
      if (c.signalled) {
        // Again and again: the look may not have begun at the first.
        while (!changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return looked; })) platformWakeForSignal();
      }
      // The frozen copy goes on at last, should the look still wait.
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return looked; });
      flock(order.get(), LOCK_UN);
    });
    const auto began = std::chrono::steady_clock::now();
    const HWND found = FindWindowA("PeerWindowsFrozenFrame", nullptr);
    const auto took = std::chrono::steady_clock::now() - began;
    {
      std::lock_guard lock(mutex);
      looked = true;
    }
    changed.notify_all();
    meanwhile.join();
    frozen.StopListening();
    if (c.signalled) {
      EXPECT_EQ(found, nullptr);
      EXPECT_LT(took, std::chrono::seconds(2)) << "the signal did not end the wait";
    } else {
      EXPECT_TRUE(found != nullptr && IsForeignWindow(found)) << "the frozen copy was not found";
      EXPECT_LT(took, std::chrono::seconds(10)) << "waited unseen for the frozen copy";
    }
  }
}

// Programs that are there and answer, or are gone: what the second copy
// concludes, and a gone program's socket is cleared away.
TEST(PeerWindows, GoneProgramsAndProgramsWithoutTheWindowAreNotFound) {
  enum class PeerWindowsEnding { kAnswersNone, kClosesWithoutAnswer, kGone };
  struct PeerWindowsCase {
    const char* what;
    PeerWindowsEnding ending;
  };
  const PeerWindowsCase cases[] = {
      {"answers that it has no such window", PeerWindowsEnding::kAnswersNone},
      {"ends while asked", PeerWindowsEnding::kClosesWithoutAnswer},
      {"ended without clearing up its socket", PeerWindowsEnding::kGone},
  };
  for (const PeerWindowsCase& each : cases) {
    SCOPED_TRACE(each.what);
    PeerWindowsSocket peer(2);
    ASSERT_TRUE(peer.Bound());
    std::thread answering;
    if (each.ending == PeerWindowsEnding::kGone) {
      peer.StopListening();
    } else {
      answering = std::thread([&] {
        platform::UniqueFd asker = peer.Accept();
        if (asker.get() < 0) return;
        ReadPeerQuestion(asker.get());
        if (each.ending == PeerWindowsEnding::kAnswersNone) WritePeerAnswer(asker.get(), "0");
      });
    }
    EXPECT_EQ(FindWindowA("PeerWindowsAbsentFrame", nullptr), nullptr);
    if (answering.joinable()) answering.join();
    struct stat info {};
    EXPECT_EQ(lstat(peer.Path().c_str(), &info) == 0, each.ending != PeerWindowsEnding::kGone)
        << "only a gone program's socket is cleared away";
  }
}

// A window search finds the windows of one desktop: a program showing its
// windows on another display is not asked, one on this desktop is.
TEST(PeerWindows, OnlyProgramsOfTheSameDesktopAreAsked) {
  const struct {
    const char* desktop;
    bool asked;
  } cases[] = {{"x:7", false}, {"wayland-wayland-1", false}, {"headless", true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.desktop);
    PeerWindowsSocket peer(3, each.desktop);
    ASSERT_TRUE(peer.Bound());
    std::atomic<bool> asked{false};
    std::thread answering([&] {
      platform::UniqueFd asker = peer.Accept();
      if (asker.get() < 0) return;
      asked = true;
      ReadPeerQuestion(asker.get());
      WritePeerAnswer(asker.get(), "4242");
    });
    const HWND found = FindWindowA("PeerWindowsDesktopFrame", nullptr);
    if (!asked) peer.StopListening();
    answering.join();
    EXPECT_EQ(asked, each.asked);
    EXPECT_EQ(found != nullptr && IsForeignWindow(found), each.asked);
  }
}

// However deep the runtime folder lies, its sockets' paths longer than a
// socket's address holds, a program there is found: two copies must not
// run side by side because of where the user's folders are.
TEST(PeerWindows, AProgramIsFoundWhateverTheLengthOfItsSocketsPath) {
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  for (const std::size_t depth : {std::size_t{1}, std::size_t{60}, std::size_t{180}}) {
    const std::string deep = runtime + "/" + std::string(depth, 'd');
    SCOPED_TRACE(deep);
    mkdir(deep.c_str(), 0700);
    platform::test_support::ScopedEnvironment deepRuntime("XDG_RUNTIME_DIR", deep.c_str());
    PeerWindowsSocket peer(7);
    ASSERT_TRUE(peer.Bound());
    std::thread answering([&] {
      platform::UniqueFd asker = peer.Accept();
      if (asker.get() < 0) return;
      ReadPeerQuestion(asker.get());
      WritePeerAnswer(asker.get(), "4242");
    });
    const HWND found = FindWindowA("PeerWindowsDeepFrame", nullptr);
    if (found == nullptr) peer.StopListening();
    answering.join();
    EXPECT_TRUE(found != nullptr && IsForeignWindow(found)) << peer.Path().size() << " bytes";
  }
}

// This program as the first of two copies started together: it is known
// from its first window search, before it has a window, and a later copy's
// question waits until its window is shown, so that the later copy finds
// it instead of starting a game of its own. (A suite of its own: its
// program has shown no window before.)
TEST(StartingProgramWindows, ALaterCopysQuestionIsAnsweredOnceTheWindowIsShown) {
  EXPECT_EQ(FindWindowA("StartingProgramFrame", nullptr), nullptr);  // no copy runs yet
  struct stat mark {};
  if (lstat((PeerWindowsFolder() + "/" + std::to_string(getpid()) + ".starting").c_str(), &mark) != 0 &&
      lstat((PeerWindowsFolder() + "/" + std::to_string(getpid())).c_str(), &mark) == 0) {
    GTEST_SKIP() << "this program showed a window in an earlier test; the suite runs on its own under ctest";
  }

  // The later copy asks at once.
  const platform::UnixSocketAddress address(PeerWindowsFolder() + "/" + std::to_string(getpid()));
  platform::UniqueFd later(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(connect(later.get(), address.get(), address.size()), 0)
      << "a program that has only looked for a window is not known to a later copy";
  WritePeerAnswer(later.get(), "find\t1StartingProgramFrame\t0");
  const auto answered = [&later] {
    pollfd ready{later.get(), POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
  };

  // Its frame window is made, not yet shown: the question waits.
  ScopedClass frameClass("StartingProgramFrame");
  ScopedWindow frame(frameClass, "", WS_OVERLAPPEDWINDOW);
  ASSERT_NE(frame.get(), nullptr);
  // Looks at times past any the program's own message looks took.
  constexpr std::uint64_t kLook = std::numeric_limits<std::uint64_t>::max() / 2;
  AnswerOtherProcesses(kLook);
  EXPECT_FALSE(answered()) << "answered before the window was shown";

  ShowWindow(frame, SW_SHOW);
  AnswerOtherProcesses(kLook + 1000);
  ASSERT_TRUE(answered());
  EXPECT_EQ(ReadPeerQuestion(later.get()), std::to_string(reinterpret_cast<std::uintptr_t>(frame.get())));
}

// A program that has nothing to do sleeps until something comes for it; a
// later copy's question is such a thing: it is answered at once, not when
// the sleeping copy next wakes for its own reasons.
TEST(SleepingProgramWindows, ALaterCopysQuestionWakesTheSleepingProgram) {
  ScopedClass frameClass("SleepingProgramFrame");
  EXPECT_EQ(FindWindowA("SleepingProgramFrame", nullptr), nullptr);  // it makes itself known
  ScopedWindow frame(frameClass, "", WS_OVERLAPPEDWINDOW);
  ShowWindow(frame, SW_SHOW);
  DrainQueue();

  std::atomic<bool> answered{false};
  std::chrono::steady_clock::time_point asked;
  std::chrono::steady_clock::time_point answeredAt;
  std::thread later([&, self = GetCurrentThreadId()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the program is asleep by now
    const platform::UnixSocketAddress address(PeerWindowsFolder() + "/" + std::to_string(getpid()));
    platform::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connect(socket.get(), address.get(), address.size()) != 0) return;
    const timeval patience{3, 0};  // a program that never answers fails the test, not hangs it
    setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    asked = std::chrono::steady_clock::now();
    WritePeerAnswer(socket.get(), "find\t1SleepingProgramFrame\t0");
    const bool any = !ReadPeerQuestion(socket.get()).empty();
    answeredAt = std::chrono::steady_clock::now();
    answered = any;
    PostThreadMessageA(self, WM_NULL, 0, 0);  // the test's loop looks again
  });
  const auto began = std::chrono::steady_clock::now();
  while (!answered && std::chrono::steady_clock::now() - began < std::chrono::seconds(5)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  later.join();
  EXPECT_TRUE(answered);
  EXPECT_LT(answeredAt - asked, std::chrono::seconds(1)) << "the question woke the program";
}

// A later copy asks this one to bring its window to the front while the
// program looks for its own messages only (a library dropping its queued
// wake-ups, maybe inside a lock of its own): the question waits for a look
// that takes what comes from outside, and the window is activated there.
TEST(OwnMessagesLook, ALaterCopysWishToRaiseAWindowWaitsForALookThatTakesAnyMessage) {
  ScopedClass frameClass("RaisedProgramFrame");
  EXPECT_EQ(FindWindowA("RaisedProgramFrame", nullptr), nullptr);  // it makes itself known
  ScopedWindow frame(frameClass, "", WS_OVERLAPPEDWINDOW);
  ScopedWindow other(frameClass, "", WS_OVERLAPPEDWINDOW);
  ShowWindow(frame, SW_SHOW);
  ShowWindow(other, SW_SHOW);
  DrainQueue();
  ASSERT_EQ(GetActiveWindow(), other.get());

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = PeerWindowsFolder() + "/" + std::to_string(getpid());
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  platform::UniqueFd later(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(connect(later.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  WritePeerAnswer(later.get(), "raise\t" + std::to_string(reinterpret_cast<std::uintptr_t>(frame.get())));
  const auto answered = [&later] {
    pollfd ready{later.get(), POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
  };
  // The program knows the question is there: any look would take it.
  const auto began = std::chrono::steady_clock::now();
  while (!platform::desktop::ConnectionSeen() && std::chrono::steady_clock::now() - began < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(platform::desktop::ConnectionSeen());

  const UINT wakeUp = RegisterWindowMessageA("OwnMessagesLook wake-up");
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, wakeUp, wakeUp, PM_REMOVE));
  EXPECT_FALSE(answered()) << "answered inside a look for the program's own messages";
  EXPECT_EQ(GetActiveWindow(), other.get());

  DrainQueue();
  ASSERT_TRUE(answered());
  EXPECT_EQ(ReadPeerQuestion(later.get()), "1");
  EXPECT_EQ(GetActiveWindow(), frame.get());
}

}  // namespace
}  // namespace platform::user::test
