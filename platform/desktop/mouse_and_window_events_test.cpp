// Desktop pointer and window events become mouse messages, activation and
// closing.
#include <algorithm>
#include <functional>
#include <utility>

#include "desktop/desktop_test_support.h"

namespace platform::desktop::test {
namespace {

using platform::user::test::ManualClock;

LPARAM PointLParam(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

class MouseEventsTest : public DesktopTest {
 protected:
  ManualClock clock_;
};

TEST_F(MouseEventsTest, PointerGivesClientCoordinatesAndButtonFlags) {
  Motion(10, 20);
  Button(ScriptedButton::kLeft, true, 10, 20);
  Key(kLeftShift, true, platform::test_hooks::kScriptShift);
  Motion(-5, 30);
  Button(ScriptedButton::kLeft, false, -5, 30);
  std::vector<MSG> mouse;
  for (const MSG& msg : TakeMessages()) {
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) mouse.push_back(msg);
  }
  ASSERT_EQ(mouse.size(), 4u);
  EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(mouse[0].wParam, 0u);
  EXPECT_EQ(mouse[0].lParam, PointLParam(10, 20));
  EXPECT_EQ(mouse[0].pt.x, kLeft + 10);
  EXPECT_EQ(mouse[0].pt.y, kTop + 20);
  EXPECT_EQ(mouse[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(mouse[1].wParam, MK_LBUTTON);
  EXPECT_EQ(mouse[2].message, WM_MOUSEMOVE);
  EXPECT_EQ(mouse[2].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(mouse[2].lParam, PointLParam(-5, 30));
  EXPECT_EQ(mouse[3].message, WM_LBUTTONUP);
  EXPECT_EQ(mouse[3].wParam, MK_SHIFT);
  EXPECT_EQ(GetKeyState(VK_LBUTTON), 1);  // taken down and up again
}

TEST_F(MouseEventsTest, AWindowHoldingTheCaptureGetsTheMouseInItsOwnCoordinates) {
  ScopedWindow other(CreateWindowExA(0, class_.name(), "", WS_POPUP, 300, 100, 50, 50, nullptr, nullptr, nullptr,
                                     nullptr));
  ShowWindow(other, SW_SHOW);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SetCapture(other), nullptr);
  EXPECT_EQ(GetCapture(), other.get());
  // The desktop's events become messages when the thread next looks at its
  // queue: the capture counts as it is then.
  std::vector<MSG> mouse;
  auto takeMouse = [&] {
    for (const MSG& msg : TakeMessages()) {
      if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) mouse.push_back(msg);
    }
  };
  Button(ScriptedButton::kLeft, true, 10, 20);
  Motion(12, 22);
  takeMouse();
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  Button(ScriptedButton::kLeft, false, 12, 22);
  takeMouse();
  ASSERT_EQ(mouse.size(), 3u);
  EXPECT_EQ(mouse[0].hwnd, other.get());
  EXPECT_EQ(mouse[0].lParam, PointLParam(kLeft + 10 - 300, kTop + 20 - 100));
  EXPECT_EQ(mouse[1].hwnd, other.get());
  EXPECT_EQ(mouse[2].hwnd, window_.get());  // released: back to the window under the pointer
  EXPECT_EQ(mouse[2].lParam, PointLParam(12, 22));

  // A captured window that goes away holds nothing.
  SetCapture(other);
  DestroyWindow(other);
  EXPECT_EQ(GetCapture(), nullptr);
  Button(ScriptedButton::kLeft, true, 1, 1);
  const auto messages = TakeMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().hwnd, window_.get());
}

TEST_F(MouseEventsTest, DoubleClicksWithinTimeAndPlace) {
  ScopedClass plainClass("MouseEventsPlain");
  struct Case {
    const char* what;
    std::uint32_t apartMs;
    int dx;
    ScriptedButton secondButton;
    bool classWantsDoubleClicks;
    UINT second;
  };
  const Case cases[] = {
      {"quick", 100, 0, ScriptedButton::kLeft, true, WM_LBUTTONDBLCLK},
      {"at the limit", 500, 2, ScriptedButton::kLeft, true, WM_LBUTTONDBLCLK},
      {"too slow", 501, 0, ScriptedButton::kLeft, true, WM_LBUTTONDOWN},
      {"too far", 100, 3, ScriptedButton::kLeft, true, WM_LBUTTONDOWN},
      {"other button", 100, 0, ScriptedButton::kRight, true, WM_RBUTTONDOWN},
      {"right twice", 100, 0, ScriptedButton::kRight, true, WM_RBUTTONDBLCLK},
      {"class without double clicks", 100, 0, ScriptedButton::kLeft, false, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWindow plain(c.classWantsDoubleClicks ? nullptr
                                                : CreateWindowExA(0, plainClass.name(), "", WS_POPUP, 0, 0, 50,
                                                                  50, nullptr, nullptr, nullptr, nullptr));
    if (plain.get() != nullptr) {
      ShowWindow(plain, SW_SHOW);
      target_ = plain;
    }
    const ScriptedButton first = c.secondButton == ScriptedButton::kRight && c.second == WM_RBUTTONDBLCLK ? ScriptedButton::kRight
                                                                                          : ScriptedButton::kLeft;
    Button(first, true, 20, 20);
    Button(first, false, 20, 20);
    TakeMessages();
    clock_.Advance(c.apartMs);
    Button(c.secondButton, true, 20 + c.dx, 20);
    Button(c.secondButton, false, 20 + c.dx, 20);
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, c.second);
    // A later click starts over.
    clock_.Advance(1000);
    target_ = window_;
  }
}

TEST_F(MouseEventsTest, ThirdClickIsASingleClickAgain) {
  for (int click = 0; click < 3; ++click) {
    Button(ScriptedButton::kLeft, true, 5, 5);
    Button(ScriptedButton::kLeft, false, 5, 5);
    clock_.Advance(100);
  }
  std::vector<UINT> downs;
  for (const MSG& msg : TakeMessages()) {
    if (msg.message != WM_LBUTTONUP) downs.push_back(msg.message);
  }
  EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

using WindowEventsTest = DesktopTest;

TEST_F(WindowEventsTest, FocusChangesActivateAndDeactivate) {
  ASSERT_EQ(GetActiveWindow(), window_.get());  // showing it activated it
  Focus(false);
  TakeMessages();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const auto& received : ReceivedLog::Take()) got.emplace_back(received.message, received.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS, 0}, {WM_ACTIVATEAPP, FALSE}}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);

  Focus(true);
  TakeMessages();
  got.clear();
  for (const auto& received : ReceivedLog::Take()) got.emplace_back(received.message, received.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}}));
  EXPECT_EQ(GetActiveWindow(), window_.get());
  EXPECT_EQ(GetFocus(), window_.get());
  EXPECT_EQ(GetForegroundWindow(), window_.get());
}

// A pop-up the window owns (the game's menu bar) is drawn in the window's
// frame and may be the active window: the desktop's window losing the focus
// deactivates it and the application, and the focus coming back returns to
// it.
TEST_F(WindowEventsTest, APopUpInTheWindowsFrameIsDeactivatedWithIt) {
  ScopedWindow popup(
      CreateWindowExA(0, class_.name(), "menu", WS_POPUP, 0, 0, 320, 20, window_, nullptr, nullptr, nullptr));
  ShowWindow(popup, SW_SHOW);
  SetFocus(popup);
  ASSERT_EQ(GetActiveWindow(), popup.get());
  TakeMessages();
  ReceivedLog::Take();

  Focus(false);
  TakeMessages();
  std::vector<std::pair<HWND, UINT>> got;
  for (const auto& received : ReceivedLog::Take()) {
    if (received.message == WM_ACTIVATE || received.message == WM_ACTIVATEAPP)
      got.emplace_back(received.window, received.message);
  }
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{
                     {popup.get(), WM_ACTIVATE}, {window_.get(), WM_ACTIVATEAPP}, {popup.get(), WM_ACTIVATEAPP}}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);

  Focus(true);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), popup.get());
  EXPECT_EQ(GetFocus(), popup.get());
}

// The desktop takes the focus away again while the program is still coming
// back (its windows being told, the program looking at its messages then,
// as it drops the input waiting for it): the later word waits until the
// program has come back, and stands. The program stays in the background,
// every window told so last, and comes back again when the desktop says
// so, its control with the focus.
std::function<void()>& WhileComingBack() {
  static std::function<void()> run;
  return run;
}

// Set when the window was told of a change of activation while it was still
// being told of the one before.
bool& ToldWhileBeingTold() {
  static bool told = false;
  return told;
}

LRESULT ComingBackProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = platform::user::test::RecordingProcedure(window, message, wParam, lParam);
  if (message != WM_ACTIVATEAPP) return result;
  static bool beingTold = false;
  ToldWhileBeingTold() = ToldWhileBeingTold() || beingTold;
  beingTold = true;
  if (wParam != FALSE && WhileComingBack()) {
    std::exchange(WhileComingBack(), nullptr)();
    MSG waiting;
    while (PeekMessageA(&waiting, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
  }
  beingTold = false;
  return result;
}

TEST_F(WindowEventsTest, LeavingAgainWhileComingBackLeavesTheProgramInTheBackground) {
  ScopedClass comingBack{"ComingBack", ComingBackProcedure};
  ScopedWindow window(CreateWindowExA(0, comingBack.name(), "coming back", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr));
  ShowWindow(window, SW_SHOW);
  ScopedWindow control(class_, "", WS_CHILD | WS_VISIBLE, window);
  SetFocus(control);
  target_ = window;
  ASSERT_EQ(GetActiveWindow(), window.get());
  Focus(false);
  TakeMessages();
  ReceivedLog::Take();

  WhileComingBack() = [&] { Focus(false); };
  ToldWhileBeingTold() = false;
  Focus(true);
  TakeMessages();
  EXPECT_EQ(WhileComingBack(), nullptr);
  // The program has come back, whole, before it is told it went again.
  EXPECT_FALSE(ToldWhileBeingTold());
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  std::vector<std::pair<HWND, WPARAM>> lastSaid;
  for (const auto& received : ReceivedLog::Take()) {
    if (received.message != WM_ACTIVATEAPP) continue;
    std::erase_if(lastSaid, [&](const auto& said) { return said.first == received.window; });
    lastSaid.emplace_back(received.window, received.wParam);
  }
  std::sort(lastSaid.begin(), lastSaid.end());
  std::vector<std::pair<HWND, WPARAM>> away = {{window_.get(), FALSE}, {window.get(), FALSE}};
  std::sort(away.begin(), away.end());
  EXPECT_EQ(lastSaid, away);

  // The control that had the focus when the program went has it again.
  Focus(true);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), window.get());
  EXPECT_EQ(GetFocus(), control.get());
}

// A look that asks for the program's own messages only (a library clearing
// its queued wake-ups, maybe inside a lock of its own) takes nothing from
// the desktop: the program is not deactivated there, but at its next look
// that can take input. A look whose range reaches a system message takes
// the desktop's events.
TEST_F(WindowEventsTest, ALookForTheProgramsOwnMessagesOnlyLeavesTheDesktopsEventsWaiting) {
  const UINT wakeUp = RegisterWindowMessageA("WindowEventsTest wake-up");
  ASSERT_NE(wakeUp, 0u);
  struct Case {
    const char* what;
    UINT first, last;
    bool takesTheDesktop;
  };
  const Case cases[] = {
      {"one registered message", wakeUp, wakeUp, false},
      {"the program's private messages", WM_USER, 0xFFFF, false},
      {"the keys", WM_KEYDOWN, WM_SYSKEYUP, true},
      {"a system message on", WM_TIMER, wakeUp, true},
      {"all but a gap", wakeUp + 1, wakeUp - 1, true},
      {"everything", 0, 0, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(GetActiveWindow(), window_.get()) << c.what;
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), wakeUp, 0, 0));
    Focus(false);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, c.first, c.last, PM_REMOVE)) {
    }
    std::vector<UINT> told = ReceivedLog::MessagesOf(ReceivedLog::Take(), window_);
    EXPECT_EQ(std::count(told.begin(), told.end(), WM_ACTIVATEAPP), c.takesTheDesktop ? 1 : 0) << c.what;
    EXPECT_EQ(GetActiveWindow() == nullptr, c.takesTheDesktop) << c.what;

    // Nothing was lost: the next look at everything deactivates the program.
    TakeMessages();
    told = ReceivedLog::MessagesOf(ReceivedLog::Take(), window_);
    EXPECT_EQ(std::count(told.begin(), told.end(), WM_ACTIVATEAPP), c.takesTheDesktop ? 0 : 1) << c.what;
    EXPECT_EQ(GetActiveWindow(), nullptr) << c.what;

    Focus(true);
    TakeMessages();
    ReceivedLog::Take();
  }
}

TEST_F(WindowEventsTest, ClosingTheDesktopWindowClosesTheWindow) {
  platform::test_hooks::ScriptClose(window_);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CLOSE);
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(platform::test_hooks::ShownOnDesktop(window_));
}

TEST_F(WindowEventsTest, OnlyShownTopLevelWindowsHaveDesktopWindows) {
  ScopedWindow hidden(class_, "VORLAK OS Manager", WS_POPUP);
  ScopedWindow child(class_, "", WS_CHILD | WS_VISIBLE, window_);
  EXPECT_FALSE(platform::test_hooks::ShownOnDesktop(hidden));
  EXPECT_FALSE(platform::test_hooks::ShownOnDesktop(child));
  ShowWindow(window_, SW_HIDE);
  EXPECT_FALSE(platform::test_hooks::ShownOnDesktop(window_));
  ShowWindow(window_, SW_SHOW);
  EXPECT_TRUE(platform::test_hooks::ShownOnDesktop(window_));
}

}  // namespace
}  // namespace platform::desktop::test
