#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/application_test_support.h"
#include "app/close_on_signal.h"
#include "app/event_codes.h"
#include "app/frame_window_test_support.h"
#include "items/items_test_support.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "platform/testing/system.h"
#include "timed/timer.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/window.h"

namespace {

using framework::test_support::FrameWindowTest;
using framework::test_support::MakePage;
using framework::test_support::Receiver;
using framework::test_support::SolidItem;
namespace hooks = platform::test_hooks;

TEST_F(FrameWindowTest, TheFrameWindowIsShownAndIsTheOneOfItsClass) {
  EXPECT_TRUE(IsWindowVisible(frame_));
  EXPECT_EQ(FindWindowA(kFrameWindowClass, nullptr), frame_);
}

// The program has the screen to itself: its frame window is a maximised
// pop-up without caption or border over the whole screen, whatever the
// screen's size, its picture (the window port) in the middle and black
// around it. So the window's top pixel row is the screen's top edge.
struct ScreenCase {
  const char* what;
  int width, height;
  POINT picture;  // the picture's top-left corner
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.what; }

class FrameWindowOnScreen : public FrameWindowTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hooks::SetDisplayMode(GetParam().width, GetParam().height, 16));
    FrameWindowTest::SetUp();
  }
  void TearDown() override {
    FrameWindowTest::TearDown();
    hooks::SetDisplayMode(640, 480, 16);
    hooks::ClearDisplayModeChanges();
  }
};

TEST_P(FrameWindowOnScreen, CoversTheScreenWithThePictureInItsMiddle) {
  const ScreenCase& c = GetParam();
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(frame_, GWL_STYLE));
  EXPECT_NE(style & WS_POPUP, 0u);
  EXPECT_NE(style & WS_MAXIMIZE, 0u);
  EXPECT_EQ(style & WS_CAPTION, 0u);
  RECT window{};
  ASSERT_TRUE(GetWindowRect(frame_, &window));
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.right, c.width);
  EXPECT_EQ(window.bottom, c.height);
  RECT client{};
  ASSERT_TRUE(GetClientRect(frame_, &client));
  EXPECT_EQ(client.right, c.width);
  EXPECT_EQ(client.bottom, c.height);
  const Rect& port = application_->GetMainWindow()->GetPortRect();
  EXPECT_EQ(port.left, c.picture.x);
  EXPECT_EQ(port.top, c.picture.y);
  EXPECT_EQ(port.right - port.left, 608);
  EXPECT_EQ(port.bottom - port.top, 436);

  // A page over the whole picture shows there, and only there.
  TPage* page = MakePage(application_->GetMainWindow(), Rect{0, 0, 608, 436});
  ASSERT_NE(page, nullptr);
  auto* green = new SolidItem(page, 1, Rect{0, 0, 608, 436}, 0x00FF00, 100);
  green->SetPage(page, 1);
  application_->GetMainWindow()->InvalidateRect(nullptr, 2);
  Drain();
  EXPECT_EQ(Shown(0, 0), 0x00FF00u);
  EXPECT_EQ(Shown(607, 435), 0x00FF00u);
  hooks::PresentedFrame frame;
  ASSERT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
  ASSERT_EQ(frame.width, c.width);
  ASSERT_EQ(frame.height, c.height);
  const auto raw = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xF8F8F8; };
  EXPECT_EQ(raw(c.width / 2, 0), 0u) << "the band above the picture";
  EXPECT_EQ(raw(c.picture.x - 1, c.picture.y), 0u) << "left of it";
  EXPECT_EQ(raw(c.picture.x + 608, c.height - 1), 0u) << "right of and below it";
  EXPECT_EQ(raw(c.picture.x, c.picture.y), 0x00F800u);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameWindowOnScreen,
                         ::testing::Values(ScreenCase{"Screen640x480", 640, 480, {16, 22}},
                                           ScreenCase{"Screen800x600", 800, 600, {96, 82}},
                                           ScreenCase{"Screen1024x768", 1024, 768, {208, 166}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.what); });

// The screen changed size while the program was away (the user's
// resolution kept): coming back, the window covers it again, the picture
// in its middle.
TEST_F(FrameWindowTest, ComingBackToAScreenOfAnotherSizeTheWindowCoversItWithThePictureInItsMiddle) {
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_TRUE(hooks::SetDisplayMode(800, 600, 16));
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  Drain();
  RECT window{};
  ASSERT_TRUE(GetWindowRect(frame_, &window));
  EXPECT_EQ(window.right, 800);
  EXPECT_EQ(window.bottom, 600);
  EXPECT_EQ(application_->GetMainWindow()->GetPortRect().left, 96);
  EXPECT_EQ(application_->GetMainWindow()->GetPortRect().top, 82);
  hooks::SetDisplayMode(640, 480, 16);
  hooks::ClearDisplayModeChanges();
}

struct InputCase {
  const char* what;
  void (*script)(HWND frame);
  std::int16_t code;
  Point point;
  std::uint8_t modifiers;
  std::uint8_t character;
  std::uint8_t virtualKey;
};

class FrameWindowInput : public FrameWindowTest, public ::testing::WithParamInterface<InputCase> {};

// A press or release at a point of the picture; the event carries the
// point in the picture's coordinates.
void PressOnPicture(HWND frame, bool down, int x, int y) {
  const POINT at = framework::test_support::OnFrame(x, y);
  hooks::ScriptMouseButton(frame, hooks::ScriptedButton::kLeft, down, at.x, at.y);
}

TEST_P(FrameWindowInput, BecomesOneEngineEventAtInputPriority) {
  const InputCase& c = GetParam();
  Receiver receiver;
  application_->SetModalEntity(&receiver);
  c.script(frame_);
  Drain();
  application_->SetModalEntity(nullptr);
  const TMessage* found = nullptr;
  for (const TMessage& message : receiver.received) {
    if (message.code == c.code && found == nullptr) found = &message;
  }
  ASSERT_NE(found, nullptr);
  const TMessage& got = *found;
  EXPECT_EQ(got.code, c.code);
  EXPECT_EQ(got.priority, kPriorityInput);
  EXPECT_EQ(got.sender, application_.get());
  if (c.code == kEventMouseDown || c.code == kEventMouseUp) {
    EXPECT_EQ(got.point.x, c.point.x);
    EXPECT_EQ(got.point.y, c.point.y);
  }
  EXPECT_EQ(got.modifiers, c.modifiers);
  EXPECT_EQ(got.character, c.character);
  EXPECT_EQ(got.virtualKey, c.virtualKey);
}

constexpr hooks::ScriptedKey kKeyA{'A', 0x1E};
constexpr hooks::ScriptedKey kKeyEscape{VK_ESCAPE, 0x01};
constexpr hooks::ScriptedKey kKeyShift{VK_SHIFT, 0x2A, false, VK_LSHIFT};
constexpr hooks::ScriptedKey kKeyControl{VK_CONTROL, 0x1D, false, VK_LCONTROL};

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameWindowInput,
    ::testing::Values(InputCase{"LeftPress",
                                [](HWND w) { PressOnPicture(w, true, 10, 20); },
                                kEventMouseDown,
                                {10, 20},
                                0,
                                0,
                                0},
                      InputCase{"LeftRelease",
                                [](HWND w) {
                                  PressOnPicture(w, true, 300, 400);
                                  PressOnPicture(w, false, 607, 435);
                                },
                                kEventMouseUp,
                                {607, 435},
                                0,
                                0,
                                0},
                      InputCase{"ShiftPress",
                                [](HWND w) {
                                  hooks::ScriptKey(w, kKeyShift, true, hooks::kScriptShift | hooks::kScriptNumLock);
                                  PressOnPicture(w, true, 1, 2);
                                  PressOnPicture(w, false, 1, 2);
                                  hooks::ScriptKey(w, kKeyShift, false);
                                },
                                kEventMouseDown,
                                {1, 2},
                                kKeyModShift,
                                0,
                                0},
                      InputCase{"ControlPress",
                                [](HWND w) {
                                  hooks::ScriptKey(w, kKeyControl, true);
                                  PressOnPicture(w, true, 1, 2);
                                  PressOnPicture(w, false, 1, 2);
                                  hooks::ScriptKey(w, kKeyControl, false);
                                },
                                kEventMouseDown,
                                {1, 2},
                                kKeyModCtrl,
                                0,
                                0},
                      InputCase{"KeyDown",
                                [](HWND w) {
                                  hooks::ScriptKey(w, kKeyA, true);
                                  hooks::ScriptText("a");
                                },
                                kEventKeyDown,
                                {0, 0},
                                0,
                                'a',
                                'A'},
                      InputCase{"KeyRepeat",
                                [](HWND w) {
                                  hooks::ScriptKey(w, kKeyA, true);
                                  hooks::ScriptText("a");
                                  hooks::ScriptKey(w, kKeyA, true, hooks::kScriptNumLock, true);
                                  hooks::ScriptText("a");
                                },
                                kEventKeyRepeat,
                                {0, 0},
                                0,
                                'a',
                                'A'},
                      InputCase{"KeyUp",
                                [](HWND w) {
                                  hooks::ScriptKey(w, kKeyA, true);
                                  hooks::ScriptText("a");
                                  hooks::ScriptKey(w, kKeyA, false);
                                },
                                kEventKeyUp,
                                {0, 0},
                                0,
                                'a',
                                'A'},
                      InputCase{"Escape",
                                [](HWND w) { hooks::ScriptKey(w, kKeyEscape, true); },
                                kEventKeyDown,
                                {0, 0},
                                0,
                                0x1B,
                                VK_ESCAPE}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.what); });

TEST_F(FrameWindowTest, ACloseRequestAsksTheControllerWhichMayRefuseAndIsAskedAgainNextTime) {
  controller_->canQuit = 0;
  hooks::ScriptClose(frame_);
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:123", "can quit?"}));
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(application_->IsQuitting(), 0);

  log_.clear();
  controller_->canQuit = 1;
  hooks::ScriptClose(frame_);
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:123", "can quit?"}));
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_EQ(application_->PumpMessage(), 0);  // the window's end ends the run loop
}

TEST_F(FrameWindowTest, APressWhileAnotherOfTheProgramsWindowsIsActiveIsNotTheGames) {
  Receiver receiver;
  application_->SetModalEntity(&receiver);
  const auto presses = [&] {
    receiver.received.clear();
    const LPARAM point = (20 << 16) | 10;
    SendMessageA(frame_, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(frame_, WM_LBUTTONUP, 0, point);
    Drain();
    int count = 0;
    for (const TMessage& message : receiver.received) count += message.code == kEventMouseDown;
    return count;
  };
  // A window of the program's own over the frame, as a dialog would be.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "OtherWindow";
  RegisterClassA(&windowClass);
  const HWND other = CreateWindowExA(0, "OtherWindow", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frame_, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(presses(), 0);
  SetForegroundWindow(frame_);
  EXPECT_EQ(presses(), 1);
  DestroyWindow(other);
  application_->SetModalEntity(nullptr);
}

TEST_F(FrameWindowTest, DeactivationSuspendsOnceAndActivationResumesOnce) {
  ASSERT_EQ(gTimer->Schedule(controller_.get(), 5, 0, 150, 0, nullptr), 0);
  hooks::ScriptFocus(frame_, false);
  hooks::ScriptFocus(frame_, false);
  Drain();
  EXPECT_EQ(application_->IsSuspended(), 1);
  EXPECT_TRUE(gTimer->IsPaused());
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:164", "suspend", "controller:119"}));
  // Time in the background does not count towards the timed message.
  hooks::AdvanceClock(100);
  gTimer->Process();
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:164", "suspend", "controller:119"}));

  log_.clear();
  hooks::ScriptFocus(frame_, true);
  hooks::ScriptFocus(frame_, true);
  Drain();
  EXPECT_EQ(application_->IsSuspended(), 0);
  EXPECT_FALSE(gTimer->IsPaused());
  // The Resume event reaches the controller through the queue.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:165", "resume", "controller:118"}));

  // The timed message waits its 5 ms of foreground time, then arrives.
  log_.clear();
  hooks::AdvanceClock(5);
  gTimer->Process();
  Drain();
  EXPECT_TRUE(Asked().empty());
  hooks::AdvanceClock(1);
  gTimer->Process();
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:150"}));
}

TEST_F(FrameWindowTest, NothingOfOneWin32MessageCarriesOverIntoTheNextEvent) {
  hooks::ScriptKey(frame_, kKeyControl, true);
  hooks::ScriptKey(frame_, kKeyA, true);
  Drain();
  ASSERT_FALSE(controller_->messages.empty());
  ASSERT_EQ(controller_->messages.front().code, kEventKeyDown);
  ASSERT_EQ(controller_->messages.front().modifiers, kKeyModCtrl);  // the state that must not linger
  hooks::ScriptKey(frame_, kKeyA, false);
  hooks::ScriptKey(frame_, kKeyControl, false);
  Drain();
  controller_->messages.clear();
  hooks::ScriptFocus(frame_, false);
  Drain();
  ASSERT_FALSE(controller_->messages.empty());
  const TMessage& deactivation = controller_->messages.front();
  EXPECT_EQ(deactivation.code, kEventDeactivate);
  EXPECT_EQ(deactivation.modifiers, 0);
  EXPECT_EQ(deactivation.character, 0);
  EXPECT_EQ(deactivation.virtualKey, 0);
}

TEST_F(FrameWindowTest, AnInterruptIsACloseRequestTakenByTheRunLoop) {
  CloseFrameWindowOnSignals();
  // Before the frame window exists the request waits for it.
  std::raise(SIGINT);
  EXPECT_TRUE(CloseSignalPending());
  EXPECT_FALSE(PassCloseSignalTo(nullptr));
  EXPECT_TRUE(CloseSignalPending());

  // The controller is asked on the next pass; it refuses the first time
  // and agrees after a second interrupt from the terminal.
  controller_->canQuit = 0;
  controller_->onNull = [&](int count) {
    if (count == 3) {
      controller_->canQuit = 1;
      std::raise(SIGINT);
    }
    if (count == 50) PostQuitMessage(1);  // the window never went
  };
  EXPECT_EQ(application_->Run(), 0);
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_FALSE(CloseSignalPending());
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:123", "can quit?", "controller:123", "can quit?"}));
  EXPECT_LT(controller_->nullEvents, 50);
}

TEST_F(FrameWindowTest, TheSessionsEndAsksTheControllerWhichMayKeepTheProgramRunning) {
  // The session may end only when the controller lets the program quit;
  // then it is asked to quit as for a close request.
  controller_->canQuit = 0;
  const int before = controller_->nullEvents;
  controller_->onNull = [&](int count) {
    if (count == before + 1) std::raise(SIGTERM);
    if (count == before + 3) {
      EXPECT_TRUE(IsWindow(frame_));
      controller_->canQuit = 1;
      std::raise(SIGTERM);
    }
    if (count == before + 50) PostQuitMessage(1);  // the window never went
  };
  EXPECT_EQ(application_->Run(), 0);
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_EQ(Asked(), (std::vector<std::string>{"can quit?", "can quit?", "controller:123", "can quit?"}));
  EXPECT_LT(controller_->nullEvents, before + 50);
}

// Should the thread stay in a wait past the bound (a run loop nothing woke,
// a box that stays), its quit ends the wait, and the test says what stayed.
// Gone sooner, it posts nothing: a quit left behind would end a later
// test's wait.
class QuitUnlessDoneWithin {
 public:
  explicit QuitUnlessDoneWithin(std::chrono::milliseconds bound)
      : watcher_([this, bound, self = GetCurrentThreadId()] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, bound, [this] { return done_; })) PostThreadMessageA(self, WM_QUIT, 0, 0);
        }) {}
  ~QuitUnlessDoneWithin() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watcher_.join();
  }
  QuitUnlessDoneWithin(const QuitUnlessDoneWithin&) = delete;
  QuitUnlessDoneWithin& operator=(const QuitUnlessDoneWithin&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread watcher_;
};

// The name of a case of the signals that ask the program to end.
std::string AskingSignalName(const ::testing::TestParamInfo<int>& info) {
  return info.param == SIGINT ? "Interrupt" : info.param == SIGTERM ? "Terminate" : "HangUp";
}

// With nothing due the run loop sleeps until something comes; a signal
// from the terminal (SIGINT), the desktop (SIGTERM) or the terminal going
// away (SIGHUP) is such a thing: it wakes the loop, which closes the
// program at once.
class SleepingRunLoopTest : public FrameWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SleepingRunLoopTest, ASignalWakesTheSleepingLoop) {
  using namespace std::chrono_literals;
  const int signal = GetParam();
  if (signal == SIGINT) CloseFrameWindowOnSignals();
  platform::test_hooks::UseRealClock();
  // As the game has it: no reads to service on every pass.
  application_->SetResourceService(0, 10);
  const int nullEventsBefore = controller_->nullEvents;
  std::chrono::steady_clock::time_point raised;
  std::thread terminal([&] {
    std::this_thread::sleep_for(200ms);  // the loop is asleep by now
    raised = std::chrono::steady_clock::now();
    std::raise(signal);
  });
  std::optional<QuitUnlessDoneWithin> guard(std::in_place, 5s);
  EXPECT_EQ(application_->Run(), 0);
  const auto ended = std::chrono::steady_clock::now();
  guard.reset();
  terminal.join();
  const auto took = ended - raised;
  EXPECT_FALSE(IsWindow(frame_)) << "the program closed";
  EXPECT_LT(took, 1s) << "the signal woke the loop";
  EXPECT_LT(controller_->nullEvents - nullEventsBefore, 10) << "the loop slept meanwhile";
}

INSTANTIATE_TEST_SUITE_P(Signals, SleepingRunLoopTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP), AskingSignalName);

// A box over the frame window goes, as with Escape, when the program is
// asked to end while it waits for its answer: from the terminal (SIGINT)
// or by the session's end (SIGTERM, or SIGHUP as the terminal goes). The
// request then stands for the run loop; at start-up, before the run loop,
// the box's answer ends the start.
class BoxAskedToEndTest : public FrameWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(BoxAskedToEndTest, TheBoxGoesAndTheRequestStays) {
  using namespace std::chrono_literals;
  const int signal = GetParam();
  if (signal == SIGINT) CloseFrameWindowOnSignals();
  hooks::AnswerMessageBoxesByInput(true);
  std::thread terminal([signal] {
    std::this_thread::sleep_for(200ms);  // the box waits by now
    std::raise(signal);
  });
  std::optional<QuitUnlessDoneWithin> guard(std::in_place, 5s);
  const int answer = MessageBoxA(frame_, "Keep going?", "Game", MB_YESNOCANCEL);
  guard.reset();
  terminal.join();
  hooks::AnswerMessageBoxesByInput(false);
  MSG quit{};
  EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the box stayed";
  EXPECT_EQ(answer, IDCANCEL);
  if (signal == SIGINT) {
    EXPECT_TRUE(CloseSignalPending());
  } else {
    // Asked whether the session may end, then to quit.
    Drain();
    const std::vector<std::string> asked = Asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], "can quit?");
    EXPECT_EQ(asked[1], "controller:123");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, BoxAskedToEndTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP), AskingSignalName);

TEST_F(FrameWindowTest, TheSessionsEndWithoutAControllerMayEndAndTakesTheWindow) {
  application_->SetController(nullptr);
  EXPECT_EQ(SendMessageA(frame_, WM_QUERYENDSESSION, 0, 0), TRUE);
  // A session that goes on changes nothing.
  EXPECT_EQ(SendMessageA(frame_, WM_ENDSESSION, FALSE, 0), 0);
  EXPECT_NE(application_->GetMainWindow(), nullptr);
  // One that ends takes the frame window, and with it the run loop.
  EXPECT_EQ(SendMessageA(frame_, WM_ENDSESSION, TRUE, 0), 0);
  EXPECT_EQ(application_->GetMainWindow(), nullptr);
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_EQ(application_->PumpMessage(), 0);
  application_->SetController(controller_.get());
}

TEST_F(FrameWindowTest, ThePointerOverTheActiveFrameAsksTheControllerForTheCursor) {
  ASSERT_EQ(GetActiveWindow(), frame_);
  hooks::ScriptMouseMove(frame_, 30, 40);
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:105"}));
  ASSERT_FALSE(controller_->messages.empty());
  EXPECT_EQ(controller_->messages.back().priority, kPriorityInput);

  // Over a child window of the frame, active or not, it is asked too.
  WNDCLASSA childClass{};
  childClass.lpfnWndProc = DefWindowProcA;
  childClass.lpszClassName = "FrameChild";
  ASSERT_NE(RegisterClassA(&childClass), 0);
  HWND child = CreateWindowExA(0, "FrameChild", "", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  hooks::ScriptFocus(frame_, false);
  Drain();
  log_.clear();
  const LPARAM where = MAKELONG(HTCLIENT, WM_MOUSEMOVE);
  EXPECT_EQ(SendMessageA(frame_, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), where), 0);
  // Over the inactive frame itself it is not: the desktop's cursor stays.
  EXPECT_EQ(SendMessageA(frame_, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame_), where), 1);
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:105"}));
  DestroyWindow(child);
  UnregisterClassA("FrameChild", nullptr);

  // A press always activates the frame and goes through.
  EXPECT_EQ(SendMessageA(frame_, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame_),
                         MAKELONG(HTCLIENT, WM_LBUTTONDOWN)),
            MA_ACTIVATE);
}

TEST_F(FrameWindowTest, AFocusStormWithinOnePassEndsActiveWithTheTimerRunning) {
  for (int i = 0; i < 5; ++i) {
    hooks::ScriptFocus(frame_, false);
    hooks::ScriptFocus(frame_, true);
  }
  Drain();
  EXPECT_EQ(application_->IsSuspended(), 0);
  EXPECT_EQ(application_->IsActive(), 1);
  EXPECT_FALSE(gTimer->IsPaused());
}

TEST_F(FrameWindowTest, ADisplayModeTheUserChoseIsTheOneTheProgramGoesBackTo) {
  const StartupOptions saved = GetStartupOptions();
  SetStartupOptions(0, 0, 0, 1, 1, 0);
  // The user switches to 8 bits while the program runs; going back to the
  // saved mode then switches nothing.
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 8));
  SendMessageA(frame_, WM_DISPLAYCHANGE, 8, MAKELONG(640, 480));
  platform::test_hooks::ClearDisplayModeChanges();
  EXPECT_EQ(application_->ApplyDisplayMode(0), 0);
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
  // The program's own switch to its wanted mode is not taken for the
  // user's choice: going back returns to 8 bits.
  EXPECT_EQ(application_->ApplyDisplayMode(1), 0);
  ASSERT_EQ(platform::test_hooks::DisplayModeChanges().size(), 1u);
  EXPECT_EQ(platform::test_hooks::DisplayModeChanges()[0].bitsPerPixel, 16);
  EXPECT_EQ(application_->ApplyDisplayMode(0), 0);
  ASSERT_EQ(platform::test_hooks::DisplayModeChanges().size(), 2u);
  EXPECT_EQ(platform::test_hooks::DisplayModeChanges()[1].bitsPerPixel, 8);
  platform::test_hooks::SetDisplayMode(640, 480, 16);
  platform::test_hooks::ClearDisplayModeChanges();
  SetStartupOptions(saved.first, saved.paletteUse, saved.refresh, saved.displayChangesAllowed,
                    saved.wants16BitColour, saved.sixth);
}

// Display changes allowed for a test, as the game allows them.
class DisplayChangesAllowed {
 public:
  DisplayChangesAllowed() : saved_(GetStartupOptions()) { SetStartupOptions(0, 0, 0, 1, 1, 0); }
  ~DisplayChangesAllowed() {
    hooks::SetDisplayMode(640, 480, 16);
    hooks::ClearDisplayModeChanges();
    SetStartupOptions(saved_.first, saved_.paletteUse, saved_.refresh, saved_.displayChangesAllowed,
                      saved_.wants16BitColour, saved_.sixth);
  }

 private:
  StartupOptions saved_;
};

// A display larger than the program asks for is switched to the smallest
// mode that meets the demand: the program wants a 640 x 480 screen, not
// merely one at least that large.
TEST_F(FrameWindowTest, TheWantedModeIsTheSmallestThatMeetsTheDemand) {
  DisplayChangesAllowed allowed;
  struct Case {
    int width, height, bits;
  };
  for (const Case& user : {Case{1024, 768, 16}, Case{800, 600, 32}, Case{640, 480, 16}}) {
    ASSERT_TRUE(hooks::SetDisplayMode(user.width, user.height, user.bits));
    hooks::ClearDisplayModeChanges();
    EXPECT_EQ(application_->ApplyDisplayMode(1), 0) << user.width;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640) << user.width;
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480) << user.width;
    // Already there: nothing is switched.
    if (user.width == 640) {
      EXPECT_TRUE(hooks::DisplayModeChanges().empty());
    }
  }
}

TEST_F(FrameWindowTest, InputWaitingAsTheProgramComesBackIsDropped) {
  hooks::ScriptFocus(frame_, false);
  Drain();
  log_.clear();
  // Keys and clicks meant for the desktop, still in the queue as the program
  // comes back: none of them acts on the game.
  PostMessageA(frame_, WM_KEYDOWN, 'A', 0x001E0001);
  PostMessageA(frame_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(30, 40));
  PostMessageA(frame_, WM_LBUTTONUP, 0, MAKELONG(30, 40));
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  MSG left{};
  EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_KEYDOWN, WM_KEYDOWN + 8, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE));
  Drain();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"controller:165", "resume", "controller:118"}));
}

TEST_F(FrameWindowTest, AScreenSaverTakingTheDesktopLeavesTheDisplayModeAsItIs) {
  DisplayChangesAllowed allowed;
  // The user's mode is 8 bits; the program plays in 16.
  ASSERT_TRUE(hooks::SetDisplayMode(640, 480, 8));
  SendMessageA(frame_, WM_DISPLAYCHANGE, 8, MAKELONG(640, 480));
  ASSERT_EQ(application_->ApplyDisplayMode(1), 0);
  hooks::ClearDisplayModeChanges();
  SendMessageA(frame_, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(application_->IsSuspended(), 1);
  EXPECT_TRUE(hooks::DisplayModeChanges().empty());
  // The screen saver spares that one deactivation only.
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_EQ(hooks::DisplayModeChanges().size(), 1u);
  EXPECT_EQ(hooks::DisplayModeChanges()[0].bitsPerPixel, 8);
}

TEST_F(FrameWindowTest, LeavingAndComingBackBlackenTheWindowAndLeavingRedrawsTheScreen) {
  DisplayChangesAllowed allowed;
  RECT client{};
  ASSERT_TRUE(GetClientRect(frame_, &client));
  const auto paintWhite = [&] {
    HDC dc = GetDC(frame_);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(frame_, dc);
    ValidateRect(frame_, nullptr);
  };
  const auto shown = [&](int x, int y) {
    HDC dc = GetDC(frame_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(frame_, dc);
    return colour;
  };
  paintWhite();
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(shown(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(shown(client.right - 1, client.bottom - 1), RGB(0, 0, 0));
  // The display went back to the user's mode: everything on it is redrawn.
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(frame_, &update, FALSE));
  EXPECT_EQ(update.left, client.left);
  EXPECT_EQ(update.top, client.top);
  EXPECT_EQ(update.right, client.right);
  EXPECT_EQ(update.bottom, client.bottom);

  paintWhite();
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(shown(300, 200), RGB(0, 0, 0));
}

// In 8-bit modes the frame window's palette is put back into the system
// palette whenever another window may have taken it.
TEST_F(FrameWindowTest, InEightBitModesTheWindowsPaletteIsRealisedAgain) {
  ASSERT_TRUE(hooks::SetDisplayMode(640, 480, 8));
  GfxPalette* palette = application_->GetMainWindow()->GetPalette();
  ASSERT_NE(palette, nullptr);
  const PaletteEntry ours{0x11, 0x20, 0x30, 0};
  ASSERT_EQ(gfxSetPaletteEntries(palette, 100, 1, &ours), 0);
  const auto systemEntry = [](UINT index) {
    PALETTEENTRY entry{};
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, index, 1, &entry);
    ReleaseDC(nullptr, screen);
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
  };
  // Another window realises a grey palette of its own in the foreground.
  std::vector<std::uint8_t> grey(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logPalette = reinterpret_cast<LOGPALETTE*>(grey.data());
  logPalette->palVersion = 0x300;
  logPalette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) logPalette->palPalEntry[i] = PALETTEENTRY{0x99, 0x99, 0x99, PC_NOCOLLAPSE};
  HPALETTE other = CreatePalette(logPalette);
  ASSERT_NE(other, nullptr);
  const auto anotherWindowTakesThePalette = [&] {
    HDC screen = GetDC(nullptr);
    HPALETTE previous = SelectPalette(screen, other, FALSE);
    RealizePalette(screen);
    SelectPalette(screen, previous, FALSE);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(systemEntry(100), RGB(0x99, 0x99, 0x99));
  };
  const COLORREF ourColour = RGB(0x11, 0x20, 0x30);
  ASSERT_EQ(application_->IsActive(), 1);

  anotherWindowTakesThePalette();
  EXPECT_EQ(SendMessageA(frame_, WM_QUERYNEWPALETTE, 0, 0), 1);
  EXPECT_EQ(systemEntry(100), ourColour);

  // A change the window made itself needs nothing; another window's does.
  anotherWindowTakesThePalette();
  EXPECT_EQ(SendMessageA(frame_, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(frame_), 0), 0);
  EXPECT_EQ(systemEntry(100), RGB(0x99, 0x99, 0x99));
  SendMessageA(frame_, WM_PALETTECHANGED, 0, 0);
  EXPECT_EQ(systemEntry(100), ourColour);

  // Coming back realises it too.
  hooks::ScriptFocus(frame_, false);
  Drain();
  anotherWindowTakesThePalette();
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(systemEntry(100), ourColour);
  DeleteObject(other);
  hooks::SetDisplayMode(640, 480, 16);
  hooks::ClearMessageBoxesShown();
}

// On the systems that are not NT the frame window is maximised as the
// program comes back and minimised as it leaves.
class Windows95FrameWindowTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    hooks::SetReportedVersion(0x80000A04u);  // 4.10, not NT
    hooks::UseManualClock(kClockStart);
    application_ = std::make_unique<TApplication>();
    ASSERT_EQ(application_->InitVORLAK(), 0);
    StartFrameWindow();
  }
  void TearDown() override {
    FrameWindowTest::TearDown();
    hooks::SetReportedVersion(0);
  }
};

TEST_F(Windows95FrameWindowTest, LeavingMinimisesTheWindowAndComingBackMaximisesIt) {
  ASSERT_EQ(application_->GetDisplayKind(), 2);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(IsIconic(frame_));
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(IsIconic(frame_));
  EXPECT_TRUE(IsZoomed(frame_));
  // A screen saver leaves the window as it is, that once.
  SendMessageA(frame_, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(application_->IsSuspended(), 1);
  EXPECT_FALSE(IsIconic(frame_));
  SendMessageA(frame_, WM_ACTIVATEAPP, TRUE, 0);
  SendMessageA(frame_, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(IsIconic(frame_));
}

}  // namespace
