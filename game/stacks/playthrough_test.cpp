// The scripted playthroughs of the sample world: each readable script beside
// the world (playthrough*.play) plays the program from a new game with
// clicks, drags, presses and keys synthesised on the desktop, saves the game
// and opens it again, and checks the stacks and cards reached, the variables
// set, the colours shown and the view turned black at an ending. Its seed is
// the script's, so the game's combinations are known. The whole game
// (playthrough_whole.play, every stack and every ending) is a suite of its
// own, so that it runs beside the others.
//
// To watch it: run with VELMOR_HEADLESS=0 and SDL_VIDEODRIVER=x11 under a
// desktop. The clicks and keys then go to the frame window as the desktop's
// messages would (the null desktop's script is not read there); the colour
// checks fail there, as frames are read back from the null desktop only.
// With VELMOR_PLAY_SHOTS naming a folder, each "shot" line writes the frame
// shown as NAME.ppm there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/drivers/drivers_test_hooks.h"
#include "cluster/save_load.h"
#include "endings_test_support.h"
#include "file/file.h"
#include "menus/menu_bar.h"
#include "platform/testing/audio.h"
#include "platform/testing/tone.h"
#include "sound/sound_manager.h"
#include "stacks_test_support.h"
#include "win/user.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;

struct Line {
  int number = 0;
  std::vector<std::string> words;
};

std::vector<Line> ReadScript(const char* path) {
  std::vector<Line> lines;
  std::ifstream in(path);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    Line line{number, {}};
    std::istringstream words(text.substr(0, text.find('#')));
    for (std::string word; words >> word;) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The keys a script names, with their scan codes.
const std::map<std::string, hooks::ScriptedKey>& Keys() {
  static const std::map<std::string, hooks::ScriptedKey> keys = {
      {"alt", hooks::ScriptedKey{VK_MENU, 0x38, false, VK_LMENU}},
      {"enter", hooks::ScriptedKey{VK_RETURN, 0x1C}},
      {"escape", hooks::ScriptedKey{VK_ESCAPE, 0x01}},
      {"space", hooks::ScriptedKey{VK_SPACE, 0x39}},
      {"a", hooks::ScriptedKey{'A', 0x1E}},
      {"g", hooks::ScriptedKey{'G', 0x22}},
      {"h", hooks::ScriptedKey{'H', 0x23}},
      {"o", hooks::ScriptedKey{'O', 0x18}},
      {"u", hooks::ScriptedKey{'U', 0x16}},
  };
  return keys;
}

constexpr char kWholeGameScript[] = "playthrough_whole.play";
constexpr std::uint32_t kNullRate = 44100;

// The world's play scripts (playthrough*.play), each played from a new game:
// the whole game's alone, or all the others.
std::vector<std::string> PlayScripts(bool wholeGame) {
  std::vector<std::string> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(VELMOR_PLAYTHROUGH_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("playthrough") && entry.path().extension() == ".play" && (name == kWholeGameScript) == wholeGame)
      scripts.push_back(name);
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

class PlaythroughTest : public test_support::EndingsTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    // The game's sounds play on the null device, which a script may listen to.
    hooks::UseWaveOutputs({});
    hooks::SetNullAudioRate(kNullRate);
    const char* other = std::getenv("VELMOR_PLAY_SCRIPT");
    path_ = other != nullptr ? other : std::string(VELMOR_PLAYTHROUGH_DIR) + "/" + GetParam();
    script_ = ReadScript(path_.c_str());
    for (const Line& line : script_)
      if (line.words[0] == "seed" && line.words.size() == 2) seed_ = std::stoul(line.words[1]);
    EndingsTest::SetUp();
  }
  void TearDown() override {
    EndingsTest::TearDown();
    hooks::WaitForWaveCallbacks();
    hooks::UseDesktopWaveOutputs();
  }
  std::uint32_t Seed() const override { return seed_; }

  static bool OnRealDesktop() {
    const char* headless = std::getenv("VELMOR_HEADLESS");
    return headless != nullptr && std::string(headless) != "1";
  }

  // At a point of the picture.
  void Post(UINT message, WPARAM wParam, int x, int y) {
    const POINT at = framework::test_support::OnFrame(x, y);
    PostMessageA(frame_, message, wParam, static_cast<LPARAM>((at.y & 0xFFFF) << 16 | (at.x & 0xFFFF)));
  }

  void Press(int x, int y, bool down) {
    if (!OnRealDesktop()) {
      ScriptButton(down, x, y);
      return;
    }
    Post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, x, y);
  }
  void Move(int x, int y, bool held) {
    if (!OnRealDesktop()) {
      ScriptMoveTo(x, y);
      return;
    }
    Post(WM_MOUSEMOVE, held ? MK_LBUTTON : 0, x, y);
  }

  void ClickAt(int x, int y) {
    WaitForScripts();
    Move(x, y, false);
    Press(x, y, true);
    Press(x, y, false);
    Play(400);
  }
  // The button held down at the point while the game plays on.
  void PressFor(int x, int y, int ms) {
    Move(x, y, false);
    Press(x, y, true);
    Play(ms);
    Press(x, y, false);
    Play(100);
  }
  void DragFrom(int x0, int y0, int x1, int y1) {
    WaitForScripts();
    Move(x0, y0, false);
    Play(150);
    Press(x0, y0, true);
    Play(100);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
      Move(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, true);
      Play(100);
    }
    Press(x1, y1, false);
    Play(400);
  }

  int Number(const Line& line, std::size_t i) {
    if (i >= line.words.size()) {
      ADD_FAILURE() << "line " << line.number << ": too few values";
      return 0;
    }
    return std::stoi(line.words[i], nullptr, 0);
  }

  void PostKey(const hooks::ScriptedKey& key, bool down) {
    if (!OnRealDesktop()) {
      hooks::ScriptKey(frame_, key, down);
      return;
    }
    const bool alt = key.virtualKey == VK_MENU;
    const LPARAM scan = static_cast<LPARAM>(key.scanCode) << 16;
    PostMessageA(frame_, alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP),
                 key.virtualKey, scan | 1 | (down ? 0 : static_cast<LPARAM>(3) << 30));
  }

  // A key held down while the game plays on (the credits look at the
  // player's key only between their pictures): for that long, or until the
  // game stands in that stack (thirty seconds of play at most).
  void HoldKey(const Line& line) {
    const bool until = line.words.size() == 4 && line.words[2] == "until";
    const auto key = line.words.size() == 3 || until ? Keys().find(line.words[1]) : Keys().end();
    if (key == Keys().end()) {
      ADD_FAILURE() << "line " << line.number << ": hold KEY MS | hold KEY until STACK";
      return;
    }
    PostKey(key->second, true);
    if (until)
      PlayUntil([&] { return StackName() == line.words[3]; }, 30000);
    else
      Play(Number(line, 2));
    PostKey(key->second, false);
    Play(100);
  }

  // The running game into a file of the test's own, or that file's game
  // opened as the running one.
  void SaveOrOpen(const Line& line) {
    if (line.words.size() != 2) {
      ADD_FAILURE() << "line " << line.number << ": save NAME | open NAME";
      return;
    }
    const FileSpec file(files_.Host(line.words[1] + ".vlm").c_str());
    if (line.words[0] == "save") {
      EXPECT_EQ(SaveLoad().Save(file, 0), SaveLoad::kSaved) << "line " << line.number;
    } else {
      EXPECT_EQ(SaveLoad().Load(file), 0) << "line " << line.number;
    }
    Play(400);
  }

  // The keys of a line go to the desktop together: a menu the first opens
  // takes the others in its own loop.
  void Key(const Line& line) {
    WaitForScripts();
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      const auto key = Keys().find(line.words[i]);
      if (key == Keys().end()) {
        ADD_FAILURE() << "line " << line.number << ": no key " << line.words[i];
        return;
      }
      PostKey(key->second, true);
      PostKey(key->second, false);
    }
    Play(400);
  }

  void Expect(const Line& line) {
    const std::string& what = line.words.size() > 1 ? line.words[1] : "";
    const std::string where = "line " + std::to_string(line.number);
    // A change of stack, card or variable may take a loaded machine a while
    // (movies and reads keep their own clocks): the script waits for it,
    // thirty seconds of play at most.
    if (what == "stack" && line.words.size() == 3) {
      for (int i = 0; i < 300 && StackName() != line.words[2]; ++i) Play(100);
      EXPECT_EQ(StackName(), line.words[2]) << where;
    } else if (what == "card" && line.words.size() == 3) {
      for (int i = 0; i < 300 && CardIndex() != Number(line, 2); ++i) Play(100);
      EXPECT_EQ(CardIndex(), Number(line, 2)) << where;
    } else if (what == "var" && line.words.size() == 4) {
      for (int i = 0; i < 300 && Var(line.words[2].c_str()) != Number(line, 3); ++i) Play(100);
      EXPECT_EQ(Var(line.words[2].c_str()), Number(line, 3)) << where << ": " << line.words[2];
    } else if ((what == "enabled" || what == "disabled") && line.words.size() == 3) {
      // A card's open scripts set its hotspots after the card is current.
      const bool wanted = what == "enabled";
      for (int i = 0; i < 300 && HotspotEnabled(line.words[2].c_str()) != wanted; ++i) Play(100);
      EXPECT_EQ(HotspotEnabled(line.words[2].c_str()), wanted) << where << ": " << line.words[2];
    } else if (what == "colour" && line.words.size() == 5) {
      // A transition or a movie's start may take a moment: the colour is
      // waited for, three seconds of play at most.
      const int x = Number(line, 2), y = Number(line, 3);
      const auto colour = static_cast<std::uint16_t>(Number(line, 4));
      EXPECT_GE(PlayUntil([&] { return ShowsColour(x, y, colour); }, 3000), 0)
          << where << ": shown 0x" << std::hex << Shown(x, y) << ", not 0x" << Rgb(colour);
    } else if (what == "black" && line.words.size() == 2) {
      // Waited for likewise (a dissolve to black takes its time).
      PlayUntil([&] { return IsBlack(20, 20) && IsBlack(580, 370); }, 3000);
      EXPECT_EQ(Shown(20, 20) & 0xF8F8F8, 0u) << where << ": the view is black";
      EXPECT_EQ(Shown(580, 370) & 0xF8F8F8, 0u) << where << ": the view is black";
    } else if (what == "heard" && line.words.size() == 4) {
      ExpectHeard(line, where);
    } else if (what == "menu" && line.words.size() == 3) {
      const TMenuBar* menuBar = application_->GetMenuBar();
      ASSERT_NE(menuBar, nullptr);
      EXPECT_EQ(menuBar->IsShown() != 0, line.words[2] == "shown") << where;
    } else {
      ADD_FAILURE() << where << ": unknown expectation";
    }
  }

  // The card's ambient sound set is the sound's (the crossfade to it may
  // take a while): it opened through its decoder and plays, and half a
  // second of what the null device plays is loud and at its pitch.
  void ExpectHeard(const Line& line, const std::string& where) {
    ASoundManager* sounds = Cluster().GetSounds().GetManager();
    ASSERT_NE(sounds, nullptr);
    const int id = Number(line, 2), hertz = Number(line, 3);
    for (int i = 0; i < 300 && sounds->GetCurrentSetId() != id; ++i) Play(100);
    ASSERT_EQ(sounds->GetCurrentSetId(), id) << where;
    const ASound& sound = sounds->GetCurrentSound(0);
    EXPECT_EQ(sound.GetError(), 0) << where;
    EXPECT_TRUE(sound.IsOpened()) << where;
    EXPECT_TRUE(sound.IsPlaying()) << where;
    Play(3000);  // until the fade-in is near its end
    hooks::CaptureNullAudio(true);
    for (int elapsed = 0; elapsed < 500; elapsed += 5) {
      hooks::AdvanceClock(5);
      hooks::CatchUpNullAudio();
      hooks::WaitForWaveCallbacks();
      vorlak::audio::drivers::test_hooks::RunOutputFeedersOnce();
      application_->RunPass();
    }
    const std::vector<double> heard = hooks::tone::LeftChannel(hooks::TakeNullAudio(), 0, kNullRate / 2);
    hooks::CaptureNullAudio(false);
    ASSERT_GE(heard.size(), kNullRate / 4) << where;
    EXPECT_GT(hooks::tone::Rms(heard), 500) << where << ": silent";
    EXPECT_NEAR(hooks::tone::StrongestFrequency(heard, kNullRate, 50, 2000), hertz, 3) << where;
  }

  void Shot(const Line& line) {
    const char* folder = std::getenv("VELMOR_PLAY_SHOTS");
    if (folder == nullptr || line.words.size() != 2) return;
    hooks::PresentedFrame frame;
    hooks::RecordPresentedFrames(true);
    Play(50);
    if (!hooks::LastPresentedFrame(frame_, &frame)) return;
    std::ofstream out(std::string(folder) + "/" + line.words[1] + ".ppm", std::ios::binary);
    out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    for (std::uint32_t pixel : frame.pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  }

  void Run(const Line& line) {
    const std::string& command = line.words[0];
    if (command == "seed") return;
    if (command == "click") {
      const int times = line.words.size() == 5 && line.words[3] == "times" ? Number(line, 4) : 1;
      for (int i = 0; i < times; ++i) ClickAt(Number(line, 1), Number(line, 2));
      return;
    }
    if (command == "drag") return DragFrom(Number(line, 1), Number(line, 2), Number(line, 3), Number(line, 4));
    if (command == "press") return PressFor(Number(line, 1), Number(line, 2), Number(line, 3));
    if (command == "hold") return HoldKey(line);
    if (command == "save" || command == "open") return SaveOrOpen(line);
    if (command == "key") return Key(line);
    if (command == "menu") {
      ChooseMenuCommand(static_cast<std::int16_t>(Number(line, 1)));
      return;
    }
    if (command == "play") {
      Play(Number(line, 1));
      return;
    }
    if (command == "expect") return Expect(line);
    if (command == "shot") return Shot(line);
    ADD_FAILURE() << "line " << line.number << ": unknown command " << command;
  }

  std::string path_;
  std::vector<Line> script_;
  std::uint32_t seed_ = kSeed;
};

TEST_P(PlaythroughTest, TheScriptedPlaythroughPlaysToItsEnd) {
  ASSERT_FALSE(script_.empty()) << path_;
  for (const Line& line : script_) {
    Run(line);
    if (HasFailure()) {
      ADD_FAILURE() << "stopped at line " << line.number;
      return;
    }
  }
}

std::string PlayScriptTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.find('.'));
  for (char& c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(World, PlaythroughTest, ::testing::ValuesIn(PlayScripts(false)), PlayScriptTestName);
INSTANTIATE_TEST_SUITE_P(WholeGame, PlaythroughTest, ::testing::ValuesIn(PlayScripts(true)), PlayScriptTestName);

}  // namespace
}  // namespace game
