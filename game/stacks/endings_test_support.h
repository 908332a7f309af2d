// What the tests of the last three stacks share: the game played until
// something shows (with the time it took), a press held for a while, an
// external command run at once on the main thread (only for those that
// neither sleep nor play), and the view's pixels compared by colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <initializer_list>
#include <vector>

#include "stacks_test_support.h"
#include "state/game_clock.h"
#include "win/user.h"

namespace game::test_support {

class EndingsTest : public StackPlayTest {
 protected:
  // The game played in 50 ms steps until the condition holds: the time it
  // took, or -1 when it did not within the limit.
  int PlayUntil(const std::function<bool()>& condition, int limitMs) {
    for (int elapsed = 0; elapsed <= limitMs; elapsed += 50) {
      if (condition()) return elapsed;
      Play(50);
    }
    return -1;
  }

  // On an idle card the card's own routine keeps the scripts busy now and
  // then, and a click that comes meanwhile is not taken: the player clicks
  // again (at another moment) until the click has done its work.
  bool ClickUntil(int x, int y, const std::function<bool()>& done) {
    for (int tries = 0; tries < 30; ++tries) {
      Click(x, y);
      if (done()) return true;
      Play(5 + 5 * (tries % 7));
    }
    return false;
  }

  // The button held down at the point for that long, then let go.
  void PressFor(int x, int y, int ms) {
    namespace hooks = platform::test_hooks;
    ScriptMoveTo(x, y);
    ScriptButton(true, x, y);
    Play(ms);
    ScriptButton(false, x, y);
    Play(50);
  }

  // The credits at an ending look at the player's key or button only
  // between their pictures: the space key is held until a new game has
  // started (the time that took, -1 when none did within the limit).
  int HoldKeyUntilNewGame(int limitMs) {
    constexpr platform::test_hooks::ScriptedKey kSpace{VK_SPACE, 0x39};
    platform::test_hooks::ScriptKey(frame_, kSpace, true);
    const int took = PlayUntil([&] { return StackName() == "astak"; }, limitMs);
    platform::test_hooks::ScriptKey(frame_, kSpace, false);
    Play(400);
    return took;
  }

  // The external command of the current stack by its name, run here.
  void RunExternal(const char* name, std::initializer_list<std::int16_t> arguments) {
    AStack* stack = Cluster().GetStack();
    ASSERT_NE(stack, nullptr);
    const std::int16_t index = stack->ExternalNameIndex(name);
    ASSERT_GE(index, 0) << name;
    std::vector<std::int16_t> words{static_cast<std::int16_t>(arguments.size())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    stack->ExternalCommand(index, static_cast<std::int16_t>(words.size()), words.data());
  }

  std::int32_t GameNow() { return GameClockNow(Variables()); }

  // A 5-5-5 colour of the world's as the frame shows it (0x00RRGGBB).
  static std::uint32_t Rgb(std::uint16_t colour) {
    auto widen = [](unsigned five) { return (five << 3) | (five >> 2); };
    return widen(colour >> 10 & 0x1F) << 16 | widen(colour >> 5 & 0x1F) << 8 | widen(colour & 0x1F);
  }
  // Near enough to the colour for the screen's depth.
  bool ShowsColour(int x, int y, std::uint16_t colour) {
    const std::uint32_t shown = Shown(x, y), want = Rgb(colour);
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>(shown >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
      if (a - b > 12 || b - a > 12) return false;
    }
    return true;
  }
  // Every report so far, one a line.
  std::string Reports() const {
    std::string text;
    for (const Report& report : reports_.reports())
      text += report.place + ": " + std::to_string(report.code) + " " + report.message + "\n";
    return text;
  }

  bool IsBlack(int x, int y) { return (Shown(x, y) & 0xF8F8F8) == 0; }

  // With VELMOR_PLAY_SHOTS naming a folder, the frame shown as NAME.ppm there.
  void Shot(const char* name) {
    const char* folder = std::getenv("VELMOR_PLAY_SHOTS");
    platform::test_hooks::PresentedFrame frame;
    if (folder == nullptr || !platform::test_hooks::LastPresentedFrame(frame_, &frame)) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    for (std::uint32_t pixel : frame.pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  }
};

}  // namespace game::test_support
