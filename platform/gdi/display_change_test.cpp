// A display change tells every top-level window; a refused change changes
// nothing and tells nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/testing/display.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Keeps the wParam and lParam of each WM_DISPLAYCHANGE in one static list shared by every window
// of the class. SetUp empties it, so a test sees only what its own calls caused.
struct Heard {
  static inline std::vector<std::pair<WPARAM, LPARAM>> changes;
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DISPLAYCHANGE) changes.emplace_back(wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

class DisplayChangeTest : public ::testing::Test {
 protected:
  // The listener is a top-level popup without WS_VISIBLE, which is enough to be told of display
  // changes. Both records are cleared after it is created, so nothing from creation or earlier
  // tests remains.
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Heard::Procedure;
    windowClass.lpszClassName = "DisplayChangeTest";
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("DisplayChangeTest", "listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    Heard::changes.clear();
    platform::test_hooks::ClearDisplayModeChanges();
  }
  // Restores the default 640×480 at 16 bits through the test hook, so the next test starts from
  // the default mode whatever this one switched to.
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassA("DisplayChangeTest", nullptr);
    platform::test_hooks::SetDisplayMode(640, 480, 16);
  }

  // Only width, height and depth are marked in dmFields, and flags 0 asks for a real switch rather
  // than a test.
  static LONG Change(int width, int height, int bits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bits);
    return ChangeDisplaySettingsA(&mode, 0);
  }

  HWND window_ = nullptr;
};

TEST_F(DisplayChangeTest, EveryTopLevelWindowHearsOfTheNewMode) {
  ASSERT_EQ(Change(800, 600, 8), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(Heard::changes.size(), 1u);
  // wParam carries the new bit depth; lParam packs the width in its low word and the height in its
  // high word, here MAKELONG(800, 600).
  EXPECT_EQ(Heard::changes[0].first, 8u);
  EXPECT_EQ(Heard::changes[0].second, MAKELONG(800, 600));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(DisplayChangeTest, ARefusedChangeChangesNothing) {
  platform::test_hooks::RefuseNextDisplayChange();
  // The refused change must leave no trace: no message, no recorded mode, and a screen still 640
  // wide.
  EXPECT_EQ(Change(800, 600, 8), DISP_CHANGE_FAILED);
  EXPECT_TRUE(Heard::changes.empty());
  EXPECT_TRUE(platform::test_hooks::DisplayModeChanges().empty());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  // Only the next change is refused.
  EXPECT_EQ(Change(800, 600, 8), DISP_CHANGE_SUCCESSFUL);
}

// A window that paints itself red.
LRESULT PaintsRed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  // A fresh brush on each paint, deleted before EndPaint, so repeated repaints hold no GDI
  // objects.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &client, red);
  DeleteObject(red);
  EndPaint(window, &paint);
  return 0;
}

// A mode of another depth leaves nothing of what the windows showed: each
// window paints itself again, a child standing in another window's frame
// (a dialog box in the program's window) as well as the window itself.
TEST_F(DisplayChangeTest, EveryWindowPaintsItselfAgainInTheNewMode) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PaintsRed;
  windowClass.lpszClassName = "PaintsRed";
  RegisterClassA(&windowClass);
  HWND frame =
      CreateWindowA("PaintsRed", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  HWND box = CreateWindowA("PaintsRed", "box", WS_CHILD | WS_VISIBLE, 20, 20, 40, 30, frame, nullptr, nullptr, nullptr);
  // Drains the thread's queue with no window filter, so the WM_PAINT of both frame and box gets
  // dispatched.
  const auto paintAll = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  };
  // (5,5) is in client coordinates of the window given, so for the box it is the frame's pixel
  // (25,25).
  const auto shown = [](HWND window) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, 5, 5);
    ReleaseDC(window, dc);
    return colour;
  };
  paintAll();
  ASSERT_EQ(shown(frame), RGB(255, 0, 0));
  ASSERT_EQ(shown(box), RGB(255, 0, 0));
  // The depths 32, 8 and 16 each differ from the one before, so every step is a change of depth,
  // and the loop ends back at the default 16.
  for (const int bits : {32, 8, 16}) {
    ASSERT_EQ(Change(640, 480, bits), DISP_CHANGE_SUCCESSFUL) << bits;
    paintAll();
    EXPECT_EQ(shown(frame), RGB(255, 0, 0)) << bits;
    EXPECT_EQ(shown(box), RGB(255, 0, 0)) << bits;
  }
  DestroyWindow(frame);
  UnregisterClassA("PaintsRed", nullptr);
}

TEST(EnumWindows, ReachesTheWindowsOfEveryThread) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "EnumWindowsTest";
  RegisterClassA(&windowClass);
  HWND mine = CreateWindowA("EnumWindowsTest", "mine", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The other thread keeps its window until told: a thread's windows go with it.
  HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND theirs = nullptr;
  // The other thread holds its window open until `done` is set, because its windows would go when
  // it ends; `created` makes the main thread wait until the window exists.
  std::thread other([&] {
    theirs = CreateWindowA("EnumWindowsTest", "theirs", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetEvent(created);
    WaitForSingleObject(done, INFINITE);
    DestroyWindow(theirs);
  });
  WaitForSingleObject(created, INFINITE);
  std::vector<HWND> seen;
  // The callback appends each handle to the vector passed through LPARAM and returns TRUE so
  // enumeration runs to the end.
  EXPECT_TRUE(EnumWindows(
      [](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen)));
  SetEvent(done);
  other.join();
  ASSERT_GE(seen.size(), 2u);
  // Expects this thread's window to be listed before the other thread's.
  EXPECT_LT(std::find(seen.begin(), seen.end(), mine), std::find(seen.begin(), seen.end(), theirs));
  // A window not found gives end(), which would also pass the comparison above, so presence is
  // checked on its own.
  EXPECT_NE(std::find(seen.begin(), seen.end(), theirs), seen.end());
  EXPECT_FALSE(IsIconic(mine));
  DestroyWindow(mine);
  CloseHandle(created);
  CloseHandle(done);
  UnregisterClassA("EnumWindowsTest", nullptr);
}

}  // namespace
