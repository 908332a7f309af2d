// The dissolve: the blends of one pixel, and the pattern tables stepped
// over the card view, which pixels each step changes and how far.
#include <gtest/gtest.h>

#include <cstdint>

#include "dissolve/dissolve.h"
#include "dissolve/dissolve_kernels.h"
#include "dissolve/dissolve_tables.h"
#include "testing/pattern_pages_test_support.h"

namespace game {
namespace {

using test_support::kView;

// Per channel, from the 5-bit values, as the kinds define them.
std::uint16_t Reference16(int kind, std::uint16_t n, std::uint16_t o) {
  const auto channel = [kind](int nc, int oc) {
    switch (kind) {
      case 0: return (nc + 7 * oc + 4) / 8;
      case 1: return (nc + 3 * oc + 2) / 4;
      case 2: return (nc + oc + 1) / 2;
      case 3: return (3 * nc + oc + 2) / 4;
      case 4: return (7 * nc + oc + 4) / 8;
      default: return nc;
    }
  };
  return static_cast<std::uint16_t>(channel((n >> 10) & 31, (o >> 10) & 31) << 10 |
                                    channel((n >> 5) & 31, (o >> 5) & 31) << 5 | channel(n & 31, o & 31));
}

std::uint32_t Reference32(int kind, std::uint32_t n, std::uint32_t o) {
  if (kind == 5) return n;
  std::uint32_t out = n & 0xFF070707u;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t nc = (n >> shift) & 0xF8;
    const std::uint32_t oc = (o >> shift) & 0xF8;
    std::uint32_t c = 0;
    switch (kind) {
      case 0: c = (nc + 7 * oc) >> 3; break;
      case 1: c = (nc + 3 * oc) >> 2; break;
      case 2: c = (nc + oc) >> 1; break;
      case 3: c = (3 * nc + oc) >> 2; break;
      case 4: c = (7 * nc + oc) >> 3; break;
    }
    out |= (c & 0xF8) << shift;
  }
  return out;
}

TEST(DissolveBlendTest, EveryKindBlendsEachChannelAsItsShareSays) {
  EXPECT_EQ(DissolveBlend16(kDissolveHalf, 0x7FFF, 0x0000), 0x4210);
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int kind = 0; kind <= 5; ++kind) {
    for (int i = 0; i < 20000; ++i) {
      const auto n = static_cast<std::uint16_t>(next() >> 8);
      const auto o = static_cast<std::uint16_t>(next() >> 8);
      ASSERT_EQ(DissolveBlend16(static_cast<std::uint8_t>(kind), n, o), Reference16(kind, n & 0x7FFF, o & 0x7FFF))
          << "kind " << kind << " new " << n << " old " << o;
      const std::uint32_t n32 = next();
      const std::uint32_t o32 = next();
      ASSERT_EQ(DissolveBlend32(static_cast<std::uint8_t>(kind), n32, o32), Reference32(kind, n32, o32))
          << "kind " << kind << " new " << n32 << " old " << o32;
    }
  }
}

TEST(DissolveTablesTest, TheSpeedsTablesEndAtTheirStepCounts) {
  EXPECT_EQ(DissolveStepCount(kDissolveKeyFast), 4);
  EXPECT_EQ(DissolveStepCount(kDissolveKeyMedium), 6);
  EXPECT_EQ(DissolveStepCount(kDissolveKeySlow), 10);
  // Keys the index knows but whose tables are not carried, and keys
  // outside it.
  EXPECT_EQ(FindDissolveTable(16422), nullptr);
  EXPECT_EQ(FindDissolveTable(0), nullptr);
  EXPECT_EQ(DissolveStepCount(16449), 0);
}

class DissolveTest : public test_support::DisplayTest {
 protected:
  void Paint(std::uint16_t oldPixel, std::uint16_t newPixel) {
    test_support::PaintPage(buffer_, [=](int, int) { return oldPixel; });
    test_support::PaintPage(card_, [=](int, int) { return newPixel; });
  }
  std::size_t Count(const Rect& r, std::uint16_t pixel) {
    return static_cast<std::size_t>((r.right - r.left) * (r.bottom - r.top)) - test_support::PageDiffering(buffer_, r, [=](int, int) { return pixel; });
  }
};

// The fast pattern copies the centre of every 3 x 3 cell, then the corners,
// then the edges; the call after the last drawing step reports the end.
TEST_F(DissolveTest, TheFastPatternCopiesTheCellsCentreFirst) {
  Paint(0x0000, 0x7FFF);
  Dissolve dissolve(card_->GetPort(), buffer_->GetPort(), kDissolveKeyFast, kView);
  ASSERT_TRUE(dissolve.Usable());
  EXPECT_EQ(dissolve.DissolveStep(), 0);
  // 608 = 3 x 202 + 2: phases 0 and 1 cover 203 columns, phase 2 covers
  // 202; 392 = 3 x 130 + 2 likewise.
  EXPECT_EQ(Count(kView, 0x7FFF), 203u * 131u);
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView,
                                        [](int x, int y) { return x % 3 == 1 && y % 3 == 1 ? 0x7FFF : 0x0000; }),
            0u);
  EXPECT_EQ(dissolve.DissolveStep(), 0);
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView,
                                        [](int x, int y) {
                                          const bool centre = x % 3 == 1 && y % 3 == 1;
                                          const bool corner = x % 3 != 1 && y % 3 != 1;
                                          return centre || corner ? 0x7FFF : 0x0000;
                                        }),
            0u);
  EXPECT_EQ(dissolve.DissolveStep(), 0);
  EXPECT_EQ(Count(kView, 0x7FFF), 608u * 392u);
  EXPECT_EQ(dissolve.DissolveStep(), 1);
}

// The slow pattern nudges every pixel by eighths twice, quarters twice...
// and copies the whole rectangle last; the medium one ends with every cell
// of its 4 x 4 blocks copied.
TEST_F(DissolveTest, EveryStepOfTheSlowPatternTouchesEveryPixelAndBothEndOnTheNewPicture) {
  Paint(0x0000, 0x7FFF);
  Dissolve slow(card_->GetPort(), buffer_->GetPort(), kDissolveKeySlow, kView);
  std::uint16_t expected = 0;
  const int kinds[] = {0, 0, 0, 1, 1, 2, 2, 3, 5};
  for (int kind : kinds) {
    EXPECT_EQ(slow.DissolveStep(), 0);
    expected = Reference16(kind, 0x7FFF, expected);
    EXPECT_EQ(Count(kView, expected), 608u * 392u) << "kind " << kind;
  }
  EXPECT_EQ(slow.DissolveStep(), 1);

  test_support::PaintPage(buffer_, test_support::OldPixel);
  test_support::PaintPage(card_, test_support::NewPixel);
  Dissolve medium(card_->GetPort(), buffer_->GetPort(), kDissolveKeyMedium, kView);
  for (int step = 1; step <= 5; ++step) EXPECT_EQ(medium.DissolveStep(), 0);
  EXPECT_EQ(medium.DissolveStep(), 1);
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView, test_support::NewPixel), 0u);
}

// A rect off the origin: only its pixels change, counted from its corner.
TEST_F(DissolveTest, APatternWorksInsideItsRectOnly) {
  Paint(0x0000, 0x7FFF);
  const Rect r{100, 50, 161, 90};
  Dissolve dissolve(card_->GetPort(), buffer_->GetPort(), kDissolveKeyFast, r);
  dissolve.DissolveStep();
  EXPECT_EQ(test_support::PageDiffering(buffer_, test_support::kFrame,
                                        [&](int x, int y) {
                                          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                                          return inside && (x - r.left) % 3 == 1 && (y - r.top) % 3 == 1 ? 0x7FFF
                                                                                                          : 0x0000;
                                        }),
            0u);
}

}  // namespace
}  // namespace game
