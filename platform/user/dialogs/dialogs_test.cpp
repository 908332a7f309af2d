// Dialogs and message boxes drawn in the owner's window and answered by
// scripted keys and clicks through the null desktop, read back as their
// results, their controls' states and a few of their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop_test_support.h"
#include "platform/testing/desktop.h"
#include "user/dialogs/dialogs.h"
#include "user/messages/modal_loop.h"

namespace platform::user::test {
namespace {

using platform::desktop::test::kKeyA;
using platform::desktop::test::kLeftAlt;
using platform::desktop::test::kLeftShift;
using platform::test_hooks::ScriptedButton;
using platform::test_hooks::ScriptedKey;

constexpr ScriptedKey kEnter{VK_RETURN, 0x1C};
constexpr ScriptedKey kEscape{VK_ESCAPE, 0x01};
constexpr ScriptedKey kTab{VK_TAB, 0x0F};
constexpr ScriptedKey kKeyN{'N', 0x31};
constexpr ScriptedKey kKeyY{'Y', 0x15};
constexpr ScriptedKey kKeyO{'O', 0x18};

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

// What the owner does when a modal loop first waits: the test's script.
std::function<void(HWND modal)>& OnIdle() {
  static std::function<void(HWND)> onIdle;
  return onIdle;
}

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && OnIdle()) {
    // Once: the script runs, then the loop goes on with what it queued.
    auto script = std::exchange(OnIdle(), nullptr);
    script(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  return RecordingProcedure(window, message, wParam, lParam);
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.get(), nullptr);
    ShowWindow(owner_, SW_SHOW);
    ASSERT_TRUE(platform::test_hooks::ShownOnDesktop(owner_));
    SetFocus(owner_);
    DrainQueue();
    platform::test_hooks::AnswerMessageBoxesByInput(true);
  }
  void TearDown() override {
    platform::test_hooks::AnswerMessageBoxesByInput(false);
    OnIdle() = nullptr;
    DrainQueue();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
  }

  void Key(const ScriptedKey& key, bool down) { platform::test_hooks::ScriptKey(owner_, key, down); }
  void Press(const ScriptedKey& key) {
    Key(key, true);
    Key(key, false);
  }
  // Lower-case letters and tabs typed as the keyboard types them.
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      if (*c == '\t') {
        Press(kTab);
        continue;
      }
      Press(ScriptedKey{static_cast<std::uint8_t>(*c - 'a' + 'A'), 0});
      platform::test_hooks::ScriptText(std::string(1, *c).c_str());
    }
  }
  // A click at the middle of the window, in the owner's client coordinates.
  POINT MiddleOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(owner_, &point);
    return point;
  }
  void Click(POINT at) {
    platform::test_hooks::ScriptMouseButton(owner_, ScriptedButton::kLeft, true, at.x, at.y);
    platform::test_hooks::ScriptMouseButton(owner_, ScriptedButton::kLeft, false, at.x, at.y);
  }

  ScopedClass class_{"DialogOwner", OwnerProcedure};
  ScopedWindow owner_{CreateWindowExA(0, class_.name(), "owner", WS_OVERLAPPEDWINDOW, 40, 30, 400, 300, nullptr,
                                      nullptr, nullptr, nullptr)};
};

TEST_F(Dialogs, MessageBoxIsAnsweredByTheKeyboard) {
  struct Case {
    const char* what;
    UINT type;
    std::vector<ScriptedKey> keys;  // pressed and released in turn
    int answer;
  } const cases[] = {
      {"Enter is the first button", MB_YESNO, {kEnter}, IDYES},
      {"Tab to the second, Enter", MB_YESNO, {kTab, kEnter}, IDNO},
      {"Escape is Cancel", MB_OKCANCEL, {kEscape}, IDCANCEL},
      {"Escape without Cancel is No", MB_YESNO, {kEscape}, IDNO},
      {"Escape on OK alone is OK", MB_OK, {kEscape}, IDOK},
      {"a mnemonic letter alone", MB_YESNOCANCEL, {kKeyN}, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const ScriptedKey& key : c.keys) Press(key);
    EXPECT_EQ(MessageBoxA(owner_, "Save the game first?", "Velmor", c.type | MB_ICONQUESTION), c.answer);
  }
  // Alt and the letter.
  Key(kLeftAlt, true);
  Press(kKeyN);
  Key(kLeftAlt, false);
  EXPECT_EQ(MessageBoxA(owner_, "Quit?", "Velmor", MB_YESNO), IDNO);
  // Shift+Tab goes back round to the last button.
  Key(kLeftShift, true);
  Press(kTab);
  Key(kLeftShift, false);
  Press(kEnter);
  EXPECT_EQ(MessageBoxA(owner_, "Retry?", "Velmor", 0x0002), IDIGNORE);
}

TEST_F(Dialogs, MessageBoxIsAnsweredByTheMouseAndOnlyInsideIt) {
  HWND box = nullptr;
  OnIdle() = [&](HWND modal) {
    box = modal;
    // A click on the owner outside the box goes nowhere; a press on Yes
    // let go outside it is no click; then No.
    Click(POINT{2, 290});
    const POINT yes = MiddleOf(GetDlgItem(modal, IDYES));
    platform::test_hooks::ScriptMouseButton(owner_, ScriptedButton::kLeft, true, yes.x, yes.y);
    platform::test_hooks::ScriptMouseButton(owner_, ScriptedButton::kLeft, false, yes.x, yes.y + 100);
    Click(MiddleOf(GetDlgItem(modal, IDNO)));
  };
  ReceivedLog::Take();
  EXPECT_EQ(MessageBoxA(owner_, "Quit Velmor?", "Velmor", MB_YESNO), IDNO);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(IsWindow(box));
  const auto log = ReceivedLog::Take();
  const auto messages = ReceivedLog::MessagesOf(log, owner_);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_LBUTTONDOWN), 0);
}

TEST_F(Dialogs, MessageBoxIsDrawnInTheOwnersWindow) {
  platform::test_hooks::PresentedFrame frame;
  RECT dialog{};
  RECT yes{};
  RECT icon{};
  OnIdle() = [&](HWND modal) {
    platform::test_hooks::LastPresentedFrame(owner_, &frame);
    auto clientRect = [&](HWND window) {
      RECT rect{};
      GetWindowRect(window, &rect);
      POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
      ScreenToClient(owner_, &corners[0]);
      ScreenToClient(owner_, &corners[1]);
      return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    };
    dialog = clientRect(modal);
    yes = clientRect(GetDlgItem(modal, IDYES));
    icon = clientRect(GetDlgItem(modal, 20));
    Press(kEscape);
  };
  EXPECT_EQ(MessageBoxA(owner_, "Quit?", "Velmor", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(frame.width, 400);
  auto pixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x]; };
  // The display keeps 5 or 6 bits a channel: near enough is equal.
  auto near = [](std::uint32_t got, std::uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((got >> shift) & 0xFF);
      const int b = static_cast<int>((wanted >> shift) & 0xFF);
      if (a < b - 8 || a > b + 8) return false;
    }
    return true;
  };
  // Centred in the owner.
  EXPECT_NEAR((dialog.left + dialog.right) / 2, 200, 1);
  EXPECT_NEAR((dialog.top + dialog.bottom) / 2, 150, 1);
  EXPECT_PRED2(near, pixel(dialog.left, dialog.top), 0x000000u);             // the outer frame
  EXPECT_PRED2(near, pixel(dialog.left + 8, dialog.top + 8), 0x000080u);     // the caption bar
  EXPECT_PRED2(near, pixel(dialog.left + 5, dialog.bottom - 6), 0xC0C0C0u);  // the face
  EXPECT_PRED2(near, pixel(yes.left, (yes.top + yes.bottom) / 2), 0x000000u);  // the default button's outline
  EXPECT_PRED2(near, pixel(yes.left + 2, yes.top + 2), 0xC0C0C0u);
  EXPECT_PRED2(near, pixel(icon.left + 16, icon.top + 4), 0x0000FFu);  // the question's disc
  // Outside the box the owner's own pixels stay.
  EXPECT_FALSE(near(pixel(dialog.left - 2, dialog.top - 2), 0x000080u));
}

INT_PTR QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextA(dialog, reinterpret_cast<const char*>(lParam));
      SetDlgItemTextA(dialog, 3, "Insert the disc labelled VELMOR 2.");
      SetTimer(dialog, 0, 250, nullptr);
      return TRUE;
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

TEST_F(Dialogs, TemplateDialogRunsItsProcedureAndEndsWithItsCommand) {
  std::string text;
  std::string caption;
  HWND seen = nullptr;
  OnIdle() = [&](HWND modal) {
    seen = modal;
    char buffer[64];
    GetDlgItemTextA(modal, 3, buffer, sizeof buffer);
    text = buffer;
    GetWindowTextA(modal, buffer, sizeof buffer);
    caption = buffer;
    EXPECT_EQ(GetFocus(), GetDlgItem(modal, IDOK));
    EXPECT_EQ(GetParent(modal), owner_.get());
    Click(MiddleOf(GetDlgItem(modal, IDCANCEL)));
  };
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), owner_, QuestionProcedure,
                            reinterpret_cast<LPARAM>("Disc")),
            IDCANCEL);
  EXPECT_EQ(text, "Insert the disc labelled VELMOR 2.");
  EXPECT_EQ(caption, "Disc");
  EXPECT_FALSE(IsWindow(seen));
  // By its mnemonic: Alt+Y is the first button.
  Key(kLeftAlt, true);
  Press(kKeyY);
  Key(kLeftAlt, false);
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), owner_, QuestionProcedure,
                            reinterpret_cast<LPARAM>("Disc")),
            IDOK);
}

TEST_F(Dialogs, TimersAndHooksRunWhileADialogWaits) {
  int ticks = 0;
  struct Hook {
    static LRESULT Count(int code, WPARAM wParam, LPARAM lParam) {
      ++Seen();
      return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static int& Seen() {
      static int seen = 0;
      return seen;
    }
  };
  Hook::Seen() = 0;
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, Hook::Count, nullptr, GetCurrentThreadId());
  static int* tickCounter = nullptr;
  tickCounter = &ticks;
  SetTimer(owner_, 7, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++*tickCounter; });
  OnIdle() = [&](HWND) {
    // Wait for ticks inside the loop, then answer.
    SetTimer(owner_, 8, 60, [](HWND window, UINT, UINT_PTR, DWORD) {
      KillTimer(window, 8);
      platform::test_hooks::ScriptKey(window, kEnter, true);
      platform::test_hooks::ScriptKey(window, kEnter, false);
    });
  };
  EXPECT_EQ(MessageBoxA(owner_, "Wait", "Velmor", MB_OK), IDOK);
  KillTimer(owner_, 7);
  UnhookWindowsHookEx(hook);
  EXPECT_GT(ticks, 0);
  EXPECT_GT(Hook::Seen(), ticks);
}

TEST_F(Dialogs, BadTemplatesAndOwnersFailWithMinusOne) {
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(201), owner_, QuestionProcedure, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(CreateDialogParamA(Program(), MAKEINTRESOURCEA(201), owner_, QuestionProcedure, 0), nullptr);
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(100), owner_, QuestionProcedure, 0), -1);  // a menu's id
  const HWND gone = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), gone, QuestionProcedure, 0), -1);
  EXPECT_FALSE(EndDialog(owner_, 1));  // not a dialog
}

TEST_F(Dialogs, ADialogClosedFromOutsideAnswersCancel) {
  // Closed as the window manager closes it: WM_CLOSE is the Cancel button.
  OnIdle() = [](HWND modal) { PostMessageA(modal, WM_CLOSE, 0, 0); };
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), owner_, QuestionProcedure, 0), IDCANCEL);
  // Destroyed under the loop.
  OnIdle() = [](HWND modal) { DestroyWindow(modal); };
  EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), owner_, QuestionProcedure, 0), IDCANCEL);
  // The owner goes, and its dialog with it.
  ScopedWindow second(CreateWindowExA(0, class_.name(), "second", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                      nullptr, nullptr, nullptr));
  ShowWindow(second, SW_SHOW);
  OnIdle() = [&](HWND) { DestroyWindow(second); };
  EXPECT_EQ(MessageBoxA(second, "Gone?", "Velmor", MB_YESNO), IDNO);
  // The program quits meanwhile: the loop ends and the quit stays for the
  // outer loop.
  OnIdle() = [](HWND) { PostQuitMessage(3); };
  EXPECT_EQ(MessageBoxA(owner_, "Quit?", "Velmor", MB_OKCANCEL), IDCANCEL);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Dialogs, AModalLoopOnACooperativeThreadFailsClearly) {
  INT_PTR dialog = 0;
  DWORD error = 0;
  int box = -2;
  bool ownStack = true;
  OnAnotherStack([&] {
    ownStack = OnThreadsOwnStack();
    dialog = DialogBoxParamA(Program(), MAKEINTRESOURCEA(200), owner_, QuestionProcedure, 0);
    error = GetLastError();
    box = MessageBoxA(owner_, "From a thread", "Velmor", MB_OK);
  });
  EXPECT_FALSE(ownStack);
  EXPECT_EQ(dialog, -1);
  EXPECT_EQ(error, ERROR_INVALID_THREAD_ID);
  // Headless the desktop's own box cannot be shown either: 0, no answer.
  EXPECT_EQ(box, 0);
  EXPECT_TRUE(OnThreadsOwnStack());
}

TEST_F(Dialogs, ModelessDialogTakesTabsAndTypingThroughIsDialogMessage) {
  const HWND dialog = CreateDialogParamA(Program(), MAKEINTRESOURCEA(202), owner_, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  const HWND edit = GetDlgItem(dialog, 5);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetFocus(), edit);
  // Typed into the field; Tab moves to OK and back round to the field.
  Press(kKeyA);
  platform::test_hooks::ScriptText("a");
  Press(kKeyO);
  platform::test_hooks::ScriptText("o");
  Press(kTab);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  char text[16];
  GetDlgItemTextA(dialog, 5, text, sizeof text);
  EXPECT_STREQ(text, "ao");
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
  EXPECT_EQ(GetNextDlgTabItem(dialog, GetFocus(), FALSE), edit);
  EXPECT_EQ(GetNextDlgTabItem(dialog, edit, TRUE), GetDlgItem(dialog, IDOK));
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
  // A modeless dialog ended is only hidden.
  EXPECT_TRUE(EndDialog(dialog, 1));
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(DestroyWindow(dialog));
}

// A name asked for: OK gives what was typed.
std::string& TypedName() {
  static std::string name;
  return name;
}
// The field may start with a text, selected as the save dialog's pattern
// is: what the player types takes its place.
INT_PTR NameProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (lParam == 0) return TRUE;
    SetDlgItemTextA(dialog, 5, reinterpret_cast<const char*>(lParam));
    SetFocus(GetDlgItem(dialog, 5));
    SendDlgItemMessageA(dialog, 5, EM_SETSEL, 0, -1);
    return FALSE;
  }
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  char text[32] = {};
  GetDlgItemTextA(dialog, 5, text, sizeof text);
  TypedName() = text;
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

// The program goes behind another window and comes back while a box waits
// for the player: the control that had the focus has it again and takes
// the keys, wherever the focus was when the program went away. Each step
// runs when the box's loop waits; a box that does not end as it should is
// ended by the last one with -2.
TEST_F(Dialogs, ABoxTakesTheKeysAgainAtItsFocusedControlWhenTheProgramComesBack) {
  struct Case {
    const char* what;
    std::function<INT_PTR()> run;
    const char* typedBefore;  // before the program goes away (letters, Tab)
    int focused;              // the control with the focus after it came back
    const char* typedAfter;   // then, and Enter
    INT_PTR answer;
  };
  const Case cases[] = {
      {"a question on its second button",
       [&] { return static_cast<INT_PTR>(MessageBoxA(owner_, "Save?", "Velmor", MB_YESNOCANCEL)); }, "\t", IDNO, "",
       IDNO},
      {"a dialog's name field",
       [&] { return DialogBoxParamA(Program(), MAKEINTRESOURCEA(202), owner_, NameProcedure, 0); }, "a", 5, "o", IDOK},
      {"a dialog's name field, its text selected",
       [&] {
         return DialogBoxParamA(Program(), MAKEINTRESOURCEA(202), owner_, NameProcedure,
                                reinterpret_cast<LPARAM>("*.vlm"));
       },
       "", 5, "ao", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypedName().clear();
    HWND focusedAfter = nullptr;
    HWND expected = nullptr;
    OnIdle() = [&](HWND modal) {
      Type(c.typedBefore);
      // The loop looks again, whatever was typed.
      PostMessageA(modal, WM_NULL, 0, 0);
      OnIdle() = [&](HWND) {
        platform::test_hooks::ScriptFocus(owner_, false);
        platform::test_hooks::ScriptFocus(owner_, true);
        OnIdle() = [&](HWND modal) {
          focusedAfter = GetFocus();
          expected = GetDlgItem(modal, c.focused);
          Type(c.typedAfter);
          Press(kEnter);
          OnIdle() = [](HWND modal) { EndDialog(modal, -2); };
        };
      };
    };
    EXPECT_EQ(c.run(), c.answer);
    EXPECT_EQ(focusedAfter, expected);
    EXPECT_NE(expected, nullptr);
    EXPECT_EQ(TypedName(), c.answer == IDOK ? std::string(c.typedBefore) + c.typedAfter : "");
  }
}

// The program asks with a box while it is behind another window (the
// session ends meanwhile): the box does not bring the program to the front,
// the desktop's focus being elsewhere; it takes the keys at its default
// button when the program comes back.
TEST_F(Dialogs, ABoxShownWhileTheProgramIsAwayWaitsForItToComeBack) {
  platform::test_hooks::ScriptFocus(owner_, false);
  DrainQueue();
  ASSERT_EQ(GetActiveWindow(), nullptr);
  ReceivedLog::Take();
  HWND activeMeanwhile = owner_;
  HWND focusedAfter = nullptr;
  HWND yes = nullptr;
  OnIdle() = [&](HWND modal) {
    activeMeanwhile = GetActiveWindow();
    platform::test_hooks::ScriptFocus(owner_, true);
    // The loop looks again.
    PostMessageA(modal, WM_NULL, 0, 0);
    OnIdle() = [&](HWND box) {
      focusedAfter = GetFocus();
      yes = GetDlgItem(box, IDYES);
      Press(kEnter);
      OnIdle() = [](HWND modal) { EndDialog(modal, -2); };
    };
  };
  EXPECT_EQ(MessageBoxA(owner_, "Save?", "Velmor", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(activeMeanwhile, nullptr);
  EXPECT_EQ(focusedAfter, yes);
  EXPECT_NE(yes, nullptr);
  // Told it came to the front once, when the desktop gave it the focus.
  const auto log = ReceivedLog::Take();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [&](const Received& r) {
                            return r.window == owner_.get() && r.message == WM_ACTIVATEAPP && r.wParam != FALSE;
                          }),
            1);
}

// A second box over the first (the session ends while the program asks
// whether to quit) gives the focus back to the first box's control when
// it is answered; the first then takes the keys as before.
TEST_F(Dialogs, ABoxOverABoxGivesTheFocusBackToTheFirstBoxWhenItEnds) {
  int second = 0;
  HWND focusedAfter = nullptr;
  HWND firstNo = nullptr;
  OnIdle() = [&](HWND) {
    Press(kTab);
    OnIdle() = [&](HWND first) {
      firstNo = GetDlgItem(first, IDNO);
      OnIdle() = [&](HWND) { Press(kEscape); };
      second = MessageBoxA(owner_, "End the session?", "Velmor", MB_YESNOCANCEL);
      focusedAfter = GetFocus();
      Press(kEnter);
      OnIdle() = [](HWND modal) { EndDialog(modal, -2); };
    };
  };
  EXPECT_EQ(MessageBoxA(owner_, "Save?", "Velmor", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(second, IDCANCEL);
  EXPECT_EQ(focusedAfter, firstNo);
  EXPECT_NE(firstNo, nullptr);
}

LPARAM gInitParam = 0;
INT_PTR RememberInitParam(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) gInitParam = lParam;
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A template the caller builds in memory reads as a resource template does;
// damaged ones (cut short, with bytes left over, or an unknown control
// kind) make no dialog.
TEST_F(Dialogs, InMemoryTemplatesMakeModelessDialogsAndDamagedOnesNone) {
  DialogTemplate progress;
  progress.style = WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
  progress.x = 40;
  progress.y = 40;
  progress.width = 120;
  progress.height = 40;
  progress.caption = "Report";
  progress.items.push_back({SS_CENTER | WS_VISIBLE, 0xFFFF, 4, 6, 112, 11, ControlKind::kStatic, "Printing..."});
  progress.items.push_back({BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, IDCANCEL, 44, 22, 32, 14,
                            ControlKind::kButton, "Cancel"});
  std::vector<std::uint8_t> bytes;
  WriteDialogTemplate(progress, &bytes);

  const DLGTEMPLATE whole{static_cast<DWORD>(bytes.size()), bytes.data()};
  const HWND dialog = CreateDialogIndirectParamA(Program(), &whole, owner_, RememberInitParam, 77);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gInitParam, 77);
  EXPECT_TRUE(IsWindowVisible(dialog));
  char text[32];
  GetWindowTextA(dialog, text, sizeof text);
  EXPECT_STREQ(text, "Report");
  GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
  EXPECT_STREQ(text, "Cancel");
  EXPECT_TRUE(DestroyWindow(dialog));

  std::vector<std::uint8_t> unknownKind = bytes;
  unknownKind[unknownKind.size() - 2 - 6 - 2] = 9;  // the last item's kind (before "Cancel")
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  const DLGTEMPLATE damaged[] = {
      {static_cast<DWORD>(bytes.size() - 1), bytes.data()},
      {static_cast<DWORD>(longer.size()), longer.data()},
      {static_cast<DWORD>(unknownKind.size()), unknownKind.data()},
      {0, nullptr},
      {4, nullptr},
  };
  for (const DLGTEMPLATE& t : damaged) {
    EXPECT_EQ(CreateDialogIndirectParamA(Program(), &t, owner_, nullptr, 0), nullptr) << t.cbTemplate;
  }
  EXPECT_EQ(CreateDialogIndirectParamA(Program(), nullptr, owner_, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace platform::user::test
