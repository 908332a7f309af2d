// Message dialogs shown over the frame window, headless, answered by
// scripted keys and clicks, by their own timer, and nested.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/frame_window_test_support.h"
#include "dialogs/message_dialog.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "win/user.h"

namespace {

namespace hooks = platform::test_hooks;

constexpr int kTemplateOffset = 0;  // template 1000 of the test resources
constexpr int kYesButton = 1;
constexpr int kNoButton = 2;

// A message whose timer runs what the test says, once per tick.
class ScriptedMessage : public Message {
 public:
  using Message::Message;
  void OnTimer() override {
    ++ticks;
    if (onTimer) onTimer(*this);
  }
  int ticks = 0;
  std::function<void(ScriptedMessage&)> onTimer;
};

std::string DialogText(HWND dialog, int item) {
  char text[128] = "";
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}

std::string WindowTitle(HWND window) {
  char text[128] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class MessageDialogTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    // The dialog's 250 ms timer runs on the real clock.
    hooks::UseRealClock();
  }

  // The centre of a dialog item in the frame window's client coordinates.
  POINT ItemCentre(HWND dialog, int item) {
    RECT box{};
    GetWindowRect(GetDlgItem(dialog, item), &box);
    POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ScreenToClient(frame_, &centre);
    return centre;
  }
};

TEST_F(MessageDialogTest, ShowsItsTitleAndTextAndEndsWithTheKeyboard) {
  ScriptedMessage message(frame_);
  std::string shownTitle;
  std::string shownText;
  message.onTimer = [&](ScriptedMessage& self) {
    if (self.ticks != 1) return;
    shownTitle = WindowTitle(self.GetDialogWindow());
    shownText = DialogText(self.GetDialogWindow(), kMessageTextItem);
    // Enter presses the default button.
    hooks::ScriptKey(nullptr, {VK_RETURN, 0x1C}, true);
    hooks::ScriptKey(nullptr, {VK_RETURN, 0x1C}, false);
  };
  EXPECT_EQ(message.DoModal("Insert the second disc.", "Velmor", kTemplateOffset), kYesButton);
  EXPECT_EQ(shownTitle, "Velmor");
  EXPECT_EQ(shownText, "Insert the second disc.");
  EXPECT_FALSE(message.IsShown());
  EXPECT_EQ(message.GetDialogWindow(), nullptr);

  ScriptedMessage cancelled(frame_);
  cancelled.onTimer = [](ScriptedMessage& self) {
    if (self.ticks != 1) return;
    hooks::ScriptKey(nullptr, {VK_ESCAPE, 0x01}, true);
    hooks::ScriptKey(nullptr, {VK_ESCAPE, 0x01}, false);
  };
  EXPECT_EQ(cancelled.DoModal("text", "title", kTemplateOffset), IDCANCEL);
}

TEST_F(MessageDialogTest, EndsWithTheButtonClicked) {
  ScriptedMessage message(frame_);
  message.onTimer = [&](ScriptedMessage& self) {
    if (self.ticks != 1) return;
    const POINT at = ItemCentre(self.GetDialogWindow(), kNoButton);
    hooks::ScriptMouseMove(frame_, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, at.x, at.y);
  };
  EXPECT_EQ(message.DoModal("text", "title", kTemplateOffset), kNoButton);
}

TEST_F(MessageDialogTest, ItsOwnTimerCanEndItWithAnyResult) {
  ScriptedMessage message(frame_);
  message.onTimer = [](ScriptedMessage& self) { self.End(2); };
  EXPECT_EQ(message.DoModal("waiting for the disc", "Velmor", kTemplateOffset), 2);
  EXPECT_EQ(message.ticks, 1);
}

TEST_F(MessageDialogTest, ANestedDialogLeavesTheOuterOneAsItWas) {
  ScriptedMessage outer(frame_);
  ScriptedMessage inner(frame_);
  INT_PTR innerResult = 0;
  std::string outerTextAfter;
  std::string outerTitleAfter;
  HWND outerDialogDuring = nullptr;
  HWND outerDialogAfter = nullptr;
  inner.onTimer = [](ScriptedMessage& self) { self.End(7); };
  outer.onTimer = [&](ScriptedMessage& self) {
    if (self.ticks == 1) {
      outerDialogDuring = self.GetDialogWindow();
      innerResult = inner.DoModal("inner text", "inner title", kTemplateOffset);
      outerDialogAfter = self.GetDialogWindow();
      outerTextAfter = DialogText(outerDialogAfter, kMessageTextItem);
      outerTitleAfter = WindowTitle(outerDialogAfter);
    } else {
      self.End(3);
    }
  };
  EXPECT_EQ(outer.DoModal("outer text", "outer title", kTemplateOffset), 3);
  EXPECT_EQ(innerResult, 7);
  EXPECT_NE(outerDialogDuring, nullptr);
  EXPECT_EQ(outerDialogAfter, outerDialogDuring);
  EXPECT_EQ(outerTextAfter, "outer text");
  EXPECT_EQ(outerTitleAfter, "outer title");
  // The outer one's timer went on after the inner one closed.
  EXPECT_GE(outer.ticks, 2);
}

// A message that destroys itself from its first tick, as one whose owner
// gives up waiting might; it counts its ticks where they outlive it.
class SelfEndingMessage : public Message {
 public:
  SelfEndingMessage(HWND owner, int* ticks) : Message(owner), ticks_(ticks) {}
  void OnTimer() override {
    if (++*ticks_ == 1) delete this;
  }

 private:
  int* ticks_;
};

Message* gDoomed = nullptr;
void DestroyDoomed(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  delete gDoomed;
  gDoomed = nullptr;
}

TEST_F(MessageDialogTest, AMessageDestroyedWhileShownEndsItsDialogAsCancelled) {
  int ticks = 0;
  Message* selfEnding = new SelfEndingMessage(frame_, &ticks);
  // The dialog's later ticks must not reach the freed message, and the
  // dialog's end must not write into it.
  EXPECT_EQ(selfEnding->DoModal("text", "title", kTemplateOffset), IDCANCEL);
  EXPECT_EQ(ticks, 1);

  // Destroyed by someone else while its dialog waits.
  gDoomed = new ScriptedMessage(frame_);
  SetTimer(nullptr, 0, 100, DestroyDoomed);
  EXPECT_EQ(gDoomed->DoModal("text", "title", kTemplateOffset), IDCANCEL);
  EXPECT_EQ(gDoomed, nullptr);

  // The next message shows as usual.
  ScriptedMessage next(frame_);
  next.onTimer = [](ScriptedMessage& self) { self.End(1); };
  EXPECT_EQ(next.DoModal("text", "title", kTemplateOffset), 1);
}

TEST_F(MessageDialogTest, AMissingTemplateShowsNothing) {
  ScriptedMessage message(frame_);
  EXPECT_EQ(message.DoModal("text", "title", 77), -1);
  EXPECT_EQ(message.ticks, 0);
  EXPECT_FALSE(message.IsShown());
}

TEST_F(MessageDialogTest, TheDialogIsDrawnOverTheFrameWindow) {
  ScriptedMessage message(frame_);
  std::uint32_t inside = 0;
  std::uint32_t outside = 0;
  bool presented = false;
  message.onTimer = [&](ScriptedMessage& self) {
    if (self.ticks < 2) return;  // one tick for the dialog to be presented
    RECT box{};
    GetWindowRect(self.GetDialogWindow(), &box);
    POINT corner{box.left + 4, box.bottom - 4};
    ScreenToClient(frame_, &corner);
    hooks::PresentedFrame frame;
    presented = hooks::LastPresentedFrame(frame_, &frame);
    if (presented && corner.x >= 0 && corner.y >= 0 && corner.x < frame.width && corner.y < frame.height) {
      inside = frame.pixels[static_cast<std::size_t>(corner.y) * frame.width + corner.x];
      outside = frame.pixels[static_cast<std::size_t>(2) * frame.width + 2];
    }
    self.End(1);
  };
  message.DoModal("text", "title", kTemplateOffset);
  ASSERT_TRUE(presented);
  // The frame window is black where nothing is drawn; the dialog's face is
  // not.
  EXPECT_EQ(outside & 0xF8F8F8u, 0u);
  EXPECT_NE(inside & 0xF8F8F8u, 0u);
}

}  // namespace
