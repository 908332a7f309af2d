// The desktop ends the session while a script plays a movie to its end, on
// the SDL desktop in an X server of the test's own: the game asks on its
// main thread, in its own box in its window, which the keyboard answers;
// "Yes" saves through the game's save dialog and the program ends. The X
// desktop's own message box would run in a process the program forks,
// which outlives the program when it is killed: none may start.
#include <SDL.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/testing/build_paths.h"
#include "platform/testing/sdl_desktop_on_x.h"
#include "session_end_test_support.h"

namespace game {
namespace {

using platform::test_support::SdlDesktopOnX;
using test_support::FindInPlayersFolder;
using test_support::PlayerKeyboard;
using test_support::SessionEndTest;

// The keys as the X desktop delivers them to SDL.
class SdlKeyboard : public PlayerKeyboard {
 public:
  void Key(std::uint8_t virtualKey, std::uint8_t, bool down) override {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = ScancodeOf(virtualKey);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = KMOD_NUM;
    SDL_PushEvent(&event);
  }
  void Text(const char* utf8) override {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
  }

 private:
  static SDL_Scancode ScancodeOf(std::uint8_t virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (virtualKey - 'A'));
    if (virtualKey == VK_RETURN) return SDL_SCANCODE_RETURN;
    return SDL_SCANCODE_ESCAPE;
  }
};

// The processes this one forks while it lives, its X server apart, are
// noted and ended at once: a desktop box the program forked would
// otherwise wait for a click no one gives.
class ForkedHelpers {
 public:
  ForkedHelpers() : watcher_([this] { Watch(); }) {}
  ~ForkedHelpers() {
    stop_ = true;
    watcher_.join();
  }
  ForkedHelpers(const ForkedHelpers&) = delete;
  ForkedHelpers& operator=(const ForkedHelpers&) = delete;

  int Seen() const { return seen_; }

 private:
  void Watch() {
    while (!stop_) {
      EndEachHelper();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void EndEachHelper() {
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return;
    while (const dirent* entry = readdir(processes)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0 || ParentOf(pid) != getpid() || NameOf(pid) == "Xvfb") continue;
      ++seen_;
      kill(pid, SIGKILL);
    }
    closedir(processes);
  }
  static pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold anything; the fields after it are
    // the state and the parent.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    return std::sscanf(text.c_str() + end + 1, " %c %d", &state, &parent) == 2 ? parent : 0;
  }
  static std::string NameOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> seen_{0};
  std::thread watcher_;
};

class XDesktopSessionEndTest : public SessionEndTest {
 protected:
  void SetUp() override {
    desktop_.emplace();
    ASSERT_EQ(desktop_->Problem(), "");
    // Watched from now on: the X server, just started, is a child of this
    // program too, and bears its name between its fork and its exec.
    helpers_.emplace();
    SessionEndTest::SetUp();
    ASSERT_FALSE(platform::test_hooks::IsHeadless())
        << "the SDL desktop opened on " << SdlDesktopOnX::Server().Display();
  }
  void TearDown() override {
    SessionEndTest::TearDown();
    desktop_.reset();
  }
  PlayerKeyboard& Keyboard() override { return keyboard_; }

  std::optional<ForkedHelpers> helpers_;

 private:
  std::optional<SdlDesktopOnX> desktop_;
  SdlKeyboard keyboard_;
};

TEST_F(XDesktopSessionEndTest, TheSessionsEndDuringAScriptsMovieAsksInTheGamesOwnBoxAndYesSaves) {
  Player().Answer('Y');
  Player().TypeFileName("xloggedout");
  PlayTheMovieBlocking();
  if (HasFatalFailure()) return;
  std::raise(SIGTERM);
  // The script's turn comes first: its wait looks at the messages.
  osYield();
  EXPECT_GE(PlayUntilTheProgramEnds(), 0) << "the session ends";
  EXPECT_EQ(helpers_->Seen(), 0) << "the question was asked by a forked desktop box";
  EXPECT_TRUE(Player().OutOfSteps()) << "the game's own box and dialog took the player's keys";
  EXPECT_FALSE(FindInPlayersFolder("xloggedout.vlm").empty()) << "saved where the player said";
  ExpectEveryQuestionOnTheMainThread();
}

}  // namespace
}  // namespace game
