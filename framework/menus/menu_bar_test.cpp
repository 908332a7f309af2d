// The menu bar from the tests' menus library over the frame window: the
// gestures that show and hide its popup, commands through accelerators and
// the menu, item states, the window's port moved from under the popup, and
// what a missing library or menu leaves; items added, renamed and deleted
// in the frame window's own menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/event_codes.h"
#include "app/frame_window_test_support.h"
#include "items/window_item.h"
#include "menus/menu_bar.h"
#include "pages/port_scope.h"
#include "platform/testing/desktop.h"
#include "win/user.h"

namespace {

namespace hooks = platform::test_hooks;

// Built beside the tests from testing/test_menus.rsrc.
constexpr const char* kTestMenus = "TESTMENUS.DLL";
constexpr std::int16_t kMenuId = 1000;
constexpr std::int16_t kNewGame = 1005;
constexpr std::int16_t kOpen = 1002;
constexpr std::int16_t kQuit = 1001;
constexpr std::int16_t kTransitions = 5001;

constexpr hooks::ScriptedKey kCtrl{VK_CONTROL, 0x1D, false, VK_LCONTROL};
constexpr hooks::ScriptedKey kSpace{VK_SPACE, 0x39};
constexpr hooks::ScriptedKey kN{'N', 0x31};
constexpr hooks::ScriptedKey kAlt{VK_MENU, 0x38, false, VK_LMENU};
constexpr hooks::ScriptedKey kEscape{VK_ESCAPE, 0x01};
constexpr hooks::ScriptedKey kDown{VK_DOWN, 0x50, true};
constexpr hooks::ScriptedKey kEnter{VK_RETURN, 0x1C};

// A point of the frame window's client area as mouse messages carry it.
constexpr LPARAM At(int x, int y) { return static_cast<LPARAM>(y) << 16 | (x & 0xFFFF); }

class MenuBarTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    ASSERT_EQ(application_->CreateMenuBarFromLibrary(kTestMenus, kMenuId), 0);
    menuBar_ = application_->GetMenuBar();
    ASSERT_NE(menuBar_, nullptr);
    // As every activation leaves it: gestures on, the popup hidden.
    menuBar_->SetAutoShow(kEventMouseDown, kEventMouseDown, kMenuBarKeyGestures | 0x4);
    // The engine's input lands in a receiver.
    application_->SetModalEntity(&engine_);
    Drain();
    Heard();
    Input();
  }
  void TearDown() override {
    application_->SetModalEntity(nullptr);
    FrameWindowTest::TearDown();
  }

  // The codes the controller (the menu target) was handed since the last
  // call, Null Events left out.
  std::vector<std::int16_t> Heard() {
    Drain();
    gMessageQueue->DispatchAll();
    std::vector<std::int16_t> codes;
    for (const TMessage& message : controller_->messages) {
      if (message.code != kEventNull) codes.push_back(message.code);
    }
    controller_->messages.clear();
    return codes;
  }
  // The codes of the input events the engine took since the last call.
  std::vector<std::int16_t> Input() {
    Drain();
    gMessageQueue->DispatchAll();
    std::vector<std::int16_t> codes;
    for (const TMessage& message : engine_.received) codes.push_back(message.code);
    engine_.received.clear();
    return codes;
  }
  // The command ids of the menu commands the engine took.
  std::vector<std::int16_t> Commands() {
    Drain();
    gMessageQueue->DispatchAll();
    std::vector<std::int16_t> ids;
    for (const TMessage& message : engine_.received) {
      if (message.code == kEventMenuCommand) ids.push_back(message.shortParameter);
    }
    engine_.received.clear();
    return ids;
  }
  void Click(int x, int y) {
    SendMessageA(frame_, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(frame_, WM_LBUTTONUP, 0, At(x, y));
  }
  // Keys through the desktop, so that the keyboard state knows Ctrl.
  void CtrlAnd(const hooks::ScriptedKey& key) {
    hooks::ScriptKey(frame_, kCtrl, true);
    hooks::ScriptKey(frame_, key, true);
    hooks::ScriptKey(frame_, key, false);
    hooks::ScriptKey(frame_, kCtrl, false);
    Drain();
  }

  TMenuBar* menuBar_ = nullptr;
  framework::test_support::Receiver engine_;
};

TEST_F(MenuBarTest, ThePopupIsOneMenuBarHighAcrossTheScreen) {
  const HWND popup = menuBar_->GetMenuWindow();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(popup, frame_);
  EXPECT_EQ(GetMenu(popup), menuBar_->GetMenu());
  RECT box{};
  GetWindowRect(popup, &box);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right - box.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(box.bottom - box.top, menuBar_->GetHeight());
  EXPECT_EQ(menuBar_->GetHeight(), GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER) - 1);
  EXPECT_EQ(menuBar_->GetId(), kMenuId);
  EXPECT_EQ(menuBar_->GetOwner(), application_->GetMainWindow());
}

TEST_F(MenuBarTest, GesturesShowAndHideThePopupAndTellTheMenuTarget) {
  ASSERT_NE(application_->IsActive(), 0);
  struct Step {
    const char* gesture;
    std::function<void()> act;
    std::int16_t shown;
    std::vector<std::int16_t> heard;  // by the menu target
    std::vector<std::int16_t> input;  // by the engine
  };
  const std::vector<std::int16_t> none;
  const std::vector<std::int16_t> click{kEventMouseDown, kEventMouseUp};
  const std::vector<std::int16_t> release{kEventMouseUp};
  const std::vector<std::int16_t> keyUp{kEventKeyUp};
  const std::vector<std::int16_t> shown{kEventMenusShown};
  const std::vector<std::int16_t> hidden{kEventMenusHidden};
  const Step steps[] = {
      {"a click below the top row is the engine's", [&] { Click(100, 1); }, 0, none, click},
      {"a click on the top row shows the popup", [&] { Click(100, 0); }, 1, shown, release},
      {"the next click anywhere hides it", [&] { Click(300, 200); }, 0, hidden, release},
      // The space's release is an ordinary key up.
      {"Ctrl+space shows it", [&] { CtrlAnd(kSpace); }, 1, shown, keyUp},
      // The shown popup has the keyboard: the releases are its own.
      {"Ctrl+space hides it", [&] { CtrlAnd(kSpace); }, 0, hidden, none},
      {"a click on the top row shows it again", [&] { Click(100, 0); }, 1, shown, release},
      {"a click hides it again", [&] { Click(300, 200); }, 0, hidden, release},
      {"a double click on the top row shows it",
       [&] { SendMessageA(frame_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(10, 0)); }, 1, shown, none},
      {"a mouse move changes nothing", [&] { SendMessageA(frame_, WM_MOUSEMOVE, 0, At(10, 0)); }, 1, none, none},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Heard(), step.heard) << step.gesture;
    EXPECT_EQ(Input(), step.input) << step.gesture;
    EXPECT_EQ(menuBar_->IsShown(), step.shown) << step.gesture;
    EXPECT_EQ(IsWindowVisible(menuBar_->GetMenuWindow()) != 0, step.shown != 0) << step.gesture;
  }
}

// Keys pressed and released through the desktop.
void Press(HWND window, std::initializer_list<hooks::ScriptedKey> keys) {
  for (const hooks::ScriptedKey& key : keys) {
    hooks::ScriptKey(window, key, true);
    hooks::ScriptKey(window, key, false);
  }
}

bool Contains(const std::vector<std::int16_t>& codes, std::int16_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST_F(MenuBarTest, ALoneAltShowsThePopupWithItsMenuTakingTheKeyboardAndTheNextHidesIt) {
  // The menu runs on the program's one message pump: the keys after the
  // Alt choose the first item of the first menu.
  Press(frame_, {kAlt, kDown, kEnter});
  Drain();
  EXPECT_EQ(menuBar_->IsShown(), 1);
  EXPECT_EQ(Heard(), (std::vector<std::int16_t>{kEventMenusShown}));
  EXPECT_EQ(Commands(), (std::vector<std::int16_t>{kNewGame}));
  // The next lone Alt hides the popup and leaves no menu waiting for keys.
  Press(frame_, {kAlt});
  Drain();
  EXPECT_EQ(menuBar_->IsShown(), 0);
  EXPECT_EQ(Heard(), (std::vector<std::int16_t>{kEventMenusHidden}));
  // (A menu left running unseen would take the N, and the Escape would end
  // it: the test fails instead of waiting for keys.)
  Press(frame_, {kN, kEscape});
  const std::vector<std::int16_t> input = Input();
  EXPECT_TRUE(Contains(input, kEventKeyDown)) << "a key after the menu hid reaches the engine";
  // Escape leaves the menu but not the popup.
  Press(frame_, {kAlt, kEscape});
  Drain();
  EXPECT_EQ(menuBar_->IsShown(), 1);
  EXPECT_FALSE(Contains(Input(), kEventKeyDown));
}

TEST_F(MenuBarTest, ShownInTheBackgroundTheMenuTargetHearsOnlyOfTheHiding) {
  ASSERT_EQ(application_->Suspend(), 0);
  Click(100, 0);
  EXPECT_EQ(menuBar_->IsShown(), 1);
  EXPECT_EQ(Heard(), std::vector<std::int16_t>{});
  // Coming back puts the menu bar into auto-show mode again: hidden.
  application_->Resume();
  EXPECT_EQ(menuBar_->IsShown(), 0);
  EXPECT_EQ(Heard(), (std::vector<std::int16_t>{kEventMenusHidden}));
}

TEST_F(MenuBarTest, CommandsArriveAsEvent113FromAcceleratorsAndTheMenu) {
  CtrlAnd(kN);
  EXPECT_EQ(Commands(), (std::vector<std::int16_t>{kNewGame}));
  // A command chosen in the popup's menu goes through the frame window.
  SendMessageA(menuBar_->GetMenuWindow(), WM_COMMAND, kQuit, 0);
  EXPECT_EQ(Commands(), (std::vector<std::int16_t>{kQuit}));
  // A control's notification is no command.
  SendMessageA(frame_, WM_COMMAND, 7, 0x1234);
  EXPECT_EQ(Commands(), std::vector<std::int16_t>{});
}

TEST_F(MenuBarTest, ItemStatesAnswerWithWhatTheyWere) {
  struct Step {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t answer;
  };
  const Step steps[] = {
      {"disable an enabled item", [&] { return menuBar_->DisableItem(kNewGame); }, 1},
      {"disable it again", [&] { return menuBar_->DisableItem(kNewGame); }, 0},
      {"enable it", [&] { return menuBar_->EnableItem(kNewGame); }, static_cast<std::int32_t>(MF_GRAYED)},
      {"disable an item the menu greys", [&] { return menuBar_->DisableItem(kOpen); }, 0},
      {"uncheck a checked item", [&] { return menuBar_->CheckItem(kTransitions, 0); }, 1},
      {"uncheck it again", [&] { return menuBar_->CheckItem(kTransitions, 0); }, 0},
      {"check it", [&] { return menuBar_->CheckItem(kTransitions, 1); }, 0},
      {"disable an unknown item", [&] { return menuBar_->DisableItem(4242); }, -1},
      {"check an unknown item", [&] { return menuBar_->CheckItem(4242, 1); }, -1},
      {"enable an unknown item", [&] { return menuBar_->EnableItem(4242); }, -1},
  };
  for (const Step& step : steps) EXPECT_EQ(step.call(), step.answer) << step.what;
  const HMENU menu = menuBar_->GetMenu();
  EXPECT_EQ(GetMenuState(menu, kNewGame, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(menu, kTransitions, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  application_->EnableMenuItem(kOpen);
  EXPECT_EQ(GetMenuState(menu, kOpen, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(MenuBarTest, ASecondPopupMenuBarFailsAndStaysAsItWas) {
  // The popup's class is the first menu bar's: the second cannot register
  // it, and keeps neither the owner nor the menu it was given.
  TMenuBar second(application_.get());
  EXPECT_EQ(second.CreateMenuWindow(kTestMenus, kMenuId, 20, application_->GetMainWindow()), 1);
  EXPECT_EQ(second.GetOwner(), nullptr);
  EXPECT_EQ(second.GetMenu(), nullptr);
  EXPECT_EQ(second.GetMenuWindow(), nullptr);
  EXPECT_EQ(second.GetBounds().right, 0);
  EXPECT_NE(second.GetId(), kMenuId);
  // The first goes on as before.
  Click(100, 0);
  EXPECT_EQ(menuBar_->IsShown(), 1);
}

TEST_F(MenuBarTest, FlagsKeepTheCallersBitsApartFromTheModeBits) {
  const std::int32_t before = menuBar_->GetFlags();
  EXPECT_EQ(menuBar_->SetFlags(0, 0x30 | 0x2, 0), before);
  EXPECT_EQ(menuBar_->GetFlags() & kMenuBarEnabled, 0);
  EXPECT_EQ(menuBar_->GetFlags() & 0x30, 0x30);
  EXPECT_EQ(menuBar_->GetFlags() & kMenuBarKeyGestures, before & kMenuBarKeyGestures);
  menuBar_->SetFlags(1, 0, 0x10);
  EXPECT_EQ(menuBar_->GetFlags() & 0x30, 0x20);
  EXPECT_EQ(menuBar_->GetFlags() & kMenuBarEnabled, kMenuBarEnabled);
  // Show leaves auto-show mode: the gestures no longer hide it.
  menuBar_->Show();
  EXPECT_EQ(menuBar_->GetFlags() & kMenuBarAutoShow, 0);
  Click(300, 200);
  EXPECT_EQ(menuBar_->IsShown(), 1);
}

// A menu as text: a command as its id and text, a sub-menu as its text and
// its items in brackets, e.g. "&File[1001 &Quit] 2001 &Help".
std::string Layout(HMENU menu) {
  std::string layout;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (!layout.empty()) layout += ' ';
    if (const HMENU sub = GetSubMenu(menu, i)) {
      layout += std::string(text) + "[" + Layout(sub) + "]";
    } else {
      layout += std::to_string(GetMenuItemID(menu, i)) + " " + text;
    }
  }
  return layout;
}

TEST_F(MenuBarTest, ItemEditsNeedTheFrameWindowsOwnMenu) {
  // The edits work on the frame window's own menu, which a menu bar from
  // the library does not give it.
  ASSERT_EQ(GetMenu(frame_), nullptr);
  const std::string before = Layout(menuBar_->GetMenu());
  menuBar_->InsertItem(0, 2001, -1, "&Help");
  menuBar_->InsertItem(0, 2002, kQuit, "&Save");
  menuBar_->SetItemText(kNewGame, "&Renamed");
  menuBar_->DeleteItem(kQuit);
  EXPECT_EQ(Layout(menuBar_->GetMenu()), before);
}

// Hears how the menu bar moved the frame window's port.
class MenuShiftListener : public TWindowItem {
 public:
  MenuShiftListener() : TWindowItem(nullptr, 0) {}
  void OnMenuShift(std::int16_t dx, std::int16_t dy, std::int16_t mode) override { shifts.push_back({dx, dy, mode}); }
  std::vector<std::array<int, 3>> shifts;
};

// Where the port's logical top-left lands in device pixels.
Point DeviceTopLeft(GfxPort* port) {
  const PortScope scope(port);
  Point point{0, 0};
  EXPECT_TRUE(scope.Ready());
  EXPECT_EQ(gfxLocalToGlobal(&point), 0);
  return point;
}

TEST_F(MenuBarTest, AdjustingThePortMovesItUpUnderTheShownPopupAndTellsTheRedrawClients) {
  GfxPort* windowPort = application_->GetMainWindow()->GetPort();
  ASSERT_NE(windowPort, nullptr);
  const int height = application_->GetMenuHeight();
  ASSERT_GT(height, 0);
  MenuShiftListener client;
  application_->AddRedrawClient(&client);
  // Another port is current while the menu bar adjusts the window's.
  GfxPort* other = gfxCreateMemoryPort(8, 8, kGfxScreenDepth, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(gfxLockPort(other), 0);
  const GfxPort* before = gfxSetPort(other);
  const Point home = DeviceTopLeft(windowPort);

  struct Step {
    const char* what;
    std::function<void()> act;
    int top;  // the port's top in device pixels
    std::array<int, 3> heard;
  };
  const Step steps[] = {
      {"hidden: the port stays", [] {}, home.y, {0, height, 1}},
      {"shown: the port goes up by the menu's height", [&] { Click(100, 0); }, home.y - height, {0, -2 * height, 1}},
      // The move starts from the window's own rect each time.
      {"shown, adjusted again: no further", [] {}, home.y - height, {0, -2 * height, 1}},
      {"hidden again: the port is back", [&] { Click(300, 200); }, home.y, {0, height, 1}},
  };
  for (const Step& step : steps) {
    step.act();
    menuBar_->AdjustPortForMenu();
    EXPECT_EQ(gfxGetPort(), other) << step.what;
    const Point topLeft = DeviceTopLeft(windowPort);
    EXPECT_EQ(topLeft.y, step.top) << step.what;
    EXPECT_EQ(topLeft.x, home.x) << step.what;
    EXPECT_EQ(client.shifts, (std::vector<std::array<int, 3>>{step.heard})) << step.what;
    client.shifts.clear();
  }
  gfxSetPort(const_cast<GfxPort*>(before));
  gfxUnlockPort(other);
  gfxDisposePort(other);
}

using MenuBarMissingTest = framework::test_support::FrameWindowTest;

TEST_F(MenuBarMissingTest, WithoutTheLibraryOrItsMenuTheProgramRunsWithoutAMenu) {
  struct Case {
    const char* what;
    const char* library;
    std::int16_t menuId;
  };
  const Case cases[] = {{"no such library", "NOSUCHMENUS.DLL", kMenuId}, {"no such menu", kTestMenus, 999}};
  for (const Case& c : cases) {
    EXPECT_EQ(application_->CreateMenuBarFromLibrary(c.library, c.menuId), 1) << c.what;
    EXPECT_EQ(application_->GetMenuBar(), nullptr) << c.what;
    // Input still reaches the engine, the top row included.
    framework::test_support::Receiver engine;
    application_->SetModalEntity(&engine);
    SendMessageA(frame_, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 0));
    SendMessageA(frame_, WM_LBUTTONUP, 0, At(100, 0));
    Drain();
    gMessageQueue->DispatchAll();
    application_->SetModalEntity(nullptr);
    ASSERT_EQ(engine.received.size(), 2u) << c.what;
    EXPECT_EQ(engine.received[0].code, kEventMouseDown) << c.what;
  }
  // What the failures made was given back: the library and its menu load
  // again, and the popup's class registers again.
  EXPECT_EQ(application_->CreateMenuBarFromLibrary(kTestMenus, kMenuId), 0);
  EXPECT_NE(application_->GetMenuBar(), nullptr);
  // A second menu bar takes the place of the first.
  EXPECT_EQ(application_->CreateMenuBarFromLibrary(kTestMenus, kMenuId), 0);
  EXPECT_EQ(application_->CreateMenuBarFromLibrary(kTestMenus, 0), 0);
  ASSERT_NE(application_->GetMenuBar(), nullptr);
  delete application_->GetMenuBar();
  EXPECT_EQ(application_->GetMenuBar(), nullptr);
}

TEST_F(MenuBarMissingTest, TheProgramsOwnMenuLivesInTheFrameWindow) {
  EXPECT_EQ(application_->CreateMenuBar(4242), 1);
  EXPECT_EQ(application_->GetMenuBar(), nullptr);
  ASSERT_EQ(application_->CreateMenuBar(128), 0);
  TMenuBar* menuBar = application_->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->GetMenuWindow(), frame_);
  EXPECT_NE(menuBar->GetAccelerators(), nullptr);
  // SC_KEYMENU on the frame window's own menu is not sent back to it.
  SendMessageA(frame_, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(menuBar->DisableItem(kQuit), 1);
}

// The program's own menu shown in the frame window, where the item edits
// work.
class FrameMenuTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    ASSERT_EQ(application_->CreateMenuBar(128), 0);
    menuBar_ = application_->GetMenuBar();
    ASSERT_NE(menuBar_, nullptr);
    ASSERT_TRUE(SetMenu(frame_, menuBar_->GetMenu()));
    Drain();
  }
  void TearDown() override {
    // The menu is the menu bar's to destroy.
    SetMenu(frame_, nullptr);
    FrameWindowTest::TearDown();
  }

  struct Edit {
    const char* what;
    std::function<void()> act;
    const char* layout;  // the frame window's menu after it
    bool barRedrawn;     // what the bar shows changed
  };
  // Each edit, then the menu it left and whether the bar on the screen was
  // drawn again (only the top level shows on the bar).
  void Run(std::initializer_list<Edit> edits) {
    for (const Edit& edit : edits) {
      const std::vector<std::uint32_t> before = BarOnScreen();
      edit.act();
      Drain();
      EXPECT_EQ(Layout(GetMenu(frame_)), edit.layout) << edit.what;
      EXPECT_EQ(BarOnScreen() != before, edit.barRedrawn) << edit.what;
    }
  }
  std::vector<std::uint32_t> BarOnScreen() const {
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(frame_, &frame)) return {};
    const auto rows = static_cast<std::size_t>(std::min(GetSystemMetrics(SM_CYMENU), frame.height));
    return {frame.pixels.begin(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(rows * frame.width)};
  }

  TMenuBar* menuBar_ = nullptr;
};

TEST_F(FrameMenuTest, ItemsAreInsertedAtTheEndOrBeforeACommandWhenTheSubMenuExists) {
  ASSERT_EQ(Layout(GetMenu(frame_)), "&File[1001 &Quit]");
  const auto insert = [&](std::int32_t subMenu, std::int32_t id, std::int32_t position, const char* text) {
    return [=, this] { menuBar_->InsertItem(subMenu, id, position, text); };
  };
  Run({
      {"position -1: at the end of the bar", insert(0, 2001, -1, "&Help"), "&File[1001 &Quit] 2001 &Help", true},
      // Otherwise the position is a command, found in whichever sub-menu
      // holds it.
      {"before a command", insert(0, 2002, kQuit, "&Save"), "&File[2002 &Save 1001 &Quit] 2001 &Help", false},
      {"the index names a command, not a sub-menu", insert(1, 2003, -1, "&Gone"),
       "&File[2002 &Save 1001 &Quit] 2001 &Help", false},
      {"no item at the index", insert(5, 2004, -1, "&Gone"), "&File[2002 &Save 1001 &Quit] 2001 &Help", false},
      {"a negative index", insert(-1, 2005, -1, "&Gone"), "&File[2002 &Save 1001 &Quit] 2001 &Help", false},
  });
}

TEST_F(FrameMenuTest, ItemsAreRenamedAndDeletedByCommand) {
  menuBar_->InsertItem(0, 2001, -1, "&Help");
  menuBar_->InsertItem(0, 2002, kQuit, "&Save");
  Drain();
  ASSERT_EQ(Layout(GetMenu(frame_)), "&File[2002 &Save 1001 &Quit] 2001 &Help");
  Run({
      {"rename a command on the bar", [&] { menuBar_->SetItemText(2001, "&Manual"); },
       "&File[2002 &Save 1001 &Quit] 2001 &Manual", true},
      {"rename a command in a sub-menu", [&] { menuBar_->SetItemText(kQuit, "E&xit"); },
       "&File[2002 &Save 1001 E&xit] 2001 &Manual", false},
      {"rename an unknown command", [&] { menuBar_->SetItemText(4242, "&Gone"); },
       "&File[2002 &Save 1001 E&xit] 2001 &Manual", false},
      {"delete an unknown command", [&] { menuBar_->DeleteItem(4242); }, "&File[2002 &Save 1001 E&xit] 2001 &Manual",
       false},
      {"delete a command in a sub-menu", [&] { menuBar_->DeleteItem(2002); }, "&File[1001 E&xit] 2001 &Manual", false},
      {"delete the command on the bar", [&] { menuBar_->DeleteItem(2001); }, "&File[1001 E&xit]", true},
  });
}

}  // namespace
