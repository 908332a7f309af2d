// The program started as its entry starts it, headless, on the sample world
// built beside it: clicks on hotspots go from card to card and switch a
// variable that chooses a card's picture, and the frame window shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/application_test_support.h"
#include "app/close_on_signal.h"
#include "app/game_services.h"
#include "controllers/main_controller.h"
#include "cursors/cursor_manager.h"
#include "dialogs/message_dialog.h"
#include "display/display.h"
#include "menus/menu_bar.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "program_test_support.h"
#include "quarn_controller.h"
#include "state/state_mgr.h"
#include "window/window.h"
#include "world_text.h"

namespace {

namespace hooks = platform::test_hooks;

using PlayTest = game::test_support::ProgramTest;

// A 5-5-5 colour as shown, within the rounding of its channels.
::testing::AssertionResult Shows(std::uint32_t shown, std::uint16_t colour555) {
  const int expected[] = {(colour555 >> 10) & 31, (colour555 >> 5) & 31, colour555 & 31};
  for (int channel = 0; channel < 3; ++channel) {
    const int value = static_cast<int>(shown >> (16 - 8 * channel)) & 0xFF;
    if (std::abs(value - expected[channel] * 255 / 31) > 8) {
      char text[64];
      std::snprintf(text, sizeof text, "shows 0x%06X, not 5-5-5 0x%04X", static_cast<unsigned>(shown),
                    static_cast<unsigned>(colour555));
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

constexpr std::uint16_t kHallWall = 0x3DEF;
constexpr std::uint16_t kTower = 0x318C;

// Where the card view shown differs from the picture as the world's
// description draws it (5-5-5 pixels, compared at 5 bits per channel),
// above the given row (the whole picture without one).
::testing::AssertionResult ShowsPicture(const hooks::PresentedFrame& frame, const worldw::Picture16& picture,
                                        int belowRow = -1) {
  const POINT origin = framework::test_support::PictureOrigin();
  if (frame.width < origin.x + picture.width || frame.height < origin.y + picture.height)
    return ::testing::AssertionFailure() << "frame of " << frame.width << " x " << frame.height;
  int differing = 0;
  std::string first;
  const int rows = belowRow < 0 ? picture.height : belowRow;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t shown =
          frame.pixels[static_cast<std::size_t>(origin.y + y) * frame.width + static_cast<std::size_t>(origin.x + x)];
      const auto shown555 = static_cast<std::uint16_t>(((shown >> 19) & 0x1F) << 10 | ((shown >> 11) & 0x1F) << 5 |
                                                       ((shown >> 3) & 0x1F));
      const std::uint16_t drawn = picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0x7FFF;
      if (shown555 != drawn && differing++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "first at (%d, %d): shows 0x%04X, drawn 0x%04X", x, y, shown555, drawn);
        first = text;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, " << first;
}

TEST_F(PlayTest, EachCardShowsItsPicturePixelForPixel) {
  std::ifstream description(VELMOR_SAMPLE_WORLD);
  const worldw::World world = worldw::ReadWorldText(description, VELMOR_SAMPLE_WORLD);
  const auto drawn = [&](std::uint16_t id) -> const worldw::Picture16& {
    for (const worldw::WorldPicture& picture : world.pictures)
      if (picture.id == id) return picture.picture;
    throw std::runtime_error("no picture " + std::to_string(id));
  };
  const auto shown = [&] {
    hooks::PresentedFrame frame;
    EXPECT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
    return frame;
  };

  // The entrance with its door closed (card coding), then open: the lever
  // redraws the picture under a transition over the door.
  EXPECT_TRUE(ShowsPicture(shown(), drawn(101)));
  Click(480, 250);
  EXPECT_TRUE(ShowsPicture(shown(), drawn(102)));
  // The hall (run-length rows) and the tower (LZ).
  Click(300, 150);
  ASSERT_EQ(CardIndex(), 2);
  EXPECT_TRUE(ShowsPicture(shown(), drawn(103)));
  Click(300, 200);
  ASSERT_EQ(CardIndex(), 3);
  EXPECT_TRUE(ShowsPicture(shown(), drawn(104), 240)) << "above its water";
}

// The game's tick moves the tower's water and the marsh's fireflies: the
// screen changes where they are and nowhere else.
TEST_F(PlayTest, TheTowersWaterAndTheMarshsFirefliesMove) {
  const auto shown = [&] {
    hooks::PresentedFrame frame;
    EXPECT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
    return frame;
  };
  const auto differing = [](const hooks::PresentedFrame& a, const hooks::PresentedFrame& b, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 608; ++x) count += ShownIn(a, x, y) != ShownIn(b, x, y) ? 1 : 0;
    return count;
  };
  Click(480, 250);
  Click(300, 150);
  Click(300, 200);
  ASSERT_EQ(CardIndex(), 3);
  const hooks::PresentedFrame before = shown();
  Play(200);
  const hooks::PresentedFrame after = shown();
  EXPECT_GT(differing(before, after, 240, 392), 1000) << "the water moved";
  EXPECT_EQ(differing(before, after, 0, 240), 0);

  Click(550, 130);
  ASSERT_EQ(CardIndex(), 6);
  Play(300);
  const hooks::PresentedFrame flies = shown();
  Play(300);
  EXPECT_GT(differing(flies, shown(), 0, 392), 0) << "the fireflies moved";
  EXPECT_TRUE(Cluster().GetDisplay()->GetEverglades() != nullptr);
  Click(300, 360);  // back to the tower: the fireflies stay in the marsh
  EXPECT_EQ(CardIndex(), 3);
  EXPECT_EQ(Cluster().GetDisplay()->GetEverglades(), nullptr);
  EXPECT_NE(Cluster().GetDisplay()->GetWaveEffect(), nullptr);
}

TEST_F(PlayTest, ClicksOnHotspotsWalkTheSampleWorldAndTheWindowShowsEachCard) {
  ASSERT_EQ(CardIndex(), 1) << "the entry card of the first stack";

  Click(300, 150);  // the closed door leads nowhere
  EXPECT_EQ(CardIndex(), 1);
  Click(480, 250);  // the lever opens it
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);

  Click(300, 150);
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_TRUE(Shows(Shown(100, 100), kHallWall));
  Click(300, 200);
  EXPECT_EQ(CardIndex(), 3);
  EXPECT_TRUE(Shows(Shown(300, 100), kTower));
  Click(300, 360);
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_TRUE(Shows(Shown(100, 100), kHallWall));
  Click(300, 360);
  EXPECT_EQ(CardIndex(), 1);
  Click(480, 250);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 0);
}

// Over each hotspot the pointer takes the cursor its record names (from the
// program's own resources), over the rest of the view the card's own, and
// below the view the system arrow.
TEST_F(PlayTest, ThePointerTakesEachHotspotsCursorAndTheArrowOutsideTheView) {
  struct Case {
    int x;
    int y;
    std::int16_t cardCursor;  // 0: the arrow
  };
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  for (const Case& c : {Case{300, 150, 2002}, Case{480, 250, 2003}, Case{20, 20, 3000}, Case{300, 420, 0},
                        Case{300, 150, 2002}, Case{90, 160, 2002}}) {
    ScriptMoveTo(c.x, c.y);
    Play(100);
    const game::ACursorManager* cursors = game::ACursorManager::Get();
    ASSERT_NE(cursors, nullptr);
    if (c.cardCursor == 0) {
      EXPECT_EQ(GetCursor(), arrow) << c.x << ", " << c.y;
      EXPECT_EQ(cursors->GetSystemKind(), game::ACursorManager::SystemKind::kArrow);
    } else {
      EXPECT_EQ(cursors->GetSystemKind(), game::ACursorManager::SystemKind::kNone) << c.x << ", " << c.y;
      EXPECT_EQ(cursors->GetCardCursorId(), c.cardCursor) << c.x << ", " << c.y;
      EXPECT_NE(GetCursor(), arrow) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(hooks::ShownPointer().visible) << c.x << ", " << c.y;
  }
}

// The menu bar from the menus library the settings name, shown by the
// gestures, and its About command: a message box with the settings'
// copyright line over the frame window.
TEST_F(PlayTest, TheMenuBarShowsByItsGesturesAndAboutShowsTheCopyrightInAMessageBox) {
  TMenuBar* menuBar = application_->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->IsShown(), 0);
  // The frame window's top row: the screen's top edge, above the picture.
  hooks::ScriptMouseMove(frame_, 300, 0);
  hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, 300, 0);
  hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, 300, 0);
  Play(400);
  EXPECT_EQ(menuBar->IsShown(), 1);
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(menuBar->GetMenuWindow(), &bar));
  EXPECT_LE(bar.bottom, framework::test_support::PictureOrigin().y) << "the bar covers the band above the picture";
  Click(300, 200);
  EXPECT_EQ(menuBar->IsShown(), 0);
  EXPECT_EQ(CardIndex(), 1) << "the clicks were the menu's, not the game's";

  // A lone Alt, then the mnemonics of Help and About.
  hooks::ClearMessageBoxesShown();
  for (const hooks::ScriptedKey key : {hooks::ScriptedKey{VK_MENU, 0x38, false, VK_LMENU},
                                       hooks::ScriptedKey{'H', 0x23}, hooks::ScriptedKey{'A', 0x1E}}) {
    hooks::ScriptKey(frame_, key, true);
    hooks::ScriptKey(frame_, key, false);
  }
  Play(400);
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(hooks::MessageBoxesShown()[0].text, "Velmor 1.0.0, with the sample world \"astak\".");
  EXPECT_EQ(hooks::MessageBoxesShown()[0].caption, "Velmor");
  // The command done, the menu bar is out of the way again.
  EXPECT_EQ(menuBar->IsShown(), 0);
}

// The program's message dialogs: 1001 with Cancel alone, 1002 with OK (the
// default) and Cancel, answered from the keyboard.
TEST_F(PlayTest, TheProgramsMessageDialogsEndWithTheirButtons) {
  struct Case {
    int templateOffset;
    hooks::ScriptedKey key;
    INT_PTR result;
  };
  const hooks::ScriptedKey enter{VK_RETURN, 0x1C};
  const hooks::ScriptedKey escape{VK_ESCAPE, 0x01};
  const Case cases[] = {{1, enter, IDCANCEL}, {2, enter, IDOK}, {2, escape, IDCANCEL}, {3, enter, -1}};
  for (const Case& c : cases) {
    Message message(frame_);
    hooks::ScriptKey(nullptr, c.key, true);
    hooks::ScriptKey(nullptr, c.key, false);
    EXPECT_EQ(message.DoModal("Please insert the second disc.", "Velmor", c.templateOffset), c.result)
        << "template " << 1000 + c.templateOffset;
    Play(50);  // keys no dialog took
  }
}

}  // namespace

namespace {

// The movie library and the registry are found by name beside the program,
// and stay in use until the game ends.
TEST_F(PlayTest, TheProgramLoadsTheMovieLibraryAndTheRegistryByNameAndKnowsTheCoresVersion) {
  EXPECT_EQ(Controller().GetMovieLibraryVersion(), 0x2A2A);
  EXPECT_NE(GetModuleHandleA("CINCORE"), nullptr);
  EXPECT_NE(GetModuleHandleA("CINREG"), nullptr);
  delete gController;
  gController = nullptr;
  EXPECT_EQ(GetModuleHandleA("CINREG"), nullptr);
}

// The tower's MPEG movie plays over its card from the beacon: its pictures
// appear in its rectangle, and the card around it stays as it was.
TEST_F(PlayTest, TheTowersMpegMoviePlaysOverItsCardFromTheBeacon) {
  const auto shown = [&] {
    hooks::PresentedFrame frame;
    EXPECT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
    return frame;
  };
  // Pixels that differ between two frames within the rows and columns.
  const auto differing = [](const hooks::PresentedFrame& a, const hooks::PresentedFrame& b, int left, int top,
                            int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += ShownIn(a, x, y) != ShownIn(b, x, y) ? 1 : 0;
    return count;
  };
  Click(480, 250);
  Click(300, 150);
  Click(300, 200);
  ASSERT_EQ(CardIndex(), 3);
  const hooks::PresentedFrame before = shown();
  Click(80, 100);  // the beacon
  Play(1500);
  const hooks::PresentedFrame playing = shown();
  // The movie's rectangle (224, 136)-(384, 256), above the moving water.
  EXPECT_GT(differing(before, playing, 224, 136, 384, 236), 160 * 100 / 2) << "the movie's pictures";
  EXPECT_EQ(differing(before, playing, 0, 0, 608, 120), 0) << "above it";
  EXPECT_EQ(differing(before, playing, 0, 150, 210, 230), 0) << "left of it";
  EXPECT_EQ(differing(before, playing, 400, 150, 608, 230), 0) << "right of it";

  // After its end its last picture stays in the card, not an empty area.
  Play(2000);
  const hooks::PresentedFrame after = shown();
  EXPECT_GT(differing(before, after, 224, 150, 384, 236), 160 * 86 / 2);
  int white = 0;
  for (int y = 150; y < 236; ++y)
    for (int x = 224; x < 384; ++x) white += (ShownIn(after, x, y) & 0xF0F0F0) == 0xF0F0F0 ? 1 : 0;
  EXPECT_LT(white, 160 * 86 / 4);
  EXPECT_EQ(differing(before, after, 0, 0, 608, 120), 0) << "above it";
}

}  // namespace
