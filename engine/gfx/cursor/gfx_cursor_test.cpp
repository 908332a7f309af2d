/*
 * Drives the cursor API against a started display and checks which handle the system reports as
 * current. It covers the start-up arrow, reuse of a repeated record, hotspot bounds and the show
 * level.
 */
#include "gfx/gfx_test_support.h"

namespace vorlak::gfx::test_support {
namespace {

class GfxCursorTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    StartOn(640, 480, 16);
  }
  // The data bytes take the pattern and the mask is all ones, so every pixel is opaque. The
  // hotspot is stored big-endian, vertical first.
  static GfxCursorRecord Record(std::uint16_t hotV, std::uint16_t hotH, std::uint8_t pattern = 0xAA) {
    GfxCursorRecord record{};
    for (int i = 0; i < 32; ++i) record.bytes[i] = pattern;
    for (int i = 32; i < 64; ++i) record.bytes[i] = 0xFF;
    record.bytes[64] = static_cast<std::uint8_t>(hotV >> 8);
    record.bytes[65] = static_cast<std::uint8_t>(hotV);
    record.bytes[66] = static_cast<std::uint8_t>(hotH >> 8);
    record.bytes[67] = static_cast<std::uint8_t>(hotH);
    return record;
  }
};

TEST_F(GfxCursorTest, StartsWithTheArrow) {
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  ASSERT_EQ(gfxSetCursorId(kGfxCursorWait), 0);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
}

TEST_F(GfxCursorTest, SameRecordMakesOneCursorUntilASystemCursorComesBetween) {
  const GfxCursorRecord record = Record(3, 4);
  ASSERT_EQ(gfxSetCursor(&record), 0);
  HCURSOR first = GetCursor();
  EXPECT_NE(first, LoadCursorA(nullptr, IDC_ARROW));
  ASSERT_EQ(gfxSetCursor(&record), 0);
  // The same record gives the same handle: no second cursor is made.
  EXPECT_EQ(GetCursor(), first);
  const GfxCursorRecord other = Record(3, 4, 0x55);
  ASSERT_EQ(gfxSetCursor(&other), 0);
  EXPECT_NE(GetCursor(), first);
  ASSERT_EQ(gfxSetCursor(nullptr), 0);  // id 0, the arrow
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // After a system cursor, the same record is made into a new, non-arrow cursor.
  ASSERT_EQ(gfxSetCursor(&other), 0);
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(GfxCursorTest, HotspotsOutsideTheRecordAreRefused) {
  struct Case {
    std::uint16_t v;
    std::uint16_t h;
    GfxErr error;
  } const cases[] = {{0, 0, 0}, {15, 15, 0}, {16, 0, kGfxErrBadHotspot}, {0, 16, kGfxErrBadHotspot},
                     {0xFFFF, 0, kGfxErrBadHotspot}};
  for (const Case& c : cases) {
    // The pattern varies with the hotspot, so consecutive accepted records differ and each one is
    // made rather than reused.
    const GfxCursorRecord record = Record(c.v, c.h, static_cast<std::uint8_t>(c.v + c.h));
    EXPECT_EQ(gfxSetCursor(&record), c.error) << c.v << "," << c.h;
  }
}

TEST_F(GfxCursorTest, LevelHidesOnceAndShowsOnlyBackAtZero) {
  const GfxCursorRecord record = Record(1, 1);
  ASSERT_EQ(gfxSetCursor(&record), 0);
  HCURSOR made = GetCursor();
  // Returns the previous level, 0. Dropping two steps hides the cursor once, at the 0 to -1 step.
  EXPECT_EQ(gfxSetCursorLevel(-2), 0);
  EXPECT_EQ(GetCursor(), nullptr);
  // Level -1 is still negative, so the cursor stays hidden.
  EXPECT_EQ(gfxShowCursor(), -1);
  EXPECT_EQ(GetCursor(), nullptr);
  // Setting a cursor while hidden keeps it hidden.
  ASSERT_EQ(gfxSetCursor(&record), 0);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(gfxShowCursor(), 0);
  EXPECT_EQ(GetCursor(), made);
  EXPECT_EQ(gfxHideCursor(), -1);
  // Returns -1, the previous level, and going to 0 shows the recorded cursor again.
  EXPECT_EQ(gfxSetCursorLevel(0), -1);
  EXPECT_EQ(GetCursor(), made);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
