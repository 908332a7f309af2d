#include <gtest/gtest.h>

#include "support/rect_utils.h"

namespace {

bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PinRect, MovesASmallerRectInsideAndALargerOneToCoverTheLimit) {
  const Rect limit{0, 0, 100, 100};
  struct Case {
    const char* what;
    Rect rect;
    std::int16_t result;
    Rect after;
  };
  const Case cases[] = {
      {"above left", {-5, -5, 5, 5}, 1, {0, 0, 10, 10}},
      {"below right", {95, 98, 105, 108}, 1, {90, 90, 100, 100}},
      {"inside already", {20, 30, 40, 50}, 1, {20, 30, 40, 50}},
      {"same size", {0, 0, 100, 100}, 0, {0, 0, 100, 100}},
      {"same width", {-10, 5, 90, 20}, 0, {-10, 5, 90, 20}},
      {"wider but lower", {-10, 0, 110, 50}, 0, {-10, 0, 110, 50}},
      {"larger, short on the left", {10, -10, 130, 120}, 1, {0, -10, 120, 120}},
      {"larger, short at the bottom", {-10, -30, 110, 90}, 1, {-10, -20, 110, 100}},
  };
  for (const Case& c : cases) {
    Rect rect = c.rect;
    EXPECT_EQ(PinRect(&limit, &rect), c.result) << c.what;
    EXPECT_TRUE(Same(rect, c.after)) << c.what << ": " << rect.left << "," << rect.top << "," << rect.right << ","
                                     << rect.bottom;
  }
}

TEST(CenterRect, KeepsTheSizeAndCentresEachWayAsAsked) {
  const Rect screen{0, 0, 640, 480};
  Rect window{0, 0, 608, 436};
  EXPECT_EQ(CenterRect(&screen, &window, 1, 0), 1);
  EXPECT_TRUE(Same(window, Rect{16, 0, 624, 436}));
  EXPECT_EQ(CenterRect(&screen, &window, 0, 1), 1);
  EXPECT_TRUE(Same(window, Rect{16, 22, 624, 458}));
  const Rect offset{100, 100, 200, 150};
  Rect small{0, 0, 10, 10};
  CenterRect(&offset, &small, 1, 1);
  EXPECT_TRUE(Same(small, Rect{145, 120, 155, 130}));
}

}  // namespace
