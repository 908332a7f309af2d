// What the desktop's pointer asks of the window under it (the cursor, and
// whether a press activates), and the end of the session that SIGTERM
// brings.
#include <algorithm>
#include <csignal>

#include "desktop/desktop_test_support.h"

namespace platform::desktop::test {
namespace {

using platform::user::test::RecordingProcedure;

LPARAM Where(UINT mouseMessage) { return MAKELONG(HTCLIENT, static_cast<WORD>(mouseMessage)); }

std::vector<platform::user::test::Received> Of(const std::vector<platform::user::test::Received>& log,
                                                UINT message) {
  std::vector<platform::user::test::Received> found;
  for (const auto& received : log) {
    if (received.message == message) found.push_back(received);
  }
  return found;
}

using PointerTest = DesktopTest;

TEST_F(PointerTest, DesktopMouseInputAsksTheWindowUnderThePointerForItsCursorUnlessCaptured) {
  Motion(10, 20);
  Button(ScriptedButton::kLeft, true, 10, 20);
  PostMessageA(window_, WM_MOUSEMOVE, 0, 0);  // not the desktop's: no cursor asked
  TakeMessages();
  const auto asked = Of(ReceivedLog::Take(), WM_SETCURSOR);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].window, window_.get());
  EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(window_.get()));
  EXPECT_EQ(asked[0].lParam, Where(WM_MOUSEMOVE));
  EXPECT_EQ(asked[1].lParam, Where(WM_LBUTTONDOWN));

  SetCapture(window_);
  Motion(11, 21);
  Button(ScriptedButton::kLeft, false, 11, 21);
  TakeMessages();
  ReleaseCapture();
  EXPECT_TRUE(Of(ReceivedLog::Take(), WM_SETCURSOR).empty());
}

// A parent that says it set the cursor itself for one child.
HWND gClaimedChild = nullptr;
LRESULT ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == gClaimedChild) return TRUE;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(DefaultSetCursor, ShowsTheClassCursorAfterAskingTheParent) {
  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  auto registerClass = [](const char* name, WNDPROC procedure, HCURSOR cursor) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass);
  };
  ASSERT_NE(registerClass("CursorParent", ParentProcedure, wait), 0);
  ASSERT_NE(registerClass("CursorChild", DefWindowProcA, cross), 0);
  ASSERT_NE(registerClass("NoCursor", DefWindowProcA, nullptr), 0);
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "CursorChild", &info));
  EXPECT_EQ(info.hCursor, cross);  // the class keeps its cursor
  {
    ScopedWindow parent(CreateWindowExA(0, "CursorParent", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                        nullptr));
    ScopedWindow child(CreateWindowExA(0, "CursorChild", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                                       nullptr));
    ScopedWindow claimed(CreateWindowExA(0, "CursorChild", "", WS_CHILD, 20, 0, 10, 10, parent, nullptr, nullptr,
                                         nullptr));
    ScopedWindow plain(CreateWindowExA(0, "NoCursor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr));
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_FALSE(IsChild(child, parent));
    EXPECT_FALSE(IsChild(parent, plain));

    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // The parent shows its own class cursor and lets the child go on: the
    // child's shows last.
    EXPECT_EQ(SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child.get()), Where(WM_MOUSEMOVE)), FALSE);
    EXPECT_EQ(GetCursor(), cross);
    // A parent that claims the pointer ends it there.
    gClaimedChild = claimed;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageA(claimed, WM_SETCURSOR, reinterpret_cast<WPARAM>(claimed.get()), Where(WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    gClaimedChild = nullptr;
    // Outside the client area, or without a class cursor, nothing changes.
    EXPECT_EQ(SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child.get()), MAKELONG(0, WM_MOUSEMOVE)),
              FALSE);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SendMessageA(plain, WM_SETCURSOR, reinterpret_cast<WPARAM>(plain.get()), Where(WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  }
  for (const char* name : {"CursorParent", "CursorChild", "NoCursor"}) UnregisterClassA(name, nullptr);
}

LRESULT gMouseActivateAnswer = MA_ACTIVATE;
LRESULT AnsweringProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProcedure(window, message, wParam, lParam);
  if (message == WM_MOUSEACTIVATE) return gMouseActivateAnswer;
  return DefWindowProcA(window, message, wParam, lParam);
}

struct ActivateCase {
  const char* name;
  LRESULT answer;
  bool activates;
  bool pressGoesThrough;
};

class MouseActivateTest : public DesktopTest, public ::testing::WithParamInterface<ActivateCase> {
 protected:
  ScopedClass answering_{"MouseActivateTest", AnsweringProcedure};
};

TEST_P(MouseActivateTest, APressOnAnInactiveWindowActivatesAndGoesThroughAsTheWindowAnswers) {
  const ActivateCase& c = GetParam();
  ScopedWindow window(CreateWindowExA(0, answering_.name(), "", WS_POPUP, 400, 300, 50, 50, nullptr, nullptr,
                                      nullptr, nullptr));
  ShowWindow(window, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), window.get());
  platform::test_hooks::ScriptFocus(window, false);
  TakeMessages();
  ASSERT_EQ(GetActiveWindow(), nullptr);
  ReceivedLog::Take();
  gMouseActivateAnswer = c.answer;
  platform::test_hooks::ScriptMouseButton(window, ScriptedButton::kLeft, true, 5, 6);
  const std::vector<MSG> taken = TakeMessages();
  gMouseActivateAnswer = MA_ACTIVATE;

  const auto log = ReceivedLog::Take();
  const auto asked = Of(log, WM_MOUSEACTIVATE);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(window.get()));
  EXPECT_EQ(asked[0].lParam, Where(WM_LBUTTONDOWN));
  EXPECT_EQ(GetActiveWindow() == window.get(), c.activates);
  bool pressed = false;
  for (const MSG& msg : taken) pressed = pressed || msg.message == WM_LBUTTONDOWN;
  EXPECT_EQ(pressed, c.pressGoesThrough);

  // An active window is not asked again.
  if (c.activates) {
    platform::test_hooks::ScriptMouseButton(window, ScriptedButton::kLeft, false, 5, 6);
    platform::test_hooks::ScriptMouseButton(window, ScriptedButton::kLeft, true, 5, 6);
    TakeMessages();
    EXPECT_TRUE(Of(ReceivedLog::Take(), WM_MOUSEACTIVATE).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, MouseActivateTest,
                         ::testing::Values(ActivateCase{"Activate", MA_ACTIVATE, true, true},
                                           ActivateCase{"ActivateAndEat", MA_ACTIVATEANDEAT, true, false},
                                           ActivateCase{"NoActivate", MA_NOACTIVATE, false, true},
                                           ActivateCase{"NoActivateAndEat", MA_NOACTIVATEANDEAT, false, false}),
                         [](const ::testing::TestParamInfo<ActivateCase>& info) { return info.param.name; });

LRESULT RefusingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProcedure(window, message, wParam, lParam);
  if (message == WM_QUERYENDSESSION) return FALSE;
  return DefWindowProcA(window, message, wParam, lParam);
}

class SessionEndTest : public DesktopTest {
 protected:
  ScopedClass refusing_{"SessionEndRefuses", RefusingProcedure};
};

TEST_F(SessionEndTest, TerminationAsksTheWindowsInTurnAndTellsThemWhetherTheSessionEnds) {
  ScopedWindow second(class_, "second");
  std::raise(SIGTERM);
  TakeMessages();
  auto log = ReceivedLog::Take();
  EXPECT_EQ(Of(log, WM_QUERYENDSESSION).size(), 2u);
  auto ended = Of(log, WM_ENDSESSION);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].window, window_.get());
  EXPECT_EQ(ended[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(ended[1].window, second.get());
  // Taken once: nothing more on the next look.
  TakeMessages();
  EXPECT_TRUE(Of(ReceivedLog::Take(), WM_QUERYENDSESSION).empty());

  // A window that refuses keeps the session; the windows after it are not
  // asked, those asked hear that it goes on.
  ScopedWindow refusing(refusing_);
  ScopedWindow last(class_, "last");
  std::raise(SIGTERM);
  TakeMessages();
  log = ReceivedLog::Take();
  const auto queried = Of(log, WM_QUERYENDSESSION);
  ASSERT_EQ(queried.size(), 3u);
  EXPECT_EQ(queried[2].window, refusing.get());
  ended = Of(log, WM_ENDSESSION);
  ASSERT_EQ(ended.size(), 3u);
  for (const auto& received : ended) {
    EXPECT_EQ(received.wParam, static_cast<WPARAM>(FALSE));
    EXPECT_NE(received.window, last.get());
  }
  EXPECT_TRUE(IsWindow(window_));
}

// The terminal the program was started from went away: with no terminal
// to ask on, its hangup is the session's end. A hangup is often told twice
// (the kernel and the shell each hang up the terminal's jobs), and may come
// beside a termination: each pair is one request, asked once, and never
// ends the program by itself.
TEST_F(SessionEndTest, AHangupAsksTheWindowsAsTheSessionsEndOnceHoweverOftenItIsTold) {
  struct Case {
    const char* what;
    int first, second;
  };
  for (const Case& c :
       {Case{"a hangup told twice", SIGHUP, SIGHUP}, Case{"a hangup, then a termination", SIGHUP, SIGTERM},
        Case{"a termination, then a hangup", SIGTERM, SIGHUP}}) {
    std::raise(c.first);
    std::raise(c.second);
    TakeMessages();
    auto log = ReceivedLog::Take();
    EXPECT_EQ(Of(log, WM_QUERYENDSESSION).size(), 1u) << c.what;
    const auto ended = Of(log, WM_ENDSESSION);
    ASSERT_EQ(ended.size(), 1u) << c.what;
    EXPECT_EQ(ended[0].wParam, static_cast<WPARAM>(TRUE)) << c.what;
    TakeMessages();
    EXPECT_TRUE(Of(ReceivedLog::Take(), WM_QUERYENDSESSION).empty()) << c.what << ": asked again";
  }
}

// A cooperative thread switched in by hand (a script waiting for its movie)
// looks at the messages too. The desktop's events wait for the thread's own
// look: nothing is asked, activated or closed from inside such a wait.
TEST_F(SessionEndTest, OnlyTheThreadsOwnStackTakesTheDesktopsEvents) {
  Focus(true);
  TakeMessages();
  ReceivedLog::Take();

  std::raise(SIGTERM);
  Focus(false);
  platform::test_hooks::ScriptClose(target_);
  std::vector<MSG> takenElsewhere;
  platform::user::test::OnAnotherStack([&] { takenElsewhere = TakeMessages(); });
  EXPECT_TRUE(takenElsewhere.empty());
  EXPECT_TRUE(ReceivedLog::Take().empty());

  const std::vector<MSG> taken = TakeMessages();
  const auto log = ReceivedLog::Take();
  EXPECT_EQ(Of(log, WM_QUERYENDSESSION).size(), 1u);
  EXPECT_EQ(Of(log, WM_ENDSESSION).size(), 1u);
  const auto activation = Of(log, WM_ACTIVATEAPP);
  ASSERT_EQ(activation.size(), 1u);
  EXPECT_EQ(activation[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [](const MSG& msg) { return msg.message == WM_CLOSE; }));
}

// Asked whether the session may end, a window shows a box, whose loop looks
// at the desktop while the desktop asks again: the question is not asked
// inside itself; the later request is asked once the first is answered.
int gQuestionsAsked = 0;
int gQuestionsOpen = 0;
int gDeepestQuestion = 0;
// The signal that comes while the first question is open.
int gSignalMeanwhile = SIGTERM;
LRESULT AskingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordingProcedure(window, message, wParam, lParam);
  if (message != WM_QUERYENDSESSION) return DefWindowProcA(window, message, wParam, lParam);
  ++gQuestionsOpen;
  gDeepestQuestion = std::max(gDeepestQuestion, gQuestionsOpen);
  if (++gQuestionsAsked == 1) {
    std::raise(gSignalMeanwhile);
    DesktopTest::TakeMessages();
  }
  --gQuestionsOpen;
  return FALSE;
}

// The window refuses (the player cancels the game's question): a request
// that came meanwhile is asked once the answer is given, but the terminal's
// hangup told again (the kernel and the shell each tell it, and the player
// takes longer to answer than they take to tell it) is the one just
// answered, and a player who chose to go on is not asked again.
TEST_F(SessionEndTest, ARequestWhileTheWindowsAreAskedWaitsForTheirAnswer) {
  struct Case {
    const char* what;
    int first, meanwhile;
    int asked;
  };
  for (const Case& c :
       {Case{"a termination, then another", SIGTERM, SIGTERM, 2},
        Case{"a hangup, then a termination", SIGHUP, SIGTERM, 2},
        Case{"a termination, then a hangup", SIGTERM, SIGHUP, 2}, Case{"a hangup told again", SIGHUP, SIGHUP, 1}}) {
    ScopedClass asking("SessionEndAsks", AskingProcedure);
    ScopedWindow window(asking);
    gQuestionsAsked = gQuestionsOpen = gDeepestQuestion = 0;
    gSignalMeanwhile = c.meanwhile;
    std::raise(c.first);
    TakeMessages();
    EXPECT_EQ(gQuestionsAsked, 1) << c.what;
    TakeMessages();
    EXPECT_EQ(gQuestionsAsked, c.asked) << c.what << ": the next look";
    EXPECT_EQ(gDeepestQuestion, 1) << c.what;
    TakeMessages();
    EXPECT_EQ(gQuestionsAsked, c.asked) << c.what << ": each request is asked once";
  }
}

TEST_F(SessionEndTest, ASecondTerminationBeforeTheFirstWasTakenEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The program stops looking at its messages.
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace platform::desktop::test
