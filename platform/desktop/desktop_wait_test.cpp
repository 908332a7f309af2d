// The thread that shows windows, waiting for its messages, sleeps until
// something comes for it: a message another thread posts, its timer, a
// signal handler's wake. It does not keep looking at the desktop meanwhile.
// Each wait of the layer does so: GetMessageA (a plain message loop),
// WaitMessage (the modal loops of menus and dialogs) and
// MsgWaitForMultipleObjects (the program's run loop).
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "desktop/desktop_test_support.h"
#include "platform/signal_wake.h"

namespace platform::desktop::test {
namespace {

using namespace std::chrono_literals;

long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

enum class Call { kGetMessage, kWaitMessage, kMsgWait };
enum class Way { kPostFromAnotherThread, kTimer, kSignal };

struct WaitCase {
  const char* name;
  Call call;
  Way way;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class DesktopWaitTest : public DesktopTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(DesktopWaitTest, SleepsUntilSomethingComes) {
  constexpr auto kDelay = 150ms;
  const WaitCase c = GetParam();
  std::thread other;
  if (c.way == Way::kPostFromAnotherThread) {
    other = std::thread([window = window_.get(), kDelay] {
      std::this_thread::sleep_for(kDelay);
      PostMessageA(window, WM_USER, 0, 0);
    });
  } else if (c.way == Way::kSignal) {
    other = std::thread([kDelay] {
      std::this_thread::sleep_for(kDelay);
      platformWakeForSignal();
    });
  } else {
    ASSERT_NE(SetTimer(window_, 7, static_cast<UINT>(kDelay.count()), nullptr), 0u);
  }
  const long switchesBefore = VoluntarySwitches();
  const auto began = std::chrono::steady_clock::now();
  MSG msg{};
  switch (c.call) {
    case Call::kGetMessage:
      EXPECT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
      EXPECT_EQ(msg.message, c.way == Way::kTimer ? static_cast<UINT>(WM_TIMER) : WM_USER);
      break;
    case Call::kWaitMessage:
      EXPECT_TRUE(WaitMessage());
      break;
    case Call::kMsgWait:
      EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
      break;
  }
  const auto took = std::chrono::steady_clock::now() - began;
  const long switches = VoluntarySwitches() - switchesBefore;
  if (other.joinable()) other.join();
  KillTimer(window_, 7);
  EXPECT_GE(took, kDelay - 20ms) << "nothing came before";
  EXPECT_LT(took, 2s) << "what came woke the thread";
  // Asleep once (and woken), not looking at the desktop every few
  // milliseconds; a little slack for the locks on the way.
  EXPECT_LE(switches, 5) << "the thread woke " << switches << " times in "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  TakeMessages();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, DesktopWaitTest,
    ::testing::Values(WaitCase{"GetMessageForAPost", Call::kGetMessage, Way::kPostFromAnotherThread},
                      WaitCase{"GetMessageForATimer", Call::kGetMessage, Way::kTimer},
                      WaitCase{"WaitMessageForAPost", Call::kWaitMessage, Way::kPostFromAnotherThread},
                      WaitCase{"WaitMessageForATimer", Call::kWaitMessage, Way::kTimer},
                      WaitCase{"WaitMessageForASignal", Call::kWaitMessage, Way::kSignal},
                      WaitCase{"MsgWaitForAPost", Call::kMsgWait, Way::kPostFromAnotherThread},
                      WaitCase{"MsgWaitForATimer", Call::kMsgWait, Way::kTimer},
                      WaitCase{"MsgWaitForASignal", Call::kMsgWait, Way::kSignal}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::desktop::test
