// The SDL driver under SDL's dummy video driver: the windows are composed
// on the emulated screen, which one SDL window shows scaled; SDL's events
// become the windows' messages, the pointer mapped back onto the screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/screen_fit.h"
#include "platform/testing/desktop.h"
#include "platform/testing/environment.h"
#include "sdl/sdl_cursors.h"
#include "sdl/sdl_windows.h"
#include "user/input/key_characters.h"
#include "user/user_test_support.h"
#include "win/gdi.h"

namespace platform::sdl {
namespace {

using platform::test_support::ScopedEnvironment;
using platform::user::test::DrainQueue;
using platform::user::test::ReceivedLog;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

class SdlDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::UseDesktopDriver("sdl"));
    // In a window, which the tests size as a display of their choice.
    windowed_.emplace("VELMOR_WINDOWED", "1");
    window_.emplace(CreateWindowExA(0, class_.name(), "sdl test", WS_OVERLAPPEDWINDOW, 100, 50, 320, 200, nullptr,
                                    nullptr, nullptr, nullptr));
    ShowWindow(*window_, SW_SHOW);
    desktopWindow_ = DesktopWindowOf(*window_);
    ASSERT_NE(desktopWindow_, nullptr);
    DrainQueue();  // also takes what SDL said about the new window
    ReceivedLog::Take();
  }
  void TearDown() override {
    window_.reset();
    DrainQueue();
    platform::user::ForgetLearntCharacters();
    platform::test_hooks::RecordPresentedFrames(false);
    EXPECT_TRUE(platform::test_hooks::UseDesktopDriver("null"));
  }

  Uint32 Id() const { return SDL_GetWindowID(desktopWindow_); }

  // Where a point of the emulated screen shows in the SDL window: the
  // middle of the display pixels of that screen pixel.
  POINT DisplayPointOf(POINT screen) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(desktopWindow_, &width, &height);
    const desktop::Placement placed = desktop::FitScreen(640, 480, width, height);
    return POINT{placed.x + static_cast<LONG>((2 * screen.x + 1) * placed.width / (2 * 640)),
                 placed.y + static_cast<LONG>((2 * screen.y + 1) * placed.height / (2 * 480))};
  }
  POINT DisplayPointOfClient(HWND window, POINT client) const {
    ClientToScreen(window, &client);
    return DisplayPointOf(client);
  }

  void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = KMOD_NUM;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = Id();
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushButton(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = Id();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = Id();
    event.motion.x = x;
    event.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = Id();
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  static std::vector<MSG> TakeMessages() {
    std::vector<MSG> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_PAINT) {
        ValidateRect(msg.hwnd, nullptr);
        continue;
      }
      messages.push_back(msg);
      TranslateMessage(&msg);
    }
    return messages;
  }

  ScopedClass class_{"SdlDriverTest", platform::user::test::RecordingProcedure};
  std::optional<ScopedEnvironment> windowed_;
  std::optional<ScopedWindow> window_;
  SDL_Window* desktopWindow_ = nullptr;
};

TEST_F(SdlDriverTest, KeysTextAndPointerBecomeMessages) {
  // The US semicolon key typed o-umlaut on this desktop.
  PushKey(SDL_SCANCODE_SEMICOLON, true);
  PushText("\xC3\xB6");
  PushKey(SDL_SCANCODE_RIGHT, false);
  const POINT shown = DisplayPointOfClient(*window_, POINT{10, 20});
  PushMotion(shown.x, shown.y);
  PushButton(true, shown.x, shown.y);
  std::vector<std::pair<UINT, WPARAM>> got;
  std::vector<LPARAM> lParams;
  for (const MSG& msg : TakeMessages()) {
    got.emplace_back(msg.message, msg.wParam);
    lParams.push_back(msg.lParam);
  }
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_OEM_1}, {WM_CHAR, 0xF6}, {WM_KEYUP, VK_RIGHT}, {WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}};
  ASSERT_EQ(got, expected);
  EXPECT_EQ(lParams[0], 1 | (0x27 << 16));
  EXPECT_EQ(lParams[2], static_cast<LPARAM>(1u | (0x4Du << 16) | (1u << 24) | (1u << 30) | (1u << 31)));
  EXPECT_EQ(lParams[4], MAKELONG(10, 20));
}

TEST_F(SdlDriverTest, FocusAndClosingReachTheWindow) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  TakeMessages();
  EXPECT_EQ(GetActiveWindow(), window_->get());
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  const std::vector<MSG> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, WM_CLOSE);
}

TEST_F(SdlDriverTest, TheScreenIsDrawnScaledIntoTheDesktopWindowWithBars) {
  platform::test_hooks::RecordPresentedFrames(true);
  HDC dc = GetDC(*window_);
  const RECT all{0, 0, 320, 200};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(*window_, dc);
  // A desktop 600 x 360, smaller than the screen: the 640 x 480 screen
  // shrunk to 480 x 360, centred.
  SDL_SetWindowSize(desktopWindow_, 600, 360);
  TakeMessages();
  platform::test_hooks::PresentedFrame frame;
  ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(*window_, &frame));
  ASSERT_EQ(frame.width, 600);
  ASSERT_EQ(frame.height, 360);
  auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 600 + x]; };
  // The client area's corners at its place on the screen, scaled by 3/4;
  // black beyond the window.
  POINT topLeft{0, 0};
  POINT bottomRight{320, 200};
  ClientToScreen(*window_, &topLeft);
  ClientToScreen(*window_, &bottomRight);
  RECT rect{};
  GetWindowRect(*window_, &rect);
  EXPECT_EQ(at(60 + topLeft.x * 3 / 4 + 2, topLeft.y * 3 / 4 + 2), 0x00FF00u);
  EXPECT_EQ(at(60 + bottomRight.x * 3 / 4 - 2, bottomRight.y * 3 / 4 - 2), 0x00FF00u);
  EXPECT_EQ(at(60 + rect.left * 3 / 4 - 2, topLeft.y * 3 / 4 + 10), 0u);
  EXPECT_EQ(at(60 + rect.right * 3 / 4 + 2, topLeft.y * 3 / 4 + 10), 0u);
  EXPECT_EQ(at(60 + topLeft.x * 3 / 4 + 10, rect.bottom * 3 / 4 + 2), 0u);
  // The bars beside the screen.
  EXPECT_EQ(at(59, 180), 0u);
  EXPECT_EQ(at(540, 180), 0u);
}

TEST_F(SdlDriverTest, FramesAreReadBackOnlyWhenAskedFor) {
  HDC dc = GetDC(*window_);
  PatBlt(dc, 0, 0, 320, 200, WHITENESS);
  ReleaseDC(*window_, dc);
  TakeMessages();
  platform::test_hooks::PresentedFrame frame;
  EXPECT_FALSE(platform::test_hooks::LastPresentedFrame(*window_, &frame));
}

// The screen fills the real display unless the layer's setting asks for a
// window, which then has the emulated screen's size.
TEST(SdlScreenTest, FullScreenUnlessTheSettingAsksForAWindow) {
  struct Case {
    const char* setting;
    bool fullScreen;
  };
  const Case cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"yes", false}};
  platform::user::test::ScopedClass windowClass{"SdlScreenTest", platform::user::test::RecordingProcedure};
  for (const Case& c : cases) {
    ScopedEnvironment setting("VELMOR_WINDOWED", c.setting);
    ASSERT_TRUE(platform::test_hooks::UseDesktopDriver("sdl"));
    {
      ScopedWindow window(CreateWindowExA(0, windowClass.name(), "screen", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                          nullptr, nullptr));
      ShowWindow(window, SW_SHOW);
      SDL_Window* screen = DesktopWindowOf(window);
      ASSERT_NE(screen, nullptr);
      const bool fullScreen =
          (SDL_GetWindowFlags(screen) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
      EXPECT_EQ(fullScreen, c.fullScreen) << (c.setting != nullptr ? c.setting : "unset");
      // Full screen the window covers the display; in a window it has the
      // emulated screen's size.
      SDL_Rect display{};
      ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
      int width = 0;
      int height = 0;
      SDL_GetWindowSize(screen, &width, &height);
      EXPECT_EQ(width, c.fullScreen ? display.w : 640);
      EXPECT_EQ(height, c.fullScreen ? display.h : 480);
    }
    DrainQueue();
    EXPECT_TRUE(platform::test_hooks::UseDesktopDriver("null"));
  }
}

// Every top-level window of the program lies on the one screen at its
// place, the newest on top, and a click on the real display reaches the
// window under it at the screen point it covers.
TEST_F(SdlDriverTest, WindowsShareTheScreenAndClicksLandUnderThePointer) {
  platform::test_hooks::RecordPresentedFrames(true);
  ScopedWindow popup(
      CreateWindowExA(0, class_.name(), "popup", WS_POPUP, 400, 300, 100, 80, nullptr, nullptr, nullptr, nullptr));
  ShowWindow(popup, SW_SHOW);
  EXPECT_EQ(DesktopWindowOf(popup), desktopWindow_);
  for (auto [window, colour] : {std::pair{window_->get(), RGB(0, 255, 0)}, std::pair{popup.get(), RGB(255, 0, 0)}}) {
    HDC dc = GetDC(window);
    RECT all{};
    GetClientRect(window, &all);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }
  // A 1920 x 1080 display: the screen doubled, 1280 x 960 at (320, 60).
  SDL_SetWindowSize(desktopWindow_, 1920, 1080);
  TakeMessages();
  platform::test_hooks::PresentedFrame frame;
  ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(popup, &frame));
  ASSERT_EQ(frame.width, 1920);
  ASSERT_EQ(frame.height, 1080);
  auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 1920 + x]; };
  EXPECT_EQ(at(320 + 2 * 400, 60 + 2 * 300), 0xFF0000u);
  EXPECT_EQ(at(320 + 2 * 500 - 1, 60 + 2 * 380 - 1), 0xFF0000u);
  EXPECT_EQ(at(320 + 2 * 500, 60 + 2 * 300), 0u);
  POINT inMain{30, 30};
  ClientToScreen(*window_, &inMain);
  EXPECT_EQ(at(320 + 2 * inMain.x, 60 + 2 * inMain.y), 0x00FF00u);
  EXPECT_EQ(at(319, 500), 0u);

  struct Click {
    POINT display;
    HWND target;
    POINT client;
  };
  POINT mainOrigin{0, 0};
  ClientToScreen(*window_, &mainOrigin);
  const Click clicks[] = {
      {{320 + 2 * 410, 60 + 2 * 305}, popup, {10, 5}},
      {{320 + 2 * 410 + 1, 60 + 2 * 305 + 1}, popup, {10, 5}},
      {{320 + 2 * 499 + 1, 60 + 2 * 379 + 1}, popup, {99, 79}},
      {{320 + 2 * (mainOrigin.x + 7), 60 + 2 * (mainOrigin.y + 9)}, *window_, {7, 9}},
  };
  for (const Click& click : clicks) {
    PushButton(true, click.display.x, click.display.y);
    PushButton(false, click.display.x, click.display.y);
    const std::vector<MSG> messages = TakeMessages();
    const auto down =
        std::find_if(messages.begin(), messages.end(), [](const MSG& msg) { return msg.message == WM_LBUTTONDOWN; });
    ASSERT_NE(down, messages.end()) << click.display.x << "," << click.display.y;
    EXPECT_EQ(down->hwnd, click.target) << click.display.x << "," << click.display.y;
    EXPECT_EQ(down->lParam, MAKELONG(click.client.x, click.client.y)) << click.display.x << "," << click.display.y;
  }
}

// A drawn cursor covers the real pixels the screen pixels under it cover,
// as it looked on the emulated screen: made at the screen's scale, and
// made again when the desktop window's size changes it.
TEST_F(SdlDriverTest, DrawnCursorsAreMadeAtTheScreensScaleAndAgainWhenItChanges) {
  // 16 x 12, hot spot at (7, 0): a solid black block.
  std::vector<BYTE> andPlane(2 * 12, 0x00);
  std::vector<BYTE> xorPlane(2 * 12, 0x00);
  HCURSOR drawn = CreateCursor(nullptr, 7, 0, 16, 12, andPlane.data(), xorPlane.data());
  ASSERT_NE(drawn, nullptr);
  HCURSOR previous = SetCursor(drawn);
  struct Case {
    int displayWidth, displayHeight;
    int width, height, hotX;
  };
  const Case cases[] = {{640, 480, 16, 12, 7}, {1920, 1080, 32, 24, 14}, {480, 360, 12, 9, 5}, {640, 480, 16, 12, 7}};
  for (const Case& c : cases) {
    SDL_SetWindowSize(desktopWindow_, c.displayWidth, c.displayHeight);
    TakeMessages();
    const desktop::CursorShape* shown = ShownDrawnPointer();
    ASSERT_NE(shown, nullptr) << c.displayWidth;
    EXPECT_EQ(shown->width, c.width) << c.displayWidth;
    EXPECT_EQ(shown->height, c.height) << c.displayWidth;
    EXPECT_EQ(shown->hotX, c.hotX) << c.displayWidth;
    EXPECT_EQ(shown->hotY, 0) << c.displayWidth;
  }
  // The desktop's own cursors are not drawn ones.
  SetCursor(previous != nullptr ? previous : LoadCursorA(nullptr, IDC_ARROW));
  TakeMessages();
  EXPECT_EQ(ShownDrawnPointer(), nullptr);
  DestroyCursor(drawn);
}

// A program that wants 640 x 480 while it is in front and gives the player
// back a 1024 x 768 screen when it is not, and drops the input waiting for
// it when it comes back, as the game does, shown full screen: the two
// screens lie differently on the display. The click that brings the
// program back, press and release, lands where the pointer lies over the
// screen it comes back to, whether it comes alone or after the desktop's
// word that the program has the focus, handled in the same look, or its
// release comes while the program is coming back (a quick tap); and in a
// program that does not look at its messages as it comes back, so that
// nothing shows the new screen before the press is placed on it.
namespace switching {

bool& DropsWaitingInput() {
  static bool drops = true;
  return drops;
}

// Run as the program comes back, before it drops its waiting input.
std::function<void()>& WhileComingBack() {
  static std::function<void()> run;
  return run;
}

void SwitchTo(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL) << width << " x " << height;
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATEAPP) {
    if (wParam == 0) {
      SwitchTo(1024, 768);
      return 0;
    }
    SwitchTo(640, 480);
    if (WhileComingBack()) std::exchange(WhileComingBack(), nullptr)();
    MSG waiting;
    while (DropsWaitingInput() && PeekMessageA(&waiting, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
    return 0;
  }
  return platform::user::test::RecordingProcedure(window, message, wParam, lParam);
}

}  // namespace switching

TEST(SdlScreenTest, TheClickThatBringsTheProgramBackLandsWhereThePointerIsOnTheScreenItComesBackTo) {
  struct Case {
    const char* what;
    bool focusFirst;
    bool releaseMeanwhile;
    bool dropsWaitingInput;
  };
  const Case cases[] = {{"the click alone", false, false, true},
                        {"the desktop's focus, then the click", true, false, true},
                        {"the release coming while the program comes back", false, true, true},
                        {"a program keeping its waiting input", false, false, false}};
  DEVMODEA found{};
  found.dmSize = sizeof found;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &found));
  ScopedClass windowClass{"SdlComingBack", switching::Procedure};
  for (const Case& c : cases) {
    switching::DropsWaitingInput() = c.dropsWaitingInput;
    ScopedEnvironment fullScreen("VELMOR_WINDOWED", nullptr);
    ASSERT_TRUE(platform::test_hooks::UseDesktopDriver("sdl"));
    {
      switching::SwitchTo(640, 480);
      ScopedWindow window(CreateWindowExA(0, windowClass.name(), "switching", WS_POPUP, 0, 0, 640, 480, nullptr,
                                          nullptr, nullptr, nullptr));
      ShowWindow(window, SW_SHOW);
      SDL_Window* screen = DesktopWindowOf(window);
      ASSERT_NE(screen, nullptr);
      int width = 0;
      int height = 0;
      SDL_GetWindowSize(screen, &width, &height);
      // The middle of the display pixels that show the screen's (100, 100).
      const desktop::Placement placed = desktop::FitScreen(640, 480, width, height);
      const int x = placed.x + (2 * 100 + 1) * placed.width / (2 * 640);
      const int y = placed.y + (2 * 100 + 1) * placed.height / (2 * 480);
      const Uint32 id = SDL_GetWindowID(screen);
      auto push = [id](SDL_Event event) {
        event.window.windowID = id;  // the same place in every event kind
        ASSERT_EQ(SDL_PushEvent(&event), 1);
      };
      SDL_Event focus{};
      focus.type = SDL_WINDOWEVENT;
      focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      push(focus);
      DrainQueue();
      ASSERT_EQ(GetActiveWindow(), nullptr) << c.what;

      // The player moves the pointer to the click's place meanwhile (a
      // program that keeps its input would get that move as well).
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = x;
      motion.motion.y = y;
      if (c.dropsWaitingInput) push(motion);
      if (c.focusFirst) {
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        push(focus);
      }
      SDL_Event button{};
      button.type = SDL_MOUSEBUTTONDOWN;
      button.button.button = SDL_BUTTON_LEFT;
      button.button.state = SDL_PRESSED;
      button.button.clicks = 1;
      button.button.x = x;
      button.button.y = y;
      push(button);
      button.type = SDL_MOUSEBUTTONUP;
      button.button.state = SDL_RELEASED;
      if (c.releaseMeanwhile) {
        switching::WhileComingBack() = [&] { push(button); };
      } else {
        push(button);
      }
      std::vector<std::pair<UINT, LPARAM>> clicks;
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
        if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_LBUTTONUP && msg.hwnd == window.get())
          clicks.emplace_back(msg.message, msg.lParam);
      }
      EXPECT_EQ(GetActiveWindow(), window.get()) << c.what;
      // The program back in front first sees where the pointer lies, as if
      // it had moved there while the program was in front: what shows
      // under the pointer (the game's inventory strip) is there for the
      // click.
      const std::vector<std::pair<UINT, LPARAM>> expected = {
          {WM_MOUSEMOVE, MAKELONG(100, 100)}, {WM_LBUTTONDOWN, MAKELONG(100, 100)}, {WM_LBUTTONUP, MAKELONG(100, 100)}};
      EXPECT_EQ(clicks, expected) << c.what;
      EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << c.what << ": the button is left down";
    }
    DrainQueue();
    EXPECT_TRUE(platform::test_hooks::UseDesktopDriver("null"));
  }
  switching::DropsWaitingInput() = true;
  ASSERT_EQ(ChangeDisplaySettingsA(&found, 0), DISP_CHANGE_SUCCESSFUL);
}

}  // namespace
}  // namespace platform::sdl
