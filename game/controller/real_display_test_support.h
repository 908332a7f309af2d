// The built program on an X server of the test's own, as a player runs it:
// the server and the program started on it showing its first card, the
// tests' X client (x_desktop_probe.cpp) that reads the screen, moves the
// focus and plays the pointer, and where the game's screen and picture lie
// on the display.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/xvfb_server.h"
#include "testing/program_process_test_support.h"

namespace game::test_support {

using platform::test_hooks::XvfbServer;

// How long a program may take to say that its display went away: its
// connection breaks at once; the rest is room for a loaded machine.
inline constexpr std::chrono::seconds kNoticeDisplayLoss{5};

// How long the program may take to end once asked to (its box answered, a
// signal): on a loaded machine its end takes many seconds (the sanitizers
// look through its memory as it ends); a program that does not end at all
// still fails. Tests of a prompt answer wait for what the program shows
// first, within bounds of their own. Eight such tests side by side on a
// machine loaded near 40, a copy that had said all it had to took over
// thirty seconds to go.
inline constexpr std::chrono::seconds kEndBound{60};

// How long a test waits for what the program shows next and then keeps (a
// card repainted, the next card after a click) before it calls it missing:
// what is shown stays, so the bound only says how long a miss takes to be
// told. On a machine loaded 45, eight such tests side by side, the program
// took over 15 seconds to come back to its mode and take the click.
inline constexpr std::chrono::seconds kShowBound{30};

// Whether the program, its display gone just now, says so within moments
// and then ends. Its own watchdog ends it a second and a half after it
// noticed at the latest; how long the process then takes to go (its memory
// given back) is the machine's, seconds on a loaded one. A program that
// does not end at all still fails.
inline ::testing::AssertionResult EndsSayingItsDisplayWent(RunningProgram& program) {
  const auto lost = std::chrono::steady_clock::now();
  const auto since = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lost).count();
  };
  if (!program.WaitForError("went away", kNoticeDisplayLoss))
    return ::testing::AssertionFailure() << "not said after " << since() << " ms\n" << program.Errors();
  if (!program.WaitForEnd(kEndBound))
    return ::testing::AssertionFailure() << "said so, still running after " << since() << " ms\n" << program.Errors();
  return ::testing::AssertionSuccess();
}

// What the X server's screen shows: 0x00RRGGBB, top row first.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The program run on the server's display, with more settings.
inline RunOptions On(const XvfbServer& server, const std::vector<std::string>& more = {}) {
  RunOptions options{OnXDisplay(server.Display()), ""};
  options.environment.insert(options.environment.end(), more.begin(), more.end());
  return options;
}

// How many clients are connected to the server now: the connections its
// local sockets accepted, which the system lists with the socket's name.
inline int ClientsOf(const XvfbServer& server) {
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(server.Number());
  constexpr unsigned long kListening = 0x10000;
  std::ifstream sockets("/proc/net/unix");
  std::string line;
  std::getline(sockets, line);  // the heading
  int clients = 0;
  while (std::getline(sockets, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
    if (path != name && path != "@" + name) continue;
    if ((std::stoul(flags, nullptr, 16) & kListening) == 0) ++clients;
  }
  return clients;
}

// Runs the X client of the tests on the server; its exit code.
inline int Probe(const XvfbServer& server, const std::vector<std::string>& arguments) {
  std::string command = "DISPLAY=" + server.Display() + " '" + X_DESKTOP_PROBE + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A binary PPM the probe wrote; an empty screen when there is none.
inline Screen ReadScreenFile(const fs::path& file) {
  Screen screen;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> screen.width >> screen.height >> maximum;
  in.get();
  if (magic != "P6" || screen.width <= 0 || screen.height <= 0) return Screen{};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(screen.width) * screen.height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Through pointers: the tests compile unoptimised, and a screen is read
  // many times a test.
  screen.pixels.resize(bytes.size() / 3);
  const unsigned char* from = bytes.data();
  for (std::uint32_t *to = screen.pixels.data(), *end = to + screen.pixels.size(); to != end; ++to, from += 3)
    *to = std::uint32_t{from[0]} << 16 | std::uint32_t{from[1]} << 8 | from[2];
  return screen;
}

inline Screen Snapshot(const XvfbServer& server, const fs::path& folder) {
  const fs::path file = folder / "screen.ppm";
  if (Probe(server, {"snapshot", file.string()}) != 0) return Screen{};
  return ReadScreenFile(file);
}

inline int Lit(const Screen& screen) {
  int count = 0;
  for (std::uint32_t pixel : screen.pixels) count += pixel != 0 ? 1 : 0;
  return count;
}

inline int Differing(const Screen& a, const Screen& b) {
  if (a.pixels.size() != b.pixels.size()) return static_cast<int>(std::max(a.pixels.size(), b.pixels.size()));
  int count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i] ? 1 : 0;
  return count;
}

// Waits until the game shows its first card (most of a 608 x 392 view lit)
// and the screen stays the same for a moment.
inline bool WaitForTheCard(const XvfbServer& server, const fs::path& folder, RunningProgram& program, Screen* shown) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  Screen last;
  while (std::chrono::steady_clock::now() < deadline && program.running()) {
    Screen now = Snapshot(server, folder);
    if (Lit(now) > 608 * 392 / 2 && Differing(now, last) == 0) {
      *shown = std::move(now);
      return true;
    }
    last = std::move(now);
    program.WaitForEnd(500ms);
  }
  return false;
}

// The game started on an X server of its own and showing its first card;
// Started() says why not.
class GameOnDisplay {
 public:
  explicit GameOnDisplay(XvfbServer::Screen screen, const std::vector<std::string>& environment = {},
                         bool keepUserResolution = false)
      : server_(screen) {
    if (!server_.Running()) {
      problem_ = server_.Error();
      return;
    }
    CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch_.root() / "program", {});
    if (keepUserResolution) {
      const fs::path overlay = scratch_.root() / "XDG_DATA_HOME" / "velmor";
      fs::create_directories(overlay);
      std::ofstream(overlay / "velmor.usr") << "[ScreenInfo]\nfKeepUserRes=true\n";
    }
    program_.emplace(scratch_.root() / "program", scratch_.root(), On(server_, environment));
    if (!program_->started()) {
      problem_ = "the program did not start";
      return;
    }
    if (!WaitForTheCard(server_, scratch_.root(), *program_, &card_)) problem_ = "no card shown\n" + program_->Errors();
  }

  ::testing::AssertionResult Started() const {
    if (problem_.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem_;
  }
  XvfbServer& server() { return server_; }
  RunningProgram& program() { return *program_; }
  const fs::path& folder() const { return scratch_.root(); }
  // The screen as the first card showed it.
  const Screen& card() const { return card_; }

 private:
  XvfbServer server_;
  ScratchFolder scratch_;
  std::optional<RunningProgram> program_;
  Screen card_;
  std::string problem_;
};

// Where the game's screen lies on the display (scaled by the largest whole
// factor that fits its window, centred) and the 608 x 436 picture in its
// middle.
struct Placed {
  int x, y, factor;
  int pictureLeft, pictureTop;
};

// Where a window lies on the display.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The game's screen of that size in the window.
inline Placed PlaceIn(const WindowPlace& window, int screenWidth, int screenHeight) {
  const int factor = std::min(window.width / screenWidth, window.height / screenHeight);
  Placed placed{window.x + (window.width - screenWidth * factor) / 2,
                window.y + (window.height - screenHeight * factor) / 2, factor, 0, 0};
  placed.pictureLeft = placed.x + (screenWidth - 608) / 2 * factor;
  placed.pictureTop = placed.y + (screenHeight - 436) / 2 * factor;
  return placed;
}

// The game full screen: its window covers the display.
inline Placed PlaceOn(const XvfbServer::Screen& display, bool keepUserResolution) {
  return PlaceIn(WindowPlace{0, 0, display.width, display.height}, keepUserResolution ? display.width : 640,
                 keepUserResolution ? display.height : 480);
}

// Where the program's window lies on the display, as the tests' X client
// finds it (a window of its own need not be where it asked to be); empty
// when it finds none.
inline WindowPlace ProgramWindowPlace(const XvfbServer& server, const fs::path& folder) {
  const fs::path file = folder / "window.txt";
  WindowPlace place;
  if (Probe(server, {"window", file.string()}) != 0) return WindowPlace{};
  std::ifstream(file) >> place.x >> place.y >> place.width >> place.height;
  return place;
}

// The lit pixels of the rows and columns (display pixels).
inline int LitIn(const Screen& screen, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += screen.pixels[static_cast<std::size_t>(y) * screen.width + x] != 0;
  return count;
}

inline int DifferingIn(const Screen& a, const Screen& b, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * a.width + x;
      count += a.pixels[at] != b.pixels[at] ? 1 : 0;
    }
  }
  return count;
}

// The player before the game on the display, playing with the pointer and
// watching the 608 x 392 view above the game's panel. A card without
// movement stands still once shown; a click then goes to the next card,
// whose picture the player waits for. A click the game ignored (its scripts
// still running) changed nothing, and is given again.
class PlayerOnDisplay {
 public:
  PlayerOnDisplay(GameOnDisplay& game, const Placed& placed) : game_(game), placed_(placed) {}

  // The view as the display shows it, in the picture's own pixels (the
  // middle of the square each became); empty when the display is smaller.
  Screen View() {
    const Screen screen = Snapshot(game_.server(), game_.folder());
    const int factor = placed_.factor;
    if (screen.width < placed_.pictureLeft + 608 * factor || screen.height < placed_.pictureTop + 392 * factor)
      return Screen{};
    Screen part{608, 392, {}};
    for (int y = 0; y < 392; ++y) {
      for (int x = 0; x < 608; ++x) {
        const int displayX = placed_.pictureLeft + x * factor + factor / 2;
        const int displayY = placed_.pictureTop + y * factor + factor / 2;
        part.pixels.push_back(screen.pixels[static_cast<std::size_t>(displayY) * screen.width + displayX]);
      }
    }
    return part;
  }

  // Checks until the condition holds or the bound passes (or the program
  // ended); false then.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline || !game_.program().running()) return false;
      game_.program().WaitForEnd(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Waits until the view stays the same for the quiet time.
  bool StillFor(std::chrono::milliseconds quiet) {
    return WaitUntil(
        [&] {
          const Screen before = View();
          game_.program().WaitForEnd(quiet);
          return Lit(before) > 0 && Differing(before, View()) == 0;
        },
        std::chrono::seconds(60));
  }

  // A click at a point of the picture.
  bool Click(int x, int y) {
    return Probe(game_.server(), {"click", std::to_string(placed_.pictureLeft + x * placed_.factor),
                                  std::to_string(placed_.pictureTop + y * placed_.factor)}) == 0;
  }

  // Once the view stands still, clicks the point until the view changes.
  bool GoTo(int x, int y) {
    using namespace std::chrono_literals;
    if (!StillFor(1s)) return false;
    const Screen before = View();
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!Click(x, y)) return false;
      if (WaitUntil([&] { return Differing(before, View()) > 0; }, 10s)) return true;
    }
    return false;
  }

 private:
  GameOnDisplay& game_;
  Placed placed_;
};

}  // namespace game::test_support
