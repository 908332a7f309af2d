// The debug console in the program on the sample world: unlocked by its key
// sequence, opened by Ctrl+Tab, its lines typed as keys; what its words do
// and the messages they leave on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "card/hotspot.h"
#include "cluster/console.h"
#include "display/display.h"
#include "program_test_support.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace game {
namespace console_test {

namespace hooks = platform::test_hooks;
using test_support::ProgramTest;

struct LineShown {
  std::string text;
  std::uint32_t color;
  std::uint32_t ms;
  bool operator==(const LineShown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LineShown& shown) {
  return out << "\"" << shown.text << "\" " << std::hex << shown.color << std::dec << " " << shown.ms << " ms";
}

// What the console's line showed at each of its waits.
std::vector<LineShown> gWaits;
void RecordWait(std::uint32_t ms) {
  const AConsole* console = ACluster::Get()->GetConsole();
  ASSERT_NE(console, nullptr);
  gWaits.push_back({console->GetShownText(), console->GetShownColor().value, ms});
}

// Pixels of the frame window the desktop shows that differ from what the
// window holds: read from the window through a 32-bit DIB, as the desktop
// reads it. -1 when either cannot be read.
int PixelsNotOnTheDesktop(HWND window) {
  hooks::PresentedFrame frame;
  if (!hooks::LastPresentedFrame(window, &frame)) return -1;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), frame.width, -frame.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = section != nullptr ? SelectObject(memory, section) : nullptr;
  int differing = -1;
  if (previous != nullptr && BitBlt(memory, 0, 0, frame.width, frame.height, screen, 0, 0, SRCCOPY)) {
    const auto* held = static_cast<const std::uint32_t*>(bits);
    differing = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) differing += (held[i] & 0xFFFFFF) != frame.pixels[i];
  }
  if (previous != nullptr) SelectObject(memory, previous);
  if (section != nullptr) DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return differing;
}

// At each of the console's waits: in how many pixels what the desktop
// showed then differed from the window, and its pixel in the view's middle.
// On the main thread the engine's sleep ends in a wait of the layer's when
// no other thread can run; a wait that returns at once stands for it here,
// the test's clock standing still.
std::vector<int> gUnshownAtWaits;
std::vector<std::uint32_t> gMiddleAtWaits;
HWND gFrameWindow = nullptr;
void RecordWaitAndDesktop(std::uint32_t ms) {
  RecordWait(ms);
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(never, nullptr);
  EXPECT_EQ(WaitForSingleObject(never, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(never);
  gUnshownAtWaits.push_back(PixelsNotOnTheDesktop(gFrameWindow));
  hooks::PresentedFrame frame;
  const POINT middle = framework::test_support::OnFrame(304, 196);
  gMiddleAtWaits.push_back(hooks::LastPresentedFrame(gFrameWindow, &frame) && frame.width > middle.x
                               ? frame.pixels[static_cast<std::size_t>(middle.y) * frame.width + middle.x]
                               : 0xFFFFFFFF);
}

constexpr std::uint32_t kHighlight = 0x00FFFF;  // (255, 255, 0)
constexpr std::uint32_t kError = 0x4B4BFF;      // (255, 75, 75)
constexpr std::uint32_t kNormal = 0x64FF32;     // (50, 255, 100)

const hooks::ScriptedKey kCtrl{VK_CONTROL, 0x1D, false, VK_LCONTROL};
const hooks::ScriptedKey kShift{VK_SHIFT, 0x2A, false, VK_LSHIFT};
const hooks::ScriptedKey kTab{VK_TAB, 0x0F};
const hooks::ScriptedKey kEnter{VK_RETURN, 0x1C};
const hooks::ScriptedKey kBackspace{VK_BACK, 0x0E};

class ConsoleTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    gWaits.clear();
    AConsole::SetSleep(RecordWait);
  }
  void TearDown() override {
    AConsole::SetSleep(nullptr);
    ProgramTest::TearDown();
  }

  // Each character as a key pressed and released, with the text the
  // desktop typed for it.
  void Type(const std::string& text) {
    for (const char c : text) {
      const bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0 || c == '!' || c == '}';
      const std::uint8_t vk = c == ' '   ? VK_SPACE
                              : c == '!' ? '1'
                              : c == '}' ? 0xDD
                              : c == ','  ? 0xBC
                                          : static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)));
      const unsigned modifiers = hooks::kScriptNumLock | (shifted ? hooks::kScriptShift : 0u);
      if (shifted) hooks::ScriptKey(frame_, kShift, true, modifiers);
      hooks::ScriptKey(frame_, hooks::ScriptedKey{vk, 0x10}, true, modifiers);
      hooks::ScriptText(std::string(1, c).c_str());
      hooks::ScriptKey(frame_, hooks::ScriptedKey{vk, 0x10}, false, modifiers);
      if (shifted) hooks::ScriptKey(frame_, kShift, false);
    }
    // The frame window takes a desktop event a pass.
    Play(static_cast<int>(text.size()) * 30 + 50);
  }
  void Press(const hooks::ScriptedKey& key) {
    hooks::ScriptKey(frame_, key, true);
    hooks::ScriptKey(frame_, key, false);
    Play(100);
  }
  void CtrlTab() {
    hooks::ScriptKey(frame_, kCtrl, true);
    hooks::ScriptKey(frame_, kTab, true);
    hooks::ScriptKey(frame_, kTab, false);
    hooks::ScriptKey(frame_, kCtrl, false);
    Play(100);
  }
  // The sequence after an Enter, then Ctrl+Tab.
  void UnlockAndOpen() {
    Press(kEnter);
    Type("S!}a");
    ASSERT_TRUE(Cluster().IsConsoleEnabled());
    CtrlTab();
    ASSERT_NE(Cluster().GetConsole(), nullptr);
  }
  // A line typed into a new console and entered; the waits it made.
  std::vector<LineShown> Enter(const std::string& line) {
    CtrlTab();
    EXPECT_NE(Cluster().GetConsole(), nullptr) << line;
    gWaits.clear();
    Type(line);
    Press(kEnter);
    Play(400);
    EXPECT_EQ(Cluster().GetConsole(), nullptr) << "entered, the console is done: " << line;
    return gWaits;
  }
  static std::vector<LineShown> ShownFor(const std::string& text, std::uint32_t color) {
    return {LineShown{text, color, 1500}};
  }
  bool HotspotEnabled(std::uint16_t id) {
    for (const auto& hotspot : Cluster().GetStack()->GetCard()->GetHotspotList())
      if (hotspot->GetId() == id) return hotspot->IsEnabled();
    ADD_FAILURE() << "no hotspot " << id;
    return false;
  }
  // Files the game writes into its own folder land in the player's own
  // copy of it (the test's private data folder).
  static std::string ProgramFile(const char* name) {
    const char* data = std::getenv("XDG_DATA_HOME");
    EXPECT_NE(data, nullptr);
    return std::string(data != nullptr ? data : "") + "/velmor/" + name;
  }
};

TEST_F(ConsoleTest, TheKeySequenceUnlocksCtrlTabWhichOpensTheConsoleAndTypingTheSequenceAgainLocksIt) {
  CtrlTab();
  EXPECT_EQ(Cluster().GetConsole(), nullptr) << "locked at the start";
  Type("S!}a");
  EXPECT_TRUE(Cluster().IsConsoleEnabled()) << "the first keys of the session";
  Type("x");
  Press(kEnter);
  Type("S!}");
  Press(kEnter);
  Type("a");
  EXPECT_TRUE(Cluster().IsConsoleEnabled()) << "a sequence broken by Enter changes nothing";

  CtrlTab();
  ASSERT_NE(Cluster().GetConsole(), nullptr);
  Type("gc 1003");
  EXPECT_STREQ(Cluster().GetConsole()->GetInputLine(), "gc 1003");
  Press(kEnter);
  Play(1000);
  EXPECT_EQ(Cluster().GetConsole(), nullptr);
  EXPECT_EQ(CardIndex(), 3) << "the card whose global id is 1003";

  Press(kEnter);
  Type("S!}a");
  EXPECT_FALSE(Cluster().IsConsoleEnabled());
  CtrlTab();
  EXPECT_EQ(Cluster().GetConsole(), nullptr);
}

TEST_F(ConsoleTest, TheLineKeepsSixtyThreeCharactersAndBackspaceTakesTheLastAway) {
  UnlockAndOpen();
  const AConsole& console = *Cluster().GetConsole();
  Press(kBackspace);
  EXPECT_STREQ(console.GetInputLine(), "");
  Type(std::string(70, 'k'));
  EXPECT_EQ(std::string(console.GetInputLine()), std::string(63, 'k'));
  Press(kBackspace);
  Type("zz");
  EXPECT_EQ(std::string(console.GetInputLine()), std::string(62, 'k') + "z");
  EXPECT_EQ(console.GetShownText(), std::string(62, 'k') + "z");
  EXPECT_EQ(console.GetShownColor().value, kNormal);
  // Drawn in green on the strip's fourth line, under the view.
  int green = 0;
  const auto& frame = ShownFrame();
  for (int y = 419; y < 428; ++y)
    for (int x = 0; x < 608; ++x) {
      const std::uint32_t pixel = ShownIn(frame, x, y);
      if ((pixel >> 8 & 0xFF) > 0x80 && (pixel >> 16 & 0xFF) < 0x80) ++green;
    }
  EXPECT_GT(green, 100);

  // The cursor blinks on the game's tick, every quarter second.
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    Play(130);
    shown.push_back(console.GetShownText());
  }
  EXPECT_NE(std::count(shown.begin(), shown.end(), std::string(62, 'k') + "z_"), 0);
  EXPECT_NE(std::count(shown.begin(), shown.end(), std::string(62, 'k') + "z"), 0);

  // The whole line runs as typed: an unknown word.
  Press(kEnter);
  EXPECT_EQ(Cluster().GetConsole(), nullptr);
  EXPECT_EQ(gWaits, ShownFor("Unknown command", kError));
}

TEST_F(ConsoleTest, WordsMoveBetweenCardsAndStacks) {
  UnlockAndOpen();
  Press(kEnter);
  EXPECT_TRUE(gWaits.empty()) << "an empty line shows only an empty line";
  struct Case {
    const char* line;
    std::int16_t card;
  };
  for (const Case& c : {Case{"g 2", 2}, Case{"gc 1005", 5}, Case{"GS astak", 1}, Case{"gs astak 3", 3},
                        Case{"g,4", 4}, Case{"gs astak,2", 2}}) {
    EXPECT_TRUE(Enter(c.line).empty()) << c.line;
    Play(2000);
    EXPECT_EQ(CardIndex(), c.card) << c.line;
  }
  // A stack without a number in the settings stays where it is.
  test_support::ReportRecorder reports;
  EXPECT_TRUE(Enter("gs nostak").empty());
  Play(1000);
  EXPECT_EQ(CardIndex(), 2);
  ASSERT_EQ(reports.reports().size(), 1u);
  EXPECT_EQ(reports.reports()[0].place, "GoStackCommand");
  EXPECT_EQ(reports.reports()[0].message, "Couldn't read Stack Entry point from \"velmor.ini\".");
}

TEST_F(ConsoleTest, VariablesAreReadAndSetButNeverMadeByTheConsole) {
  UnlockAndOpen();
  Press(kEnter);
  Variables().GetValue("doorOpen").Set(0);
  Variables().GetValue("abcdefghijklmno").Set(77);
  EXPECT_EQ(Enter("get doorOpen"), ShownFor("0", kHighlight));
  EXPECT_TRUE(Enter("set DOOROPEN 1").empty());
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Enter("get doorOpen"), ShownFor("1", kHighlight));
  EXPECT_EQ(Enter("set neverMade 4"), ShownFor("Unkown variable", kError));
  EXPECT_EQ(Enter("get neverMade"), ShownFor("Unkown variable", kError));
  EXPECT_FALSE(Variables().HasVariable("neverMade"));
  // A text argument keeps fifteen characters.
  EXPECT_EQ(Enter("get abcdefghijklmnopqrstuvwxyz"), ShownFor("77", kHighlight));
  // Words that do not fit the word's arguments, or more than the slots.
  for (const char* line : {"get doorOpen extra", "set doorOpen", "g", "g 1 2 3 4 5 6 7", "undo 1",
                           "gs astak 1 2", "zip"})
    EXPECT_EQ(Enter(line), ShownFor("Wrong number of arguments", kError)) << line;
  EXPECT_EQ(Enter("nosuchword a b"), ShownFor("Unknown command", kError));
  EXPECT_TRUE(Enter("unvisit").empty());
  EXPECT_EQ(Variables().GetValue("stackVarsInitialized").Get(), 0);
}

TEST_F(ConsoleTest, HotspotsAreSwitchedAndTheDebuggingAidsToggledWithTheirMessages) {
  // The card opened again by "hs" flushes on the main thread, where no
  // transition could wait for the test's clock.
  Cluster().GetDisplay()->SetTransitionsEnabled(0);
  UnlockAndOpen();
  Press(kEnter);
  EXPECT_TRUE(Enter("disable 2").empty());
  EXPECT_FALSE(HotspotEnabled(2));
  Click(480, 250);  // the lever, switched off
  EXPECT_TRUE(Variables().GetValue("doorOpen").IsUnset() || Variables().GetValue("doorOpen").Get() == 0);
  EXPECT_TRUE(Enter("enable 2").empty());
  EXPECT_TRUE(HotspotEnabled(2));
  Click(480, 250);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);

  struct Toggle {
    const char* line;
    const char* on;
    const char* off;
  };
  for (const Toggle& t : {Toggle{"debug", "Turning on debug info.", "Turning off debug info."},
                          Toggle{"hs", "Turning on hotspots.", "Turning off hotspots."},
                          Toggle{"autosave", "Turning on autosave.", "Turning off autosave."},
                          Toggle{"ipmm", "Turning on impatient PM mode.", "Turning off impatient PM mode."}}) {
    EXPECT_EQ(Enter(t.line), ShownFor(t.on, kHighlight)) << t.line;
    EXPECT_EQ(Enter(t.line), ShownFor(t.off, kHighlight)) << t.line;
  }
  EXPECT_FALSE(GetShowHotspots());
  EXPECT_EQ(CardIndex(), 1) << "the card opened again without its frames";

  // Memory: numbers.
  for (const char* line : {"p", "pc", "mem", "free"}) {
    const std::vector<LineShown> waits = Enter(line);
    ASSERT_EQ(waits.size(), 1u) << line;
    EXPECT_FALSE(waits[0].text.empty()) << line;
    EXPECT_EQ(waits[0].text.find_first_not_of("0123456789"), std::string::npos) << waits[0].text;
    EXPECT_EQ(waits[0].color, kHighlight);
  }
  EXPECT_TRUE(Enter("c").empty());

  // The help, a line and a second and a half each.
  const std::vector<LineShown> help = Enter("PLEH");
  ASSERT_EQ(help.size(), 20u);
  EXPECT_EQ(help.front(), (LineShown{"g <id>              * goto", kHighlight, 1500}));
  EXPECT_EQ(help.back(), (LineShown{"That's all, folks!", kHighlight, 1500}));
}

TEST_F(ConsoleTest, DumpWritesTheScreenAndZipTheZipListIntoTheProgramFolder) {
  UnlockAndOpen();
  Press(kEnter);
  Controller().GetZipList().Add("tower", 3);
  Controller().GetZipList().Add("Marsh", 6);
  const std::string zip = ProgramFile("zip3.txt");
  std::remove(zip.c_str());
  EXPECT_EQ(Enter("zip 3"), ShownFor("Dumping zip list to zip.txt.", kHighlight));
  std::ifstream file(zip);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), std::string(41, '-') + "\nMarsh\t6\ntower\t3\n");
  std::remove(zip.c_str());

  // Only a digit names a zip file.
  for (const char* line : {"zip 10", "zip -1", "zip 4000000000"}) {
    EXPECT_EQ(Enter(line), ShownFor("Zip files are numbered 0 to 9.", kError)) << line;
  }

  // The dump is named after the stack and the card.
  EXPECT_TRUE(Enter("g 6").empty());
  Play(2000);
  ASSERT_EQ(CardIndex(), 6);
  const std::string dump = ProgramFile("astak6.bmp");
  std::remove(dump.c_str());
  EXPECT_EQ(Enter("dump"), ShownFor("Dumping current screen to a bitmap file.", kHighlight));
  std::ifstream bitmap(dump, std::ios::binary);
  char magic[2] = {};
  bitmap.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  std::remove(dump.c_str());
}

// The console waits on the main thread, which reads no messages meanwhile:
// what it drew must be on the desktop all the same, as on a real screen.
TEST_F(ConsoleTest, WhileTheConsoleWaitsTheDesktopShowsItsMessagesHelpAndPictures) {
  // The picture's blend would run on the main thread, where no transition
  // could wait for the test's clock.
  Cluster().GetDisplay()->SetTransitionsEnabled(0);
  UnlockAndOpen();
  Press(kEnter);
  gFrameWindow = frame_;
  AConsole::SetSleep(RecordWaitAndDesktop);
  const std::uint32_t card = Shown(304, 196);
  struct Case {
    const char* line;
    std::size_t waits;
  };
  for (const Case& c : {Case{"get CurrentCardID", 1}, Case{"nosuchword", 1}, Case{"pleh", 20}, Case{"pic1", 1}}) {
    gUnshownAtWaits.clear();
    gMiddleAtWaits.clear();
    EXPECT_EQ(Enter(c.line).size(), c.waits) << c.line;
    EXPECT_EQ(gUnshownAtWaits, std::vector<int>(c.waits, 0)) << c.line;
    Play(2000);
  }
  // The picture was on the desktop over the card while the console held it.
  ASSERT_EQ(gMiddleAtWaits.size(), 1u);
  EXPECT_NE(gMiddleAtWaits[0], card);
  EXPECT_EQ(Shown(304, 196), card) << "the card is back";
}

TEST_F(ConsoleTest, PictureWordsShowTheirPictureWithItsCaptionThenTheCardComesBack) {
  // The picture's blend would run on the main thread, where no transition
  // could wait for the test's clock.
  Cluster().GetDisplay()->SetTransitionsEnabled(0);
  UnlockAndOpen();
  Press(kEnter);
  const std::uint32_t card = Shown(304, 196);
  EXPECT_EQ(Enter("pic1"), (std::vector<LineShown>{{"Picture 1", kHighlight, 5000}}));
  Play(2000);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Shown(304, 196), card) << "the card is back";
  // A picture the archive does not hold shows nothing.
  EXPECT_TRUE(Enter("pic3").empty());
}

}  // namespace console_test
}  // namespace game
