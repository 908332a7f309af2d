// The pointer over the game: card cursors from the program's resources,
// the system arrow and hourglass, and the nested hide count, which moves the
// system's display count by one level at most.
#include <gtest/gtest.h>

#include "cursors/cursor_manager.h"
#include "testing/game_test_support.h"
#include "win/user.h"

namespace game {
namespace {

// The system's display count, read without changing it.
int DisplayCount() {
  const int count = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return count - 1;
}

HCURSOR Arrow() { return LoadCursorA(nullptr, IDC_ARROW); }
HCURSOR Hourglass() { return LoadCursorA(nullptr, IDC_WAIT); }

class CursorManagerTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    baseCount_ = DisplayCount();
  }
  // Levels below the count the test started with.
  int HiddenLevels() const { return baseCount_ - DisplayCount(); }

  int baseCount_ = 0;
};

TEST_F(CursorManagerTest, OneManagerAtATimeAndTheFreeCallsDoNothingWithout) {
  CursorHide();
  CursorSet(2002);
  EXPECT_EQ(HiddenLevels(), 0);
  {
    ACursorManager manager;
    EXPECT_EQ(ACursorManager::Get(), &manager);
    EXPECT_EQ(GetCursor(), Arrow());
    EXPECT_THROW(ACursorManager{}, ACursorManager::tError);
    CursorSet(2002);
    CursorHide();
    EXPECT_EQ(HiddenLevels(), 1);
  }
  EXPECT_EQ(ACursorManager::Get(), nullptr);
  EXPECT_EQ(GetCursor(), Arrow()) << "the arrow, shown, when the manager goes";
  EXPECT_EQ(HiddenLevels(), 0);
}

TEST_F(CursorManagerTest, HidesNestAndMoveTheSystemCountByOneLevelAtMost) {
  ACursorManager manager;
  CursorSet(2002);
  const HCURSOR card = GetCursor();
  EXPECT_NE(card, Arrow());
  EXPECT_EQ(manager.GetCardCursorId(), 2002);

  CursorHide();
  CursorHide();
  EXPECT_EQ(HiddenLevels(), 1);
  CursorShow();
  EXPECT_EQ(HiddenLevels(), 1) << "still hidden once";
  CursorShow();
  EXPECT_EQ(HiddenLevels(), 0);
  CursorShow();  // with nothing hidden: nothing
  EXPECT_EQ(manager.GetHideCount(), 0);
  EXPECT_EQ(HiddenLevels(), 0);

  // The same id is not loaded again.
  CursorSet(2002);
  EXPECT_EQ(GetCursor(), card);
  CursorSet(2003);
  EXPECT_NE(GetCursor(), card);
  // An id without a resource keeps the cursor shown but is recorded.
  const HCURSOR shown = GetCursor();
  CursorSet(4321);
  EXPECT_EQ(GetCursor(), shown);
  EXPECT_EQ(manager.GetCardCursorId(), 4321);
}

TEST_F(CursorManagerTest, AClearedCursorStaysHiddenUntilTheNextCardCursor) {
  ACursorManager manager;
  CursorSet(2002);
  CursorClear();
  EXPECT_EQ(HiddenLevels(), 1);
  EXPECT_EQ(manager.GetCardCursorId(), 0);
  CursorHide();
  CursorShow();
  EXPECT_EQ(HiddenLevels(), 1);
  CursorSet(2003);
  EXPECT_EQ(HiddenLevels(), 0);
}

TEST_F(CursorManagerTest, SystemCursorsShowEvenWhenHiddenAndGiveWayToTheCardCursor) {
  ACursorManager manager;
  CursorSet(2002);
  CursorHide();
  EXPECT_EQ(HiddenLevels(), 1);
  CursorWait();
  EXPECT_EQ(GetCursor(), Hourglass());
  EXPECT_EQ(HiddenLevels(), 0);
  // Back to the card cursor while still hidden: hidden again.
  CursorSet(2002);
  EXPECT_EQ(manager.GetSystemKind(), ACursorManager::SystemKind::kNone);
  EXPECT_EQ(HiddenLevels(), 1);
  CursorShow();
  EXPECT_EQ(HiddenLevels(), 0);

  // Outside the view the arrow stays when the card cursor is cleared.
  CursorArrow();
  manager.SetPointerOutside(true);
  CursorClear();
  EXPECT_EQ(GetCursor(), Arrow());
  EXPECT_EQ(HiddenLevels(), 0);
  manager.SetPointerOutside(false);
  CursorClear();
  EXPECT_EQ(HiddenLevels(), 1);
}

}  // namespace
}  // namespace game
