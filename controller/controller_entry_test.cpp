// CINBAR.CVC as the registry finds, loads and calls it: its declaration,
// its version, the selectors' checks and the controller table.
#include <future>
#include <thread>

#include "controller_test_support.h"

namespace cinbar_test {
namespace {

// Adds to the shared fixture a way to reach the component's entry procedure through the registry,
// so a test can call selectors on it directly with any instance value.
class ControllerEntry : public ControllerWorld {
 protected:
  // The component's entry, as the registry's description gives it.
  ComponentEntryProc Entry() {
    // Matches by type, subtype and manufacturer; the zeroed fields after them are left open.
    ComponentDescriptor pattern{CIN_FOUR_CC('p', 'l', 'a', 'y'),
                                CIN_FOUR_CC('s', 't', 'd', ' '),
                                CIN_FOUR_CC('p', 'm', 'r', 'n'),
                                0,
                                0,
                                nullptr,
                                {}};
    CinFindNextArgs find{0, &pattern};
    const auto component = static_cast<std::uint32_t>(libraries_.Registry(kCinRegistry, kCMgrFindNext, &find));
    ComponentDescriptor description{};
    CinDescriptionArgs args{component, &description};
    // A zero component means nothing matched, and a non-zero answer from the description call is a
    // failure; either way the caller gets nullptr and its ASSERT stops the test.
    if (component == 0 || libraries_.Registry(kCinRegistry, kCMgrGetDescription, &args) != 0) return nullptr;
    return description.entry;
  }
};

TEST_F(ControllerEntry, TheLibraryOpensTheControllerAndItsBarLiesBelowTheMovie) {
  const CinMovie movie = OpenMovie(TestMovie(), 30, 10);
  ASSERT_NE(movie, 0u);
  // The controller's rectangle is the movie's own 32 x 24 box at (30, 10).
  const ComponentInstance controller = OpenController(movie, CinRect{30, 10, 62, 34});
  ASSERT_NE(controller, 0u);
  HWND bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(IsWindowVisible(bar));
  // Attached below the movie's 32 x 24 rectangle, one 18-pixel part high.
  CinRect bounds{};
  CinMCRectArgs boundsArgs{controller, &bounds};
  EXPECT_EQ(Call(kMCGetBoundsRect, &boundsArgs), 0);
  EXPECT_EQ(bounds.left, 30);
  EXPECT_EQ(bounds.top, 10);
  EXPECT_EQ(bounds.right, 62);
  EXPECT_EQ(bounds.bottom, 34 + 18);
  CinInstanceArgs plain{controller};
  // The attached movie comes back as the call's int32 result, so the handle is cast to compare.
  EXPECT_EQ(Call(kMCGetAttachedMovie, &plain), static_cast<std::int32_t>(movie));
  EXPECT_EQ(Call(kMCIsAttachedToMovie, &plain), 1);
  EXPECT_EQ(Call(kMCIsControllerVisible, &plain), 1);
  // A flag of 0 hides: both the visibility query and the bar window's own style follow it.
  CinMCFlagArgs hide{controller, 0};
  EXPECT_EQ(Call(kMCSetVisible, &hide), 0);
  EXPECT_EQ(Call(kMCIsControllerVisible, &plain), 0);
  EXPECT_FALSE(IsWindowVisible(bar));
  // The version of the file: 2.1.0.42.
  CinInstanceArgs version{controller};
  // The version selector goes to the registry rather than through Call, and the answer is the
  // call's result.
  EXPECT_EQ(libraries_.Registry(kCinRegistry, kCMgrGetVersion, &version), 0x2100);
}

TEST_F(ControllerEntry, AnEmptyRectangleGivesABarTenPartsWideHeldToTheWindow) {
  const CinMovie movie = OpenMovie(TestMovie(), 10, 0);
  ASSERT_NE(movie, 0u);
  ASSERT_NE(OpenController(movie, CinRect{10, 0, 10, 0}), 0u);
  RECT bar{};
  // GetWindowRect gives screen coordinates, so the corners are turned into the window's client
  // coordinates to compare with the movie's left edge at x = 10.
  GetWindowRect(Bar(), &bar);
  POINT corners[2] = {{bar.left, bar.top}, {bar.right, bar.bottom}};
  for (POINT& corner : corners) ScreenToClient(window_, &corner);
  EXPECT_EQ(corners[0].x, 10);
  // Ten parts of 18 pixels: 10 + 10 * 18 = 190.
  EXPECT_EQ(corners[1].x, 10 + 180);
  EXPECT_EQ(corners[1].y - corners[0].y, 18);
}

TEST_F(ControllerEntry, SelectorsOutsideTheTablesAndUncheckedStatesAreRefused) {
  const CinMovie movie = OpenMovie(TestMovie());
  ASSERT_NE(OpenController(movie, CinRect{0, 0, 32, 24}), 0u);
  const ComponentEntryProc entry = Entry();
  ASSERT_NE(entry, nullptr);
  CinInstanceArgs args{controller_};
  EXPECT_EQ(entry(kCinMovieController, 24, 0, &args), static_cast<std::int32_t>(0x80008002));
  EXPECT_EQ(entry(kCinMovieController, -7, 0, &args), static_cast<std::int32_t>(0x80008002));
  EXPECT_EQ(entry(kCinMovieController, -3, controller_, &args), 0);  // can do: 0 for every selector
  // A state the controller table does not hold is never read.
  std::uint8_t notAState[16] = {};
  // The instance value given to each call is the address of a zeroed buffer that the table never
  // registered.
  const auto target = reinterpret_cast<std::uintptr_t>(notAState);
  std::int32_t scale = 7;
  CinMCTimeScaleArgs time{controller_, &scale};
  CinMCWindowMessageArgs message{controller_, window_, WM_PAINT, 0, 0};
  struct Case {
    std::int16_t selector;
    void* args;
    std::int32_t answer;
  };
  // Refusal answers differ by selector: some give 0x8002, others give 0. The checks after the loop
  // show that none of them wrote the scale or touched the buffer.
  const Case cases[] = {
      {kMCActivate, &args, 0x8002},          {kMCRunIdle, &args, 0x8002},   {kMCIsControllerVisible, &args, 0x8002},
      {kMCUnbindMovie, &args, 0x8002},       {kMCGetCurrentTime, &time, 0}, {kMCGetAttachedMovie, &args, 0},
      {kMCHandleWindowMessage, &message, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(entry(kCinMovieController, c.selector, target, c.args), c.answer) << c.selector;
  EXPECT_EQ(scale, 7);
  EXPECT_EQ(notAState[0], 0);
}

TEST_F(ControllerEntry, ClosingAControllerDestroysItsBarAndLeavesTheWindow) {
  const CinMovie movie = OpenMovie(TestMovie());
  const ComponentInstance controller = OpenController(movie, CinRect{0, 0, 32, 24});
  ASSERT_NE(controller, 0u);
  HWND bar = Bar();
  ASSERT_TRUE(IsWindow(bar));
  CloseController(controller);
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_TRUE(IsWindow(window_));
  // Calls on the closed instance reach nothing.
  CinInstanceArgs plain{controller};
  EXPECT_EQ(Call(kMCIsControllerVisible, &plain), 0);
}


// 64 controllers fill the table; one whose thread has ended makes room
// again, and closing it later reads nothing of what the purge freed.
TEST_F(ControllerEntry, ATableOfSixtyFourRefusesMoreUntilAThreadEnds) {
  const CinMovie movie = OpenMovie(TestMovie());
  ASSERT_NE(movie, 0u);
  const CinRect rect{0, 0, 32, 24};
  // 63 on this thread; the one opened on the other thread makes 64.
  for (int i = 0; i < 63; ++i) ASSERT_NE(OpenController(movie, rect), 0u) << i;
  // The 64th lives on a thread of its own, without a movie.
  ComponentInstance theirs = 0;
  std::promise<void> opened;
  std::promise<void> end;
  std::thread other([&] {
    // The other thread calls the exported _CMgrInitialize itself before it makes any registry
    // call.
    auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(GetModuleHandleA("CINREG"), "_CMgrInitialize"));
    initialize();
    // The window belongs to this thread, so the controller's bar and its table entry do too.
    HWND window = CreateWindowExA(0, "ControllerTestMovie", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    ComponentDescriptor pattern{CIN_FOUR_CC('p', 'l', 'a', 'y'), 0, 0, 0, 0, nullptr, {}};
    CinFindNextArgs find{0, &pattern};
    CinComponentRef component{static_cast<std::uint32_t>(libraries_.Registry(kCinRegistry, kCMgrFindNext, &find))};
    theirs = static_cast<ComponentInstance>(libraries_.Registry(kCinRegistry, kCMgrOpen, &component));
    if (theirs != 0) {
      CinControllerCreateArgs create{theirs, 0, &rect, 3, window};
      // A non-zero answer means creation failed; clearing theirs makes the ASSERT below fail.
      if (Call(kMCCreateForMovie, &create) != 0) theirs = 0;
    }
    opened.set_value();
    // The thread stays alive until the main thread signals, so its entry still counts as running
    // while the 65th is refused.
    end.get_future().wait();
  });
  opened.get_future().wait();
  ASSERT_NE(theirs, 0u);
  EXPECT_EQ(OpenController(movie, rect), 0u);  // the 65th
  end.set_value();
  // After join the thread has ended, so the next registration's purge finds its entry free.
  other.join();
  // Its thread has ended: its entry is purged for the next one.
  EXPECT_NE(OpenController(movie, rect), 0u);
  CinInstanceArgs stale{theirs};
  // The purged state is no longer in the table, so the call is refused instead of reading it.
  EXPECT_EQ(Call(kMCIsControllerVisible, &stale), 0x8002);
  CinInstanceArgs close{theirs};
  libraries_.Registry(kCinRegistry, kCMgrCloseInstance, &close);
}

}  // namespace
}  // namespace cinbar_test
