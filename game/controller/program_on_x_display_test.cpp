// The program on a real X display, an X server of the test's own. The
// player pushes the pointer up against the display's top edge, where it
// stops, and clicks there: the menu bar shows, whether the game's 640 x 480
// screen is scaled up with black bars around it, shown as it is, or the
// player's own resolution is kept, and it covers the black band above the
// picture, not the picture. Over the picture the game's cursors show at the
// screen's scale. The pointer, its button and its picture are the X
// server's own (its test and fixes extensions), so the input travels the
// whole way: X, SDL, the layer's mapping of the display onto the emulated
// screen, the frame window, the menu bar's gesture and the cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/xvfb_server.h"
#include "testing/program_process_test_support.h"

// Last: the X headers define short macros (True, None, Status).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::test_hooks::XvfbServer;
using test_support::ScratchFolder;

// The game's emulated screen and its picture (the frame window's port).
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kPictureWidth = 608;
constexpr int kPictureHeight = 436;
constexpr int kMenuBarHeight = 19;

// Where the emulated screen lies on the display: scaled by the largest
// whole factor that fits, centred.
struct Shown {
  int x, y, factor;
};

Shown Place(int screenWidth, int screenHeight, int displayWidth, int displayHeight) {
  const int factor = std::min(displayWidth / screenWidth, displayHeight / screenHeight);
  return Shown{(displayWidth - screenWidth * factor) / 2, (displayHeight - screenHeight * factor) / 2, factor};
}

// The velmor program, started on the X display, ended by its id.
class RunningProgram {
 public:
  RunningProgram(const fs::path& home, const std::string& display) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      const bool ours = text.rfind("XDG_", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 ||
                        text.rfind("WAYLAND_DISPLAY=", 0) == 0 || text.rfind("VELMOR_", 0) == 0 ||
                        text.rfind("SDL_", 0) == 0;
      if (!ours) environment.push_back(text);
    }
    for (const char* place : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      fs::create_directories(home / place);
      environment.push_back(std::string(place) + "=" + (home / place).string());
    }
    // On the X display, full screen; the sound plays into the null output,
    // which needs no sound card.
    environment.insert(environment.end(), {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "VELMOR_NULL_AUDIO=1"});
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = (fs::path(VELMOR_PROGRAM_DIR) / "velmor").string();
    char* argv[] = {program.data(), nullptr};
    const std::string errors = (home / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningProgram() {
    if (pid_ <= 0) return;
    // Asked to end as the session's end asks it; killed if it does not.
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// A client of the X server: what its screen shows, and its pointer.
class XClient {
 public:
  explicit XClient(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~XClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Open() const { return display_ != nullptr; }
  bool HasTestExtension() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
  }

  // The pixels of one row of the display, 0xRRGGBB.
  std::vector<std::uint32_t> Row(int y, int left, int width) const {
    std::vector<std::uint32_t> row;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), left, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    if (image == nullptr) return row;
    for (int x = 0; x < width; ++x) row.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, 0)) & 0xFFFFFF);
    XDestroyImage(image);
    return row;
  }

  // The pointer pushed up from the middle of the display until it stops at
  // the top edge, and a click there.
  void ClickAtTheTopEdge(int width, int height) {
    XTestFakeMotionEvent(display_, -1, width / 2, height / 2, CurrentTime);
    XTestFakeRelativeMotionEvent(display_, 0, -4 * height, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  // The pointer's picture now (XFree it), null when it cannot be read.
  XFixesCursorImage* Cursor() const { return XFixesGetCursorImage(display_); }

  // Where the pointer is on the display.
  std::pair<int, int> Pointer() const {
    Window root = 0, child = 0;
    int x = 0, y = 0, inX = 0, inY = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &inX, &inY, &mask);
    return {x, y};
  }

 private:
  Display* display_;
};

int NotBlack(const std::vector<std::uint32_t>& row) {
  return static_cast<int>(
      std::count_if(row.begin(), row.end(), [](std::uint32_t pixel) { return (pixel & 0xF0F0F0) != 0; }));
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct DisplayCase {
  const char* what;
  int width, height;
  bool keepUserResolution;  // "Change to 640 x 480 at Start" off
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.what; }

// The program started on an X server of the display's size, its first
// picture shown.
class ProgramOnXDisplayTest : public ::testing::TestWithParam<DisplayCase> {
 protected:
  void SetUp() override {
    const DisplayCase& c = GetParam();
    server_ = std::make_unique<XvfbServer>(XvfbServer::Screen{c.width, c.height, 24});
    ASSERT_TRUE(server_->Running()) << server_->Error();
    if (c.keepUserResolution) {
      fs::create_directories(scratch_.root() / "XDG_DATA_HOME" / "velmor");
      std::ofstream(scratch_.root() / "XDG_DATA_HOME" / "velmor" / "velmor.usr")
          << "[ScreenInfo]\r\nfKeepUserRes=true\r\n";
    }
    x_ = std::make_unique<XClient>(server_->Display());
    ASSERT_TRUE(x_->Open());
    ASSERT_TRUE(x_->HasTestExtension());
    program_ = std::make_unique<RunningProgram>(scratch_.root(), server_->Display());
    // The game's screen on the display, and the picture on it.
    screenWidth_ = c.keepUserResolution ? c.width : kScreenWidth;
    screenHeight_ = c.keepUserResolution ? c.height : kScreenHeight;
    shown_ = Place(screenWidth_, screenHeight_, c.width, c.height);
    ASSERT_TRUE(WaitFor([&] { return !program_->Running() || NotBlack(PictureRow(kPictureHeight / 2)) > 0; },
                        std::chrono::seconds(90)))
        << "the game's first picture never showed";
    ASSERT_TRUE(program_->Running());
  }
  void TearDown() override {
    program_.reset();
    x_.reset();
    server_.reset();
  }

  // The display point that shows a point of the picture.
  std::pair<int, int> OnDisplay(int x, int y) const {
    return {shown_.x + ((screenWidth_ - kPictureWidth) / 2 + x) * shown_.factor,
            shown_.y + ((screenHeight_ - kPictureHeight) / 2 + y) * shown_.factor};
  }
  std::vector<std::uint32_t> PictureRow(int row) const {
    const auto [left, top] = OnDisplay(0, row);
    return x_->Row(top, left, kPictureWidth * shown_.factor);
  }

  std::unique_ptr<XvfbServer> server_;
  ScratchFolder scratch_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<RunningProgram> program_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  Shown shown_{};
};

class MenuBarOnXDisplayTest : public ProgramOnXDisplayTest {};

TEST_P(MenuBarOnXDisplayTest, AClickAtTheDisplaysTopEdgeShowsTheBarOverTheBandAboveThePicture) {
  const DisplayCase& c = GetParam();
  // A row of the bar, away from the pointer in the display's middle.
  const int barWidth = c.width / 2 - shown_.x - 40;
  const auto barRow = [&] { return x_->Row(shown_.y + kMenuBarHeight / 2 * shown_.factor, shown_.x, barWidth); };
  // The first card's transition ends.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::vector<std::uint32_t> topOfPicture = PictureRow(0);
  ASSERT_GT(NotBlack(topOfPicture), 0);
  ASSERT_EQ(NotBlack(barRow()), 0) << "the band above the picture is black";

  x_->ClickAtTheTopEdge(c.width, c.height);
  EXPECT_EQ(x_->Pointer().second, 0) << "the pointer stops at the top edge";
  EXPECT_TRUE(WaitFor([&] { return NotBlack(barRow()) > barWidth / 2; }, std::chrono::seconds(20)))
      << "no menu bar after a click at the display's top edge";
  EXPECT_EQ(PictureRow(0), topOfPicture) << "the bar covers the band above the picture, not the picture";
}

INSTANTIATE_TEST_SUITE_P(Displays, MenuBarOnXDisplayTest,
                         ::testing::Values(DisplayCase{"ScaledTwiceWithBlackBars", 1920, 1080, false},
                                           DisplayCase{"AsItIs", 640, 480, false},
                                           DisplayCase{"ThePlayersResolutionKept", 1280, 720, true}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           return std::string(info.param.what);
                         });

// The game's cursors keep their size against the picture: on a screen
// scaled twice, the 16 x 12 arrow of a way on covers 32 x 24 display
// pixels, its hot spot at its tip, as it covered 16 x 12 of a 640 x 480
// screen.
class CursorOnXDisplayTest : public ProgramOnXDisplayTest {};

TEST_P(CursorOnXDisplayTest, TheGamesCursorIsShownAtTheScreensScale) {
  // The entrance's door: a way on (cursor 2002, 16 x 12, hot spot 7, 0).
  const auto [x, y] = OnDisplay(300, 150);
  x_->MoveTo(x, y);
  const int factor = shown_.factor;
  XFixesCursorImage* cursor = nullptr;
  EXPECT_TRUE(WaitFor(
      [&] {
        if (cursor != nullptr) XFree(cursor);
        cursor = x_->Cursor();
        return cursor != nullptr && cursor->width == 16 * factor;
      },
      std::chrono::seconds(20)));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->width, 16 * factor);
  EXPECT_EQ(cursor->height, 12 * factor);
  EXPECT_EQ(cursor->xhot, 7 * factor);
  EXPECT_EQ(cursor->yhot, 0);
  XFree(cursor);
}

INSTANTIATE_TEST_SUITE_P(Displays, CursorOnXDisplayTest,
                         ::testing::Values(DisplayCase{"ScaledTwiceWithBlackBars", 1920, 1080, false},
                                           DisplayCase{"AsItIs", 640, 480, false}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace game
