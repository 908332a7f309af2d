/*
 * Exercises SetDIBColorTable and GetDIBColorTable on memory DCs holding DIB sections. It checks
 * that pixels keep their values while showing the new colours, that counts stop at the table size
 * of the depth, that a short table grows, and that every other kind of DC and a null table pointer
 * get 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi_test_support.h"

namespace platform::gdi::test {
namespace {

std::vector<RGBQUAD> Read(HDC dc, UINT start, UINT count) {
  std::vector<RGBQUAD> table(count);
  // Shrinks the vector to the count answered, so its size is the number of entries read.
  table.resize(GetDIBColorTable(dc, start, count, table.data()));
  return table;
}

COLORREF Colour(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

TEST(DibColourTable, NewColoursShowThroughUnchangedPixels) {
  DibDc dib(4, 1, 8, false, true);
  dib.SetRaw(0, 0, 3);
  dib.SetRaw(1, 0, 5);
  const RGBQUAD fresh[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  // Replaces entries 2 to 4.
  EXPECT_EQ(SetDIBColorTable(dib.dc(), 2, 3, fresh), 3u);
  EXPECT_EQ(dib.Raw(0, 0), 3u);
  // Pixel 0 holds raw value 3, which now shows fresh[1]. That entry's fields are blue 4, green 5,
  // red 6, giving RGB(6, 5, 4).
  EXPECT_EQ(GetPixel(dib.dc(), 0, 0), RGB(6, 5, 4));
  // Raw value 5 lies past the replaced entries, so it keeps its original colour.
  EXPECT_EQ(GetPixel(dib.dc(), 1, 0), TableColour(5));
  const std::vector<RGBQUAD> back = Read(dib.dc(), 1, 4);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(Colour(back[0]), TableColour(1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Colour(back[1 + i]), Colour(fresh[i]));
  // Drawing picks its values from the new table.
  EXPECT_EQ(SetPixel(dib.dc(), 2, 0, RGB(9, 8, 7)), RGB(9, 8, 7));
  // RGB(9, 8, 7) is exactly fresh[2], blue 7, green 8, red 9, which sits at table index 4.
  EXPECT_EQ(dib.Raw(2, 0), 4u);
}

TEST(DibColourTable, CountsStopAtTheDepthsTable) {
  struct Case {
    int bits;
    UINT start, count, wanted;
  };
  const RGBQUAD colours[8]{};
  // Expected counts: 4 bits from 14 leaves 16 - 14 = 2; from 16 leaves none; 1 bit has 2 entries;
  // 8 bits from 250 leaves 6; a huge start and a zero count give 0.
  for (const Case& c : {Case{4, 14, 5, 2}, Case{4, 16, 1, 0}, Case{1, 0, 8, 2}, Case{8, 250, 8, 6},
                        Case{8, 0x7FFFFFFF, 8, 0}, Case{8, 3, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits from " << c.start << " count " << c.count);
    DibDc dib(2, 2, c.bits);
    EXPECT_EQ(SetDIBColorTable(dib.dc(), c.start, c.count, colours), c.wanted);
    EXPECT_EQ(Read(dib.dc(), c.start, c.count).size(), c.wanted);
  }
}

TEST(DibColourTable, AShortTableGrowsToTheEntriesSet) {
  // A 4-entry table on an 8-bit DIB, shorter than the 256 the depth allows.
  DibInfo info = MakeDibInfo(2, 2, 8, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)});
  DibDc dib(info);
  ASSERT_EQ(Read(dib.dc(), 0, 256).size(), 4u);
  const RGBQUAD red{0, 0, 255, 0};
  // Setting entry 10 grows the table to 11 entries; entries 4 to 9 are filled with black.
  EXPECT_EQ(SetDIBColorTable(dib.dc(), 10, 1, &red), 1u);
  const std::vector<RGBQUAD> table = Read(dib.dc(), 0, 256);
  ASSERT_EQ(table.size(), 11u);
  EXPECT_EQ(Colour(table[3]), RGB(4, 4, 4));
  EXPECT_EQ(Colour(table[5]), RGB(0, 0, 0));
  EXPECT_EQ(Colour(table[10]), RGB(255, 0, 0));
}

TEST(DibColourTable, OnlyIndexedDibSectionsInMemoryDcsHaveOne) {
  const RGBQUAD colour{};
  RGBQUAD out{};
  DibDc deep(2, 2, 16);
  HDC empty = CreateCompatibleDC(nullptr);  // holds the monochrome default bitmap
  HDC screen = GetDC(nullptr);
  // A 16-bit DIB, a memory DC holding its default bitmap, a screen DC and a null handle all answer
  // 0.
  for (HDC dc : {deep.dc(), empty, screen, static_cast<HDC>(nullptr)}) {
    EXPECT_EQ(SetDIBColorTable(dc, 0, 1, &colour), 0u);
    EXPECT_EQ(GetDIBColorTable(dc, 0, 1, &out), 0u);
  }
  DibDc dib(2, 2, 8);
  // A null table pointer answers 0 even on an indexed DIB section.
  EXPECT_EQ(SetDIBColorTable(dib.dc(), 0, 1, nullptr), 0u);
  EXPECT_EQ(GetDIBColorTable(dib.dc(), 0, 1, nullptr), 0u);
  ReleaseDC(nullptr, screen);
  DeleteDC(empty);
}

}  // namespace
}  // namespace platform::gdi::test
