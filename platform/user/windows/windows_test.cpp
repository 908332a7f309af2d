/*
 * Tests the window layer's creation and destruction messages, stale and made-up handles, window
 * text, classes and their extra words, replaced procedures, registered messages, geometry,
 * coordinate conversion, visibility, show states and system metrics. Each WindowsTest case starts
 * with an empty queue and an emptied received-message log, and drains the queue again at the end,
 * so one test's messages never reach the next. The fixture's class uses RecordingProcedure, so the
 * messages its windows get can be read back with ReceivedLog::Take, which returns what was
 * gathered since the previous call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

// A message number above WM_USER. ReplacementProcedure answers it with 77; the plain recording
// procedure answers it with 0.
constexpr UINT kPosted = WM_USER + 40;

class WindowsTest : public ::testing::Test {
 protected:
  // The log is taken once and thrown away here, so a test sees only its own messages.
  void SetUp() override {
    DrainQueue();
    ReceivedLog::Take();
  }
  void TearDown() override { DrainQueue(); }

  // Registered as "WindowsTest". Later tests find it as "windowstest" and "WINDOWSTEST", so class
  // names are matched without regard to case.
  ScopedClass class_{"WindowsTest"};
};

// Copy of the CREATESTRUCTA carried by WM_CREATE, taken while lParam still points at it during the
// send.
CREATESTRUCTA gCreate;
// What CreationProcedure answers to WM_CREATE: 0 lets creation go on, -1 refuses it.
LRESULT gCreateAnswer = 0;

LRESULT CreationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is recorded first, so a refused window's messages still show up in the log.
  RecordingProcedure(window, message, wParam, lParam);
  if (message == WM_CREATE) {
    gCreate = *reinterpret_cast<CREATESTRUCTA*>(lParam);
    return gCreateAnswer;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowsTest, CreationSendsNcCreateThenCreateWithTheCreateStruct) {
  ScopedClass creating("WindowsTestCreate", CreationProcedure);
  gCreateAnswer = 0;
  int param = 0;
  // Asked for in lowercase, while the class was registered in mixed case. The last argument must
  // come back as lpCreateParams.
  ScopedWindow window(CreateWindowExA(0, "windowstestcreate", "Title", WS_POPUP, 1, 2, 30, 40, nullptr, nullptr,
                                      nullptr, &param));
  ASSERT_NE(window.get(), nullptr);
  EXPECT_EQ(ReceivedLog::MessagesOf(ReceivedLog::Take(), window), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(gCreate.lpCreateParams, &param);
  EXPECT_EQ(gCreate.x, 1);
  EXPECT_EQ(gCreate.y, 2);
  EXPECT_EQ(gCreate.cx, 30);
  EXPECT_EQ(gCreate.cy, 40);
  EXPECT_STREQ(gCreate.lpszName, "Title");
  char title[16];
  // "Title" is five characters, and the 16-byte buffer holds all of it plus the zero.
  EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 5);
  EXPECT_STREQ(title, "Title");
  RECT rect;
  // The 30 by 40 pop-up's client area is its full size.
  ASSERT_TRUE(GetClientRect(window, &rect));
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
}

TEST_F(WindowsTest, MinusOneFromCreateFailsAndDestroysTheWindow) {
  ScopedClass creating("WindowsTestRefuse", CreationProcedure);
  gCreateAnswer = -1;
  // The refused window's handle is never returned, so the test finds it through the log's first
  // entry.
  EXPECT_EQ(CreateWindowExA(0, creating.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  const auto log = ReceivedLog::Take();
  ASSERT_FALSE(log.empty());
  // After the refused WM_CREATE the window still gets WM_DESTROY and then WM_NCDESTROY.
  EXPECT_EQ(ReceivedLog::MessagesOf(log, log[0].window),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(log[0].window));
  // Reset so that -1 does not remain in the global after this test.
  gCreateAnswer = 0;
  // Nothing of the failed window keeps the class in use.
  EXPECT_TRUE(UnregisterClassA(creating.name(), nullptr));
}

TEST_F(WindowsTest, DestroySendsDestroyDownwardsAndNcDestroyChildrenFirst) {
  const HWND parent =
      CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const HWND first = CreateWindowExA(0, class_.name(), "", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
  const HWND grandchild =
      CreateWindowExA(0, class_.name(), "", WS_CHILD, 0, 0, 1, 1, first, nullptr, nullptr, nullptr);
  const HWND second = CreateWindowExA(0, class_.name(), "", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
  ReceivedLog::Take();

  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> got;
  for (const Received& received : ReceivedLog::Take()) got.emplace_back(received.window, received.message);
  // WM_DESTROY goes parent first, then depth-first in creation order. WM_NCDESTROY goes children
  // before their parent: the grandchild before first, and both children before the parent.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY},       {first, WM_DESTROY},     {grandchild, WM_DESTROY}, {second, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY},   {second, WM_NCDESTROY},   {parent, WM_NCDESTROY},
  };
  EXPECT_EQ(got, expected);
  for (HWND window : {parent, first, grandchild, second}) EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowsTest, DestroyDropsTheWindowsMessagesAndTimers) {
  ManualClock clock;
  HWND window = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, class_.name(), "", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr);
  PostMessageA(window, kPosted, 1, 0);
  PostMessageA(child, kPosted, 2, 0);
  // A thread message has no window, so destroying windows leaves it in the queue.
  PostThreadMessageA(GetCurrentThreadId(), kPosted, 3, 0);
  SetTimer(window, 1, 10, nullptr);
  SetTimer(child, 1, 10, nullptr);
  DestroyWindow(window);
  // Moves the clock 100 units, ten times the 10 given to each timer. Neither timer may fire,
  // because both went with their windows.
  clock.Advance(100);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Only the thread message, with wParam 3, is left. The messages posted to the window and to its
  // child were dropped with them.
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, StaleAndMadeUpHandlesFailSafely) {
  HWND stale = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(stale);
  // The slot is taken again by the next window; the old handle stays dead.
  ScopedWindow next(class_);
  EXPECT_NE(next.get(), stale);
  // Three kinds of bad handle: a destroyed one whose slot was taken again, a made-up value, and
  // all bits set.
  for (HWND bad : {stale, reinterpret_cast<HWND>(0x12345), reinterpret_cast<HWND>(~std::uintptr_t{0})}) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
    EXPECT_FALSE(IsWindow(bad));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(bad, kPosted, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A message sent to a bad handle reaches no procedure and answers 0.
    EXPECT_EQ(SendMessageA(bad, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(GetWindowLongPtrA(bad, GWL_WNDPROC), 0);
    EXPECT_EQ(SetWindowLongPtrA(bad, GWL_USERDATA, 1), 0);
    EXPECT_FALSE(SetWindowTextA(bad, "x"));
    // The buffer starts out non-empty, to show that GetWindowTextA clears it even when the handle
    // is bad.
    char text[4] = "abc";
    EXPECT_EQ(GetWindowTextA(bad, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(DestroyWindow(bad));
    EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
  }
  // Setting GWL_USERDATA through the stale handle did not reach the window that took its slot.
  EXPECT_EQ(GetWindowLongPtrA(next, GWL_USERDATA), 0);
}

struct Enumerated {
  // Titles in the order the callback saw them.
  std::vector<std::string> titles;
  // The count at which CollectTitle returns FALSE and so ends the enumeration. The default of 100
  // is more than any test here makes.
  std::size_t stopAfter = 100;
};

BOOL CollectTitle(HWND window, LPARAM param) {
  auto* enumerated = reinterpret_cast<Enumerated*>(param);
  // An 8-byte buffer, so any title is cut to at most seven characters.
  char title[8];
  GetWindowTextA(window, title, sizeof title);
  enumerated->titles.emplace_back(title);
  // FALSE once stopAfter titles are in, which stops EnumThreadWindows.
  return enumerated->titles.size() < enumerated->stopAfter;
}

TEST_F(WindowsTest, EnumThreadWindowsGivesTopLevelWindowsInCreationOrder) {
  ScopedWindow hidden(class_, "VORLAK OS Manager");
  // The child is not listed: only top-level windows are enumerated, in creation order. The first
  // title comes back as its first seven characters.
  ScopedWindow child(class_, "child", WS_CHILD, hidden);
  ScopedWindow frame(class_, "Frame", WS_OVERLAPPEDWINDOW);

  Enumerated all;
  EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), CollectTitle, reinterpret_cast<LPARAM>(&all)));
  // At most size - 1 characters are copied.
  EXPECT_EQ(all.titles, (std::vector<std::string>{"VORLAK ", "Frame"}));

  Enumerated first;
  first.stopAfter = 1;
  // With stopAfter 1 the callback stops after the first window, and EnumThreadWindows reports that
  // stop by returning FALSE.
  EXPECT_FALSE(EnumThreadWindows(GetCurrentThreadId(), CollectTitle, reinterpret_cast<LPARAM>(&first)));
  EXPECT_EQ(first.titles.size(), 1u);

  // Another thread reads the titles without this thread's help.
  std::thread reader([&] {
    // The titles here are read while the owning thread waits in join and handles no messages.
    // GetWindowTextA takes its direct-read path for windows of another thread, so the same titles
    // come back.
    Enumerated fromThere;
    EXPECT_TRUE(EnumThreadWindows(GetWindowThreadProcessId(hidden, nullptr), CollectTitle,
                                  reinterpret_cast<LPARAM>(&fromThere)));
    EXPECT_EQ(fromThere.titles, all.titles);
    Enumerated none;
    // The reader thread owns no windows, so its own enumeration finds none and returns FALSE.
    EXPECT_FALSE(EnumThreadWindows(GetCurrentThreadId(), CollectTitle, reinterpret_cast<LPARAM>(&none)));
  });
  reader.join();
}

TEST_F(WindowsTest, TextGoesThroughTheWindowProcedure) {
  ScopedWindow window(class_, "old");
  ReceivedLog::Take();
  // For a window of this thread, setting, reading and measuring the text each go through the
  // procedure, logged as three messages. "a new title" is 11 characters.
  EXPECT_TRUE(SetWindowTextA(window, "a new title"));
  char text[32];
  EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 11);
  EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 11);
  EXPECT_EQ(ReceivedLog::MessagesOf(ReceivedLog::Take(), window),
            (std::vector<UINT>{WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH}));
  // A size of 1 leaves room only for the zero, so nothing is copied and 0 is returned.
  EXPECT_EQ(GetWindowTextA(window, text, 1), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(WindowsTest, ClassesAreUniquePerInstanceAndHeldByTheirWindows) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1000);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.lpszClassName = "WINDOWSTEST";  // the fixture's name in other case
  // The fixture's class is registered with no instance, and names ignore case, so this name is
  // already taken.
  EXPECT_EQ(RegisterClassA(&windowClass), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  windowClass.hInstance = instance;
  // With an instance the same name registers again and gets the fixture class's atom, one atom per
  // name.
  const ATOM atom = RegisterClassA(&windowClass);
  EXPECT_NE(atom, 0);
  EXPECT_EQ(atom, class_.atom());  // one name, one number

  // Created with the instance, so the class looked up is the instance's.
  HWND window = CreateWindowExA(0, "WindowsTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  ASSERT_NE(window, nullptr);
  // A class still used by a window cannot be unregistered.
  EXPECT_FALSE(UnregisterClassA("WindowsTest", instance));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("WindowsTest", instance));
  // A second unregister finds nothing left.
  EXPECT_FALSE(UnregisterClassA("WindowsTest", instance));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // A child needs a parent.
  EXPECT_EQ(CreateWindowExA(0, class_.name(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST_F(WindowsTest, RegisteredMessagesIgnoreCase) {
  // Registered messages fall in 0xC000 to 0xFFFF. Names that differ only in case share a number,
  // and an empty or null name gets 0.
  const UINT first = RegisterWindowMessageA("VelmorTestMessage");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageA("velmortestMESSAGE"), first);
  EXPECT_NE(RegisterWindowMessageA("VelmorTestMessage2"), first);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

// The procedure ReplacementProcedure passes other messages on to. It is set from the value
// SetWindowLongPtrA returns.
WNDPROC gReplaced = nullptr;

LRESULT ReplacementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // kPosted is answered here without chaining, so the recording procedure never logs it.
  if (message == kPosted) return 77;
  return CallWindowProcA(gReplaced, window, message, wParam, lParam);
}

TEST_F(WindowsTest, ReplacedProcedureGetsTheMessagesAndCanChain) {
  ScopedWindow window(class_);
  gReplaced = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ReplacementProcedure)));
  EXPECT_EQ(gReplaced, &RecordingProcedure);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&ReplacementProcedure));
  ReceivedLog::Take();
  EXPECT_EQ(SendMessageA(window, kPosted, 0, 0), 77);
  SendMessageA(window, kPosted + 1, 0, 0);
  // Only kPosted + 1 is logged: it was chained on, while kPosted was answered by the replacement.
  EXPECT_EQ(ReceivedLog::MessagesOf(ReceivedLog::Take(), window), (std::vector<UINT>{kPosted + 1}));
  // Putting the old one back restores it.
  SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gReplaced));
  // With the recording procedure back in place, kPosted is answered with 0 again.
  EXPECT_EQ(SendMessageA(window, kPosted, 0, 0), 0);

  // A new window's user data starts at 0, and SetWindowLongPtrA returns the value it replaced.
  EXPECT_EQ(SetWindowLongPtrA(window, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_USERDATA), 1234);
  EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
}

TEST_F(WindowsTest, AWindowKeepsTheWordsItsClassGivesItByOffset) {
  WNDCLASSA extra{};
  extra.lpfnWndProc = RecordingProcedure;
  extra.lpszClassName = "WindowsTestExtra";
  // Two words: valid indexes are 0 and sizeof(LONG_PTR). With an 8-byte LONG_PTR the window has 16
  // bytes.
  extra.cbWndExtra = 2 * sizeof(LONG_PTR);
  ASSERT_NE(RegisterClassA(&extra), 0);
  {
    ScopedWindow first(
        CreateWindowExA(0, extra.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    ScopedWindow second(
        CreateWindowExA(0, extra.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(first.get(), nullptr);
    // Fresh words are 0; each window has its own.
    EXPECT_EQ(GetWindowLongPtrA(first, 0), 0);
    // SetWindowLongPtrA returns the word's previous value: 0 the first time, then
    // 0x1122334455667788 when index 0 is overwritten.
    EXPECT_EQ(SetWindowLongPtrA(first, 0, 0x1122334455667788), 0);
    EXPECT_EQ(SetWindowLongPtrA(first, sizeof(LONG_PTR), -5), 0);
    EXPECT_EQ(SetWindowLongPtrA(first, 0, 42), 0x1122334455667788);
    EXPECT_EQ(GetWindowLongPtrA(first, 0), 42);
    EXPECT_EQ(GetWindowLongPtrA(first, sizeof(LONG_PTR)), -5);
    EXPECT_EQ(GetWindowLongPtrA(second, 0), 0);
    // A word reaching past the bytes is refused and changes nothing.
    for (const int index : {static_cast<int>(sizeof(LONG_PTR)) + 1, static_cast<int>(2 * sizeof(LONG_PTR)), 1000}) {
      SetLastError(0);
      EXPECT_EQ(SetWindowLongPtrA(first, index, 7), 0) << index;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << index;
      EXPECT_EQ(GetWindowLongPtrA(first, index), 0) << index;
    }
    // The refused writes left the second word untouched.
    EXPECT_EQ(GetWindowLongPtrA(first, sizeof(LONG_PTR)), -5);
  }
  // Both windows were destroyed at the end of the block, so the class has no windows and can go.
  EXPECT_TRUE(UnregisterClassA(extra.lpszClassName, nullptr));
  // A class with none: index 0 is no word; more than 40 bytes or fewer
  // than none is no class.
  ScopedWindow plain(class_);
  // The fixture's class gives no extra bytes, so even index 0 is refused.
  EXPECT_EQ(SetWindowLongPtrA(plain, 0, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  for (const int bytes : {-1, 41}) {
    extra.cbWndExtra = bytes;
    EXPECT_EQ(RegisterClassA(&extra), 0) << bytes;
  }
}

TEST_F(WindowsTest, CloseDestroysByDefault) {
  HWND window = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Dispatching the posted WM_CLOSE destroys the window without any DestroyWindow call, so the
  // window is not wrapped in a ScopedWindow.
  DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowsTest, FindWindowMatchesClassAndTitleIgnoringCase) {
  ScopedWindow first(class_, "Velmor Window");
  ScopedWindow second(class_, "Other");
  ScopedWindow child(class_, "Child", WS_CHILD, first);
  // Class and title are both matched without regard to case.
  EXPECT_EQ(FindWindowA("windowstest", "velmor window"), first.get());
  EXPECT_EQ(FindWindowA(nullptr, "OTHER"), second.get());
  // A null title matches any title. Of the two top-level windows of this class, the one created
  // first is returned.
  EXPECT_EQ(FindWindowA("WindowsTest", nullptr), first.get());
  // The child's title matches, but children are not searched.
  EXPECT_EQ(FindWindowA(nullptr, "Child"), nullptr);  // top-level windows only
  EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
}

TEST_F(WindowsTest, ClassInfoIsFoundByNameAndInstance) {
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "windowstest", &info));
  EXPECT_EQ(info.lpfnWndProc, RecordingProcedure);
  EXPECT_EQ(info.hInstance, nullptr);
  // The name comes back as it was asked for, in lowercase, not as it was registered.
  EXPECT_STREQ(info.lpszClassName, "windowstest");
  // No class of this name is registered for this instance.
  EXPECT_FALSE(GetClassInfoA(reinterpret_cast<HINSTANCE>(0x2000), "WindowsTest", &info));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_FALSE(GetClassInfoA(nullptr, "NoSuchClass", &info));
  // A null output pointer makes the call fail.
  EXPECT_FALSE(GetClassInfoA(nullptr, "WindowsTest", nullptr));
}

TEST_F(WindowsTest, SetWindowPosMovesOrSizesAsItsFlagsSay) {
  ScopedWindow frame(CreateWindowExA(0, class_.name(), "", WS_POPUP, 100, 50, 608, 436, nullptr, nullptr, nullptr,
                                     nullptr));
  ScopedWindow child(CreateWindowExA(0, class_.name(), "", WS_CHILD, 10, 20, 30, 40, frame, nullptr, nullptr,
                                     nullptr));
  struct Case {
    const char* what;
    HWND window;
    int x, y, width, height;
    UINT flags;
    RECT expected;  // screen coordinates
  };
  // The cases run in order on the same windows, so each one starts where the last left off. Move
  // only puts the frame at 0,0 and keeps 608 by 436. Size only keeps 0,0 and ignores the 7,7. Both
  // gives 16,22 to 624,458. The child at 10,20 in a frame whose client area starts at 16,22 lies
  // at 26,42, and a size of 5 by 6 ends it at 31,48.
  const Case cases[] = {
      {"move only", frame, 0, 0, 1, 1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, {0, 0, 608, 436}},
      {"size only", frame, 7, 7, 640, 480, SWP_NOMOVE, {0, 0, 640, 480}},
      {"both", frame, 16, 22, 608, 436, SWP_NOZORDER, {16, 22, 624, 458}},
      {"a child keeps its place in its parent", child, 0, 0, 5, 6, SWP_NOMOVE, {26, 42, 31, 48}},
      {"neither", child, 99, 99, 99, 99, SWP_NOMOVE | SWP_NOSIZE, {26, 42, 31, 48}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetWindowPos(c.window, nullptr, c.x, c.y, c.width, c.height, c.flags)) << c.what;
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(c.window, &rect));
    EXPECT_EQ(rect.left, c.expected.left) << c.what;
    EXPECT_EQ(rect.top, c.expected.top) << c.what;
    EXPECT_EQ(rect.right, c.expected.right) << c.what;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.what;
  }
  // The frame was made without WS_VISIBLE. Only the show and hide flags change that, and a null
  // window fails.
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_TRUE(SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_TRUE(SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW));
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 0, 0, 0));
}

TEST_F(WindowsTest, ParentsOwnersAndGeometry) {
  ScopedWindow frame(CreateWindowExA(0, class_.name(), "", WS_OVERLAPPEDWINDOW, 100, 50, 608, 436, nullptr,
                                     nullptr, nullptr, nullptr));
  ScopedWindow child(CreateWindowExA(0, class_.name(), "", WS_CHILD, 10, 20, 30, 40, frame, nullptr, nullptr,
                                     nullptr));
  // Created with the child as its parent, yet GetParent answers with the frame.
  ScopedWindow popup(class_, "", WS_POPUP, child);
  EXPECT_EQ(GetParent(child), frame.get());
  // A pop-up answers with its owner, the top-level window above the given parent.
  EXPECT_EQ(GetParent(popup), frame.get());
  EXPECT_EQ(GetParent(frame), nullptr);

  RECT rect;
  // The frame's client area starts at its own corner, 100,50, so the child lies at 110,70 and runs
  // 30 by 40.
  ASSERT_TRUE(GetWindowRect(child, &rect));
  EXPECT_EQ(rect.left, 110);
  EXPECT_EQ(rect.top, 70);
  EXPECT_EQ(rect.right, 140);
  EXPECT_EQ(rect.bottom, 110);

  ReceivedLog::Take();
  // Same position, new size: the log holds WM_SIZE alone.
  EXPECT_TRUE(MoveWindow(child, 10, 20, 50, 60, TRUE));
  EXPECT_EQ(ReceivedLog::MessagesOf(ReceivedLog::Take(), child), (std::vector<UINT>{WM_SIZE}));
  ASSERT_TRUE(GetClientRect(child, &rect));
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 60);

  // Destroying the owner takes the owned pop-up first.
  DestroyWindow(frame);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowsTest, ClientPointsToTheScreenAndBack) {
  ScopedWindow frame(CreateWindowExA(0, class_.name(), "", WS_OVERLAPPEDWINDOW, 100, 50, 608, 436, nullptr,
                                     nullptr, nullptr, nullptr));
  ScopedWindow child(CreateWindowExA(0, class_.name(), "", WS_CHILD, 10, 20, 30, 40, frame, nullptr, nullptr,
                                     nullptr));
  ScopedWindow grandchild(CreateWindowExA(0, class_.name(), "", WS_CHILD, -3, 4, 5, 5, child, nullptr, nullptr,
                                          nullptr));
  struct Case {
    HWND window;
    POINT client, screen;
  };
  // Child: 100 + 10 + 5 = 115 and 50 + 20 - 6 = 64. Grandchild: its origin is 110 - 3, 70 + 4 =
  // 107,74, so point 1,1 becomes 108,75.
  for (const Case& c : {Case{frame, {0, 0}, {100, 50}}, Case{child, {5, -6}, {115, 64}},
                        Case{grandchild, {1, 1}, {108, 75}}}) {
    POINT p = c.client;
    ASSERT_TRUE(ClientToScreen(c.window, &p));
    EXPECT_EQ(p.x, c.screen.x);
    EXPECT_EQ(p.y, c.screen.y);
    ASSERT_TRUE(ScreenToClient(c.window, &p));
    EXPECT_EQ(p.x, c.client.x);
    EXPECT_EQ(p.y, c.client.y);
  }
  // Points at the ends of the range go there and back unharmed.
  for (const POINT far : {POINT{INT_MAX, INT_MIN}, POINT{INT_MIN, INT_MAX}}) {
    // The child's offsets are 110 and 70, so INT_MAX + 110 cannot be held in an int. The point
    // must still come back exactly.
    POINT p = far;
    ASSERT_TRUE(ClientToScreen(child, &p));
    ASSERT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, far.x);
    EXPECT_EQ(p.y, far.y);
  }
  // A moved window moves its children's points with it.
  MoveWindow(frame, 0, 0, 608, 436, FALSE);
  // With the frame moved to 0,0, the child's client origin is simply 10,20.
  POINT p{0, 0};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);

  // The ScopedWindow still holds the handle after the window is destroyed, so the test destroys it
  // through a copy.
  HWND gone = grandchild.get();
  DestroyWindow(gone);
  p = POINT{7, 7};
  EXPECT_FALSE(ClientToScreen(gone, &p));
  EXPECT_FALSE(ScreenToClient(gone, &p));
  // The failed calls left the point as it was.
  EXPECT_EQ(p.x, 7);
  EXPECT_FALSE(ClientToScreen(frame, nullptr));
}

TEST_F(WindowsTest, ClassProcedureIsWhatNewWindowsStartWith) {
  ScopedWindow before(class_);
  const auto original = reinterpret_cast<ULONG_PTR>(&RecordingProcedure);
  EXPECT_EQ(GetClassLongPtrA(before, GCL_WNDPROC), original);
  // Setting the class procedure returns the one it replaced.
  EXPECT_EQ(SetClassLongPtrA(before, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReplacementProcedure)), original);
  EXPECT_EQ(GetClassLongPtrA(before, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(&ReplacementProcedure));
  // The window made before keeps its own procedure; a new one takes the class's.
  EXPECT_EQ(GetWindowLongPtrA(before, GWL_WNDPROC), static_cast<LONG_PTR>(original));
  // ReplacementProcedure chains through gReplaced, so gReplaced is set to the recording procedure
  // before a window uses it.
  gReplaced = RecordingProcedure;
  {
    ScopedWindow after(class_);
    // The new window starts with the replacement and answers 77. The older window keeps the
    // recording procedure and answers 0.
    EXPECT_EQ(SendMessageA(after, kPosted, 0, 0), 77);
    EXPECT_EQ(SendMessageA(before, kPosted, 0, 0), 0);
  }
  // Refused: no procedure, other indexes, bad windows; nothing changes.
  EXPECT_EQ(SetClassLongPtrA(before, GCLP_WNDPROC, 0), 0u);
  // A zero procedure is refused as a bad parameter. An index other than the procedure's is refused
  // as a bad index and reads 0.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetClassLongPtrA(before, -26, 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetClassLongPtrA(before, -26), 0u);
  EXPECT_EQ(GetClassLongPtrA(nullptr, GCLP_WNDPROC), 0u);
  // Putting the original back returns the replacement, which shows that none of the refused calls
  // changed the class.
  EXPECT_EQ(SetClassLongPtrA(before, GCLP_WNDPROC, static_cast<LONG_PTR>(original)),
            reinterpret_cast<ULONG_PTR>(&ReplacementProcedure));
}

TEST_F(WindowsTest, VisibilityFollowsTheParents) {
  ScopedWindow parent(class_);
  ScopedWindow child(class_, "", WS_CHILD | WS_VISIBLE, parent);
  // WS_VISIBLE on the child is not enough while its parent is hidden.
  EXPECT_FALSE(IsWindowVisible(child));
  // ShowWindow returns the window's previous visibility: FALSE here, TRUE when hiding it below.
  // Showing the parent also makes it active and gives it focus.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetActiveWindow(), parent.get());
  EXPECT_EQ(GetFocus(), parent.get());
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(parent));
  // Hiding the active window leaves no window active.
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowsTest, MinimisingAndMaximisingAreTheWindowsStateUntilItIsShownNormally) {
  ScopedWindow window(class_);
  struct Step {
    int command;
    bool iconic;
    bool zoomed;
  };
  // The steps run in order on one window. Showing a minimised window keeps it minimised.
  // Minimising a maximised window clears the zoom. Hiding a maximised window keeps it zoomed.
  // Showing normally clears both states.
  const Step steps[] = {
      {SW_SHOW, false, false},         {SW_SHOWMINIMIZED, true, false}, {SW_SHOW, true, false},
      {SW_SHOWMAXIMIZED, false, true}, {SW_MINIMIZE, true, false},      {SW_SHOWNORMAL, false, false},
      {SW_SHOWMAXIMIZED, false, true}, {SW_HIDE, false, true},          {SW_SHOWNORMAL, false, false}};
  for (const Step& step : steps) {
    ShowWindow(window, step.command);
    EXPECT_EQ(IsIconic(window) != FALSE, step.iconic) << step.command;
    EXPECT_EQ(IsZoomed(window) != FALSE, step.zoomed) << step.command;
  }
  // A null handle is neither minimised nor maximised.
  EXPECT_FALSE(IsIconic(nullptr));
  EXPECT_FALSE(IsZoomed(nullptr));
}

TEST(SystemMetricsTest, DescribeTheEmulatedDisplay) {
  // The emulated display is 640 by 480, with a mouse present and a 500 double-click time.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  EXPECT_EQ(GetSystemMetrics(SM_DEBUG), 0);
  EXPECT_EQ(GetSystemMetrics(SM_MOUSEPRESENT), 1);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

}  // namespace
}  // namespace platform::user::test
