/*
 * Tests how the GDI layer treats object handles and device contexts across their life. A deleted
 * handle, or one that was never created, must fail in every call, even when a new object takes its
 * slot. An object selected into a DC, or held by a saved DC state, cannot be deleted until it is
 * selected out or the state is restored. GetObjectA must describe bitmaps, pens and palettes, and
 * a fresh memory DC must start out monochrome. Each test creates and frees its own objects.
 */
#include <gtest/gtest.h>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

TEST(GdiObjects, DeletedHandlesFailEverywhere) {
  const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_TRUE(DeleteObject(brush));
  // The slot is taken again, but the old handle stays dead.
  const HBRUSH next = CreateSolidBrush(RGB(4, 5, 6));
  const HDC dc = CreateCompatibleDC(nullptr);
  // The new brush may reuse the freed slot, yet selecting the old handle still returns null, so
  // handles must not be recognised by slot alone.
  EXPECT_EQ(SelectObject(dc, brush), nullptr);
  EXPECT_FALSE(DeleteObject(brush));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObjectA(brush, sizeof lb, &lb), 0);
  // The live brush in the reused slot still answers with its own LOGBRUSH colour.
  ASSERT_EQ(GetObjectA(next, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
  DeleteObject(next);

  const HDC gone = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(gone));
  // Each entry records whether a call on the deleted DC returned that call's own failure value;
  // the loop names any call that did not.
  const struct {
    const char* name;
    bool failed;
  } calls[] = {
      {"DeleteDC", DeleteDC(gone) == FALSE},
      {"SelectObject", SelectObject(gone, GetStockObject(BLACK_PEN)) == nullptr},
      {"SetTextColor", SetTextColor(gone, 0) == CLR_INVALID},
      {"SaveDC", SaveDC(gone) == 0},
      {"GetPixel", GetPixel(gone, 0, 0) == CLR_INVALID},
      {"GetDeviceCaps", GetDeviceCaps(gone, BITSPIXEL) == 0},
      {"LPtoDP", LPtoDP(gone, nullptr, 0) == FALSE},
      {"CreateCompatibleBitmap", CreateCompatibleBitmap(gone, 1, 1) == nullptr},
      {"random value", GetObjectType(reinterpret_cast<HGDIOBJ>(0x1234)) == 0},
  };
  for (const auto& call : calls) EXPECT_TRUE(call.failed) << call.name;
  DeleteDC(dc);
}

TEST(GdiObjects, SelectedObjectsAreNotDeleted) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HDC screen = GetDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  // The returned stock bitmap and pen are kept so they can be selected back, which frees the
  // test's objects for deletion.
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(pen));
  // A bitmap goes into one DC at a time.
  const HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);
  DeleteDC(other);

  // Selecting the originals back releases the bitmap and pen, so both deletions now succeed.
  SelectObject(dc, oldBitmap);
  SelectObject(dc, oldPen);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(pen));
  // Stock objects survive deletion.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(dc);
}

TEST(GdiObjects, SaveAndRestoreState) {
  DibDc dib(2, 2, 8);
  const HBRUSH brush = CreateSolidBrush(TableColour(4));
  SetTextColor(dib.dc(), RGB(1, 1, 1));
  // SaveDC numbers saved states from 1, so the second save returns 2.
  const int first = SaveDC(dib.dc());
  EXPECT_EQ(first, 1);
  SetTextColor(dib.dc(), RGB(2, 2, 2));
  const HGDIOBJ oldBrush = SelectObject(dib.dc(), brush);
  SetMapMode(dib.dc(), MM_ANISOTROPIC);
  EXPECT_EQ(SaveDC(dib.dc()), 2);
  SetTextColor(dib.dc(), RGB(3, 3, 3));

  // -1 restores the most recent save, level 2, which brings back text colour (2, 2, 2) and drops
  // that level.
  ASSERT_TRUE(RestoreDC(dib.dc(), -1));
  EXPECT_EQ(GetTextColor(dib.dc()), RGB(2, 2, 2));
  // The saved state still holds the brush.
  EXPECT_FALSE(DeleteObject(brush));
  // Restoring level 1 brings back the first colour, MM_TEXT and the original brush, and frees the
  // brush for deletion.
  ASSERT_TRUE(RestoreDC(dib.dc(), first));
  EXPECT_EQ(GetTextColor(dib.dc()), RGB(1, 1, 1));
  EXPECT_EQ(GetMapMode(dib.dc()), MM_TEXT);
  EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_BRUSH), oldBrush);
  EXPECT_TRUE(DeleteObject(brush));
  // No saved state is left after level 1 is restored, so a second restore to it fails.
  EXPECT_FALSE(RestoreDC(dib.dc(), 1));
}

TEST(GdiObjects, ObjectDescriptions) {
  // A 17-pixel row at 1 bit per pixel needs 17 bits, or 3 bytes, which rounds up to 4 bytes.
  const HBITMAP mono = CreateBitmap(17, 3, 1, 1, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 17);
  EXPECT_EQ(bm.bmWidthBytes, 4);  // rows padded to two bytes
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmBits, nullptr);
  DeleteObject(mono);
  // 7 bits per pixel is not an accepted depth, so creation fails.
  EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), nullptr);

  const HPEN pen = CreatePen(PS_INSIDEFRAME, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_INSIDEFRAME));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(pen);
  EXPECT_EQ(CreatePen(3, 1, 0), nullptr);  // dotted lines are not drawn here

  // For a palette, GetObjectA writes only its entry count as a WORD and returns 2, the number of
  // bytes written.
  WORD count = 0;
  EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_PALETTE), sizeof count, &count), 2);
  EXPECT_EQ(count, 20);
}

TEST(GdiObjects, MemoryDcStartsMonochrome) {
  // A new memory DC holds a 1 x 1 monochrome bitmap, so compatible bitmaps are 1 bit per pixel and
  // only pixel (0, 0), which is white, can be read.
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP compatible = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP bm{};
  GetObjectA(compatible, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compatible);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
  DeleteDC(dc);
}

}  // namespace
}  // namespace platform::gdi::test
