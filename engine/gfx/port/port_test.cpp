/*
 * Exercises the port API through the GfxPortTest fixture: each test starts the manager on a
 * display mode with StartOn, makes memory ports (mostly locked through NewLockedPort) and checks
 * return codes, gfxGetError and pixels read straight from port memory. A port must be locked
 * before it can become current, be drawn into or hand out a device context, and it must be
 * unlocked before it is disposed. Disposed or foreign handles are refused with an error for their
 * kind. A parameterised suite repeats fills and transfer-mode copies at 8, 16 and 32 bits. A
 * stretch fixture checks scaled, mirrored and cross-depth copies, origins and extents, and the
 * last tests cover shutdown and display-mode changes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

// The bad handles are ones the tables never issued: null, an all-ones address and the address of a
// plain int. Each call must answer kGfxErrBadPort.
TEST_F(GfxPortTest, BadPortsAreRefusedWithoutBeingRead) {
  StartOn(640, 480, 16);
  GfxPort* live = NewLockedPort(4, 4);
  int notAPort = 0;
  GfxPort* const minusOne = reinterpret_cast<GfxPort*>(static_cast<std::intptr_t>(-1));
  const Rect rect{0, 0, 2, 2};
  for (GfxPort* bad : {static_cast<GfxPort*>(nullptr), minusOne, reinterpret_cast<GfxPort*>(&notAPort)}) {
    SCOPED_TRACE(reinterpret_cast<std::intptr_t>(bad));
    EXPECT_EQ(gfxLockPort(bad), kGfxErrBadPort);
    EXPECT_EQ(gfxUnlockPort(bad), kGfxErrBadPort);
    EXPECT_EQ(gfxDisposePort(bad), kGfxErrBadPort);
    EXPECT_EQ(gfxRestorePortState(bad), kGfxErrBadPort);
    // gfxGetPortDC returns a context rather than an error code, so its failure is read back
    // through gfxGetError.
    EXPECT_EQ(gfxGetPortDC(bad), nullptr);
    EXPECT_EQ(gfxGetError(), kGfxErrBadPort);
    // A copy is refused when either side is bad, even with the other side a live locked port.
    EXPECT_EQ(gfxCopyBits(live, bad, &rect, &rect, 0), kGfxErrBadPort);
    EXPECT_EQ(gfxCopyBits(bad, live, &rect, &rect, 0), kGfxErrBadPort);
    // Null is left out because gfxSetPort(nullptr) is accepted and clears the current port, which
    // the lines after the loop rely on.
    if (bad != nullptr) {
      EXPECT_EQ(gfxSetPort(bad), kGfxPortFailed);
    }
  }
  // Calls on the current port need one.
  gfxSetPort(nullptr);
  // With no current port, drawing, clipping and origin calls all report kGfxErrBadPort.
  EXPECT_EQ(gfxFillRect(&rect, Index(0), 0), kGfxErrBadPort);
  EXPECT_EQ(gfxClipRect(&rect), kGfxErrBadPort);
  EXPECT_EQ(gfxSetOrigin(1, 1), kGfxErrBadPort);
}

// Ports, palettes and fonts are named by keys in generation-checked tables,
// not by their addresses: once disposed, a handle stays refused after a new
// one of its kind took its slot (or, as an address could, its memory), and
// calls made with it leave the new one alone.
TEST_F(GfxPortTest, ADisposedHandleStaysRefusedAfterANewOneTookItsPlace) {
  StartOn(640, 480, 16);
  // Each kind is a set of function pointers, so one loop runs the same dispose-then-make sequence
  // over ports, palettes and fonts. The captureless lambdas below convert to these pointers.
  struct Kind {
    const char* what;
    void* (*make)();
    GfxErr (*dispose)(void* handle);
    // A call only this kind takes; its error.
    GfxErr (*use)(void* handle);
    GfxErr refused;
  };
  const Kind kinds[] = {
      {"port", [] { return static_cast<void*>(gfxCreateMemoryPort(4, 4, kGfxPlainMemoryPort, nullptr)); },
       [](void* handle) { return gfxDisposePort(static_cast<GfxPort*>(handle)); },
       [](void* handle) { return gfxLockPort(static_cast<GfxPort*>(handle)); }, kGfxErrBadPort},
      {"palette", [] { return static_cast<void*>(gfxNewPalette(256, nullptr)); },
       [](void* handle) { return gfxDisposePalette(static_cast<GfxPalette*>(handle)); },
       [](void* handle) {
         // The colour count itself is dropped; only the error it leaves behind matters here.
         gfxGetPaletteColorCount(static_cast<GfxPalette*>(handle));
         return gfxGetError();
       },
       kGfxErrBadPalette},
      {"font", [] { return static_cast<void*>(gfxNewFont("Arial", 12, 0)); },
       [](void* handle) { return gfxDisposeFont(static_cast<GfxFont*>(handle)); },
       [](void* handle) {
         // gfxSetFont's result is ignored; gfxGetError tells whether the stale font was refused.
         gfxSetFont(static_cast<GfxFont*>(handle));
         return gfxGetError();
       },
       kGfxErrBadFont},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    void* stale = kind.make();
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(kind.dispose(stale), 0);
    // The second handle is made right after the first was freed so that it can reuse its slot. The
    // handles must still differ.
    void* fresh = kind.make();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    // Both a call only this kind takes and a second dispose through the stale handle must give the
    // kind's refusal error.
    EXPECT_EQ(kind.use(stale), kind.refused);
    EXPECT_EQ(kind.dispose(stale), kind.refused);
    // This dispose succeeding shows that the refused stale dispose did not release the new object.
    EXPECT_EQ(kind.dispose(fresh), 0) << "the new one was still there";
  }
}

TEST_F(GfxPortTest, CreationRefusesZeroExtentsAndBadPalettes) {
  StartOn(640, 480, 16);
  struct Case {
    std::int16_t width, height;
    GfxPalette* palette;
    GfxErr error;
  };
  GfxPalette* const minusOne = reinterpret_cast<GfxPalette*>(static_cast<std::intptr_t>(-1));
  // Zero or negative widths and heights give null with kGfxErrGdiFailed. A valid 4 x 4 size with a
  // palette handle that is no palette gives kGfxErrBadPalette.
  for (const Case& c : {Case{0, 4, nullptr, kGfxErrGdiFailed}, Case{4, 0, nullptr, kGfxErrGdiFailed},
                        Case{-3, 4, nullptr, kGfxErrGdiFailed}, Case{4, 4, minusOne, kGfxErrBadPalette}}) {
    EXPECT_EQ(gfxCreateMemoryPort(c.width, c.height, 0, c.palette), nullptr);
    EXPECT_EQ(gfxGetError(), c.error);
  }
}

TEST_F(GfxPortTest, LockingAndTheCurrentPort) {
  StartOn(640, 480, 16);
  GfxPort* port = gfxCreateMemoryPort(8, 8, 0, nullptr);
  ASSERT_NE(port, nullptr);
  // A new port starts unlocked: unlocking it fails, and gfxSetPort refuses it with kGfxPortFailed
  // and kGfxErrPortNotLocked, leaving no current port.
  EXPECT_EQ(gfxUnlockPort(port), kGfxErrPortNotLocked);
  EXPECT_EQ(gfxSetPort(port), kGfxPortFailed);
  EXPECT_EQ(gfxGetError(), kGfxErrPortNotLocked);
  EXPECT_EQ(gfxGetPort(), nullptr);

  // Locks nest, so these two locks need two unlocks before the port is free again.
  ASSERT_EQ(gfxLockPort(port), 0);
  ASSERT_EQ(gfxLockPort(port), 0);
  // gfxSetPort returns the previously current port, which here is none.
  EXPECT_EQ(gfxSetPort(port), nullptr);
  // A locked port cannot be disposed; the call fails with kGfxErrPortLocked.
  EXPECT_EQ(gfxDisposePort(port), kGfxErrPortLocked);
  EXPECT_EQ(gfxUnlockPort(port), 0);
  EXPECT_EQ(gfxGetPort(), port);  // still one level
  EXPECT_EQ(gfxUnlockPort(port), 0);
  // The last unlock also clears the current port, since it was this one.
  EXPECT_EQ(gfxGetPort(), nullptr);
  EXPECT_EQ(gfxDisposePort(port), 0);
  EXPECT_EQ(gfxLockPort(port), kGfxErrBadPort);  // stale handle
}

TEST_F(GfxPortTest, PaletteInUseByAPortIsNotDisposed) {
  StartOn(640, 480, 16);
  GfxPalette* palette = gfxNewPalette(10, nullptr);
  ASSERT_NE(palette, nullptr);
  GfxPort* port = gfxCreateMemoryPort(4, 4, 0, palette);
  ASSERT_NE(port, nullptr);
  // A palette attached to a port refuses disposal with kGfxErrPaletteInUse until that port is
  // disposed.
  EXPECT_EQ(gfxDisposePalette(palette), kGfxErrPaletteInUse);
  ASSERT_EQ(gfxDisposePort(port), 0);
  EXPECT_EQ(gfxDisposePalette(palette), 0);
}

TEST_F(GfxPortTest, SetPaletteMovesThePortBetweenPalettes) {
  StartOn(640, 480, 16);
  GfxPalette* first = gfxNewPalette(10, nullptr);
  GfxPalette* second = gfxNewPalette(10, nullptr);
  GfxPort* port = NewLockedPort(4, 4);
  GfxPort* other = NewLockedPort(4, 4);
  gfxSetPort(port);
  EXPECT_EQ(gfxSetPalette(first), nullptr);  // the default palette was attached
  gfxSetPort(other);
  EXPECT_EQ(gfxSetPalette(first), nullptr);
  gfxSetPort(port);
  // gfxSetPalette returns the palette the current port used before, so moving port to second hands
  // back first.
  EXPECT_EQ(gfxSetPalette(second), first);
  EXPECT_EQ(gfxDisposePalette(first), kGfxErrPaletteInUse);  // still drawn with by the other port
  gfxSetPort(other);
  // This takes first off other, the last port still holding it, which is why the dispose below
  // succeeds.
  EXPECT_EQ(gfxSetPalette(nullptr), first);
  EXPECT_EQ(gfxDisposePalette(first), 0);
  EXPECT_EQ(gfxSetPalette(first), kGfxPaletteFailed);  // disposed
  EXPECT_EQ(gfxGetError(), kGfxErrBadPalette);
  // second is still held by port, which must lose its one lock and be disposed before second can
  // go. other is left for the fixture to dispose.
  EXPECT_EQ(gfxDisposePalette(second), kGfxErrPaletteInUse);
  gfxUnlockPort(port);
  ASSERT_EQ(gfxDisposePort(port), 0);
  EXPECT_EQ(gfxDisposePalette(second), 0);
}

// Fills and copies read back from the pixels, at each display depth.
class GfxPortDepthTest : public GfxPortTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    // StartOn runs after the base SetUp with the parameter as display depth, and ports made with
    // the default depth follow it, as the per-depth checks below expect.
    StartOn(640, 480, GetParam());
  }
  // Two colours far apart that each depth holds exactly.
  GfxColor First() const { return GetParam() == 8 ? Index(37) : Rgb(0x18, 0x40, 0xC8); }
  // At 8 bits the colours are palette indices. Elsewhere every channel is a multiple of 8 (0x18,
  // 0x40, 0xC8 and 0xF8, 0x88, 0x10), so 5-bit channels keep them exactly.
  GfxColor Second() const { return GetParam() == 8 ? Index(200) : Rgb(0xF8, 0x88, 0x10); }
};

TEST_P(GfxPortDepthTest, FillSetsTheColourOnlyInsideTheRect) {
  GfxPort* port = NewLockedPort(6, 4);
  Fill(port, {0, 0, 6, 4}, First());
  Fill(port, {1, 1, 3, 3}, Second());
  // Corner (0,0) lies only in the first fill and (1,1) lies in the second, so these two pixels
  // give each colour's stored form.
  const std::uint32_t first = PixelAt(port, 0, 0);
  const std::uint32_t second = PixelAt(port, 1, 1);
  EXPECT_NE(first, second);
  if (GetParam() == 8) {
    EXPECT_EQ(first, 37u);
    EXPECT_EQ(second, 200u);
  } else if (GetParam() == 32) {
    EXPECT_EQ(first, 0x1840C8u);  // blue, green, red in memory
  } else {
    // At 16 bits pixels are 5-5-5 with red highest: 0x18, 0x40, 0xC8 keep their top five bits as
    // 3, 8 and 25, giving 3<<10 | 8<<5 | 25 = 0x0D19.
    EXPECT_EQ(first, (0x18u >> 3) << 10 | (0x40u >> 3) << 5 | (0xC8u >> 3));
  }
  // Rects exclude their right and bottom edges: {1,1,3,3} covers x and y 1..2, so (2,2) is inside
  // while (3,1) and (1,3) are not.
  EXPECT_EQ(PixelAt(port, 2, 2), second);
  EXPECT_EQ(PixelAt(port, 3, 1), first);
  EXPECT_EQ(PixelAt(port, 1, 3), first);
}

TEST_P(GfxPortDepthTest, CopyAppliesEachTransferMode) {
  GfxPort* source = NewLockedPort(4, 4);
  GfxPort* destination = NewLockedPort(4, 4);
  struct Case {
    std::uint16_t mode;
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> op;  // (destination, source)
  };
  const std::vector<Case> cases = {
      {kGfxModeCopy, [](auto, auto s) { return s; }},
      {kGfxModeAnd, [](auto d, auto s) { return d & s; }},
      {kGfxModeOr, [](auto d, auto s) { return d | s; }},
      {kGfxModeXor, [](auto d, auto s) { return d ^ s; }},
      {kGfxModeNotCopy, [](auto, auto s) { return ~s; }},
      {kGfxModeDestAndNotSource, [](auto d, auto s) { return d & ~s; }},
      {kGfxModeDestOrNotSource, [](auto d, auto s) { return d | ~s; }},
      {kGfxModeNotXor, [](auto d, auto s) { return ~(d ^ s); }},
  };
  const Rect all{0, 0, 4, 4};
  const Rect part{1, 1, 3, 3};
  // The ops work on whole 32-bit words, so results such as ~s are masked to the depth's bits
  // before comparing. At 16 bits the mask 0x7FFF drops the unused top bit.
  const std::uint32_t mask = DepthMask(destination);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both ports are refilled every round so each mode starts from the same source and destination
    // values.
    Fill(source, all, First());
    Fill(destination, all, Second());
    const std::uint32_t s = PixelAt(source, 0, 0);
    const std::uint32_t d = PixelAt(destination, 0, 0);
    ASSERT_EQ(gfxCopyBits(destination, source, &part, &part, c.mode), 0);
    EXPECT_EQ(PixelAt(destination, 1, 1) & mask, c.op(d, s) & mask);
    EXPECT_EQ(PixelAt(destination, 2, 2) & mask, c.op(d, s) & mask);
    // Pixels outside the copied part {1,1,3,3} keep the destination value exactly, with no mask
    // applied.
    EXPECT_EQ(PixelAt(destination, 0, 0), d);
    EXPECT_EQ(PixelAt(destination, 3, 3), d);
  }
}

TEST_P(GfxPortDepthTest, CopyKeepsInsideTheClipRegion) {
  GfxPort* source = NewLockedPort(8, 8);
  GfxPort* destination = NewLockedPort(8, 8);
  Fill(source, {0, 0, 8, 8}, First());
  Fill(destination, {0, 0, 8, 8}, Second());
  const std::uint32_t s = PixelAt(source, 0, 0);
  const std::uint32_t d = PixelAt(destination, 0, 0);
  GfxRegion clip = rgnNew();
  ASSERT_NE(clip, 0);
  const Rect a{0, 0, 2, 2};
  // With exclusive edges, a covers x and y 0..1, and b covers x 5..6 and y 5..7.
  const Rect b{5, 5, 7, 8};
  ASSERT_EQ(rgnUnionRect(clip, &a), 0);
  ASSERT_EQ(rgnUnionRect(clip, &b), 0);
  // gfxSetClip works on the current port, so the destination is made current first.
  gfxSetPort(destination);
  ASSERT_EQ(gfxSetClip(clip), 0);
  const Rect all{0, 0, 8, 8};
  ASSERT_EQ(gfxCopyBits(destination, source, &all, &all, kGfxModeCopy), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The expected value of each pixel comes from the region itself, so the check follows
      // exactly what the two rects cover.
      const bool inside = rgnContainsPoint(clip, Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
      EXPECT_EQ(PixelAt(destination, x, y), inside ? s : d) << x << "," << y;
    }
  }
  // The clip reads back as it was set.
  GfxRegion readBack = rgnNew();
  ASSERT_EQ(gfxGetClip(readBack), 0);
  // (6,7) lies in the last row of b, and (3,3) lies between the two rects.
  EXPECT_EQ(rgnContainsPoint(readBack, Point{6, 7}), 1);
  EXPECT_EQ(rgnContainsPoint(readBack, Point{3, 3}), 0);
  rgnDispose(readBack);
  rgnDispose(clip);
}

// Every GfxPortDepthTest runs at 8, 16 and 32 bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, GfxPortDepthTest, ::testing::Values(8, 16, 32));

// A 4 x 2 strip of distinct colours, copied with stretching and mirroring,
// between ports of the same depth (one blit) and of different depths
// (through an image).
class GfxPortStretchTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    // All stretch tests run on a 16-bit display, and each port takes its depth explicitly through
    // NewLockedPort.
    StartOn(640, 480, 16);
  }
  // Columns 0..3 in four colours, rows 0 and 1 the same but row 1 darker.
  GfxPort* Strip(std::int16_t depth) {
    GfxPort* port = NewLockedPort(4, 2, depth);
    for (std::int16_t x = 0; x < 4; ++x) {
      // For x = 0..3 the red level is 0x38, 0x78, 0xB8 and 0xF8. All are multiples of 8, so a
      // 5-bit channel holds them exactly.
      const auto level = static_cast<std::uint8_t>(0x40 * x + 0x38);
      Fill(port, {x, 0, static_cast<std::int16_t>(x + 1), 1}, Rgb(level, 0x80, 0xF8));
      Fill(port, {x, 1, static_cast<std::int16_t>(x + 1), 2}, Rgb(level, 0x08, 0x08));
    }
    return port;
  }
  // The colour of a port pixel as 8-bit RGB, comparable across 16 and 24 bits.
  static std::uint32_t ColourAt(GfxPort* port, int x, int y) {
    const std::uint32_t value = PixelAt(port, x, y);
    // 24-bit pixels keep only the top five bits of each channel. 16-bit 5-5-5 words have each
    // field moved to the top of its byte, so 0x7C00 becomes 0xF80000, and both depths compare
    // alike.
    if (CheckPort(port)->depth == 24) return value & 0xF8F8F8;
    return ((value >> 10) & 0x1F) << 19 | ((value >> 5) & 0x1F) << 11 | (value & 0x1F) << 3;
  }
};

TEST_F(GfxPortStretchTest, StretchAndMirrorAcrossDepths) {
  // The 16-bit destination shares the source's depth; the 24-bit one does not.
  for (const std::int16_t destinationDepth : {std::int16_t{16}, std::int16_t{24}}) {
    SCOPED_TRACE(destinationDepth);
    GfxPort* source = Strip(16);
    GfxPort* destination = NewLockedPort(8, 4, destinationDepth);
    // CopyPortBits works on the records behind the handles and takes the mirror flags as its last
    // argument.
    auto& from = *CheckPort(source);
    auto& to = *CheckPort(destination);
    struct Case {
      std::uint16_t flags;
      bool mirrorX, mirrorY;
    };
    for (const Case& c : {Case{0, false, false}, Case{kCopyMirrorX, true, false}, Case{kCopyMirrorY, false, true},
                          Case{kCopyMirrorX | kCopyMirrorY, true, true}}) {
      SCOPED_TRACE(c.flags);
      // An 8 x 4 destination from a 4 x 2 source doubles both axes. Destination (x,y) reads source
      // (x/2, y/2), or 3 - x/2 and 1 - y/2 when mirrored, so x = 7 mirrored reads column 0.
      ASSERT_EQ(CopyPortBits(from, to, {0, 0, 8, 4}, {0, 0, 4, 2}, kGfxModeCopy, c.flags), 0);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
          const int sx = c.mirrorX ? 3 - x / 2 : x / 2;
          const int sy = c.mirrorY ? 1 - y / 2 : y / 2;
          EXPECT_EQ(ColourAt(destination, x, y), ColourAt(source, sx, sy)) << x << "," << y;
        }
      }
    }
    // Both ports are unlocked and disposed each round, because the next round makes new ones.
    gfxUnlockPort(source);
    gfxUnlockPort(destination);
    gfxDisposePort(source);
    gfxDisposePort(destination);
  }
}

TEST_F(GfxPortStretchTest, EightBitSourceGivesItsPaletteColoursToADeepPort) {
  GfxPort* source = NewLockedPort(2, 1, 8);
  GfxPort* destination = NewLockedPort(2, 1, 24);
  Fill(source, {0, 0, 2, 1}, Index(37));
  PaletteEntry entry{};
  // The source port was made with a null palette, so entry 37 is read through a null palette as
  // well to get the expected colour.
  ASSERT_EQ(gfxGetPaletteEntries(nullptr, 37, 1, &entry), 0);
  const Rect all{0, 0, 2, 1};
  ASSERT_EQ(gfxCopyBits(destination, source, &all, &all, kGfxModeCopy), 0);
  // In a 24-bit pixel blue is the low byte, then green, then red.
  EXPECT_EQ(PixelAt(destination, 1, 0),
            static_cast<std::uint32_t>(entry.blue) | entry.green << 8 | static_cast<std::uint32_t>(entry.red) << 16);
}

TEST_F(GfxPortStretchTest, EmptyRectsCopyNothingAndSucceed) {
  GfxPort* source = Strip(16);
  GfxPort* destination = NewLockedPort(4, 2, 24);
  Fill(destination, {0, 0, 4, 2}, Rgb(0, 0, 0));
  // Each rect is empty: it has zero width or zero height, or its left is past its right. Used as
  // either source or destination, the copy returns 0 and draws nothing, so the destination stays
  // black.
  for (const Rect& empty : {Rect{1, 0, 1, 2}, Rect{0, 1, 4, 1}, Rect{3, 0, 1, 2}}) {
    const Rect all{0, 0, 4, 2};
    EXPECT_EQ(gfxCopyBits(destination, source, &all, &empty, kGfxModeCopy), 0);
    EXPECT_EQ(gfxCopyBits(destination, source, &empty, &all, kGfxModeCopy), 0);
  }
  EXPECT_EQ(PixelAt(destination, 0, 0), 0u);
  EXPECT_EQ(PixelAt(destination, 3, 1), 0u);
}

TEST_F(GfxPortStretchTest, ConvertedCopyReadsOnlyPixelsTheSourceHas) {
  GfxPort* source = Strip(16);
  GfxPort* destination = NewLockedPort(8, 2, 24);
  Fill(destination, {0, 0, 8, 2}, Rgb(0, 0, 0));
  // The left half of the source rect lies outside the strip: that part of
  // the destination stays as it was.
  const Rect half{-4, 0, 4, 2};
  const Rect wide{0, 0, 8, 2};
  // The source rect -4..4 and the destination rect 0..8 have the same width, so destination column
  // x reads source column x - 4. Columns 0..3 would read -4..-1, which the source lacks.
  ASSERT_EQ(gfxCopyBits(destination, source, &wide, &half, kGfxModeCopy), 0);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(ColourAt(destination, x, 1), x < 4 ? 0u : ColourAt(source, x - 4, 1)) << x;
  }
  // A source rect around the whole coordinate space copies the strip only.
  Fill(destination, {0, 0, 8, 2}, Rgb(0, 0, 0));
  // Both rects span -32000..32000, so the copy is 1:1 with equal coordinates, and only the 4 x 2
  // the strip holds is copied.
  const Rect huge{-32000, -32000, 32000, 32000};
  const Rect target{-32000, -32000, 32000, 32000};
  ASSERT_EQ(gfxCopyBits(destination, source, &target, &huge, kGfxModeCopy), 0);
  EXPECT_EQ(ColourAt(destination, 0, 0), ColourAt(source, 0, 0));
  EXPECT_EQ(ColourAt(destination, 3, 1), ColourAt(source, 3, 1));
  EXPECT_EQ(ColourAt(destination, 4, 0), 0u);
}

TEST_F(GfxPortStretchTest, CopyNeedsBothPortsLocked) {
  GfxPort* source = Strip(16);
  GfxPort* unlocked = gfxCreateMemoryPort(4, 2, 16, nullptr);
  ASSERT_NE(unlocked, nullptr);
  const Rect all{0, 0, 4, 2};
  // A copy with either side unlocked is refused with kGfxErrPortNotLocked.
  EXPECT_EQ(gfxCopyBits(unlocked, source, &all, &all, kGfxModeCopy), kGfxErrPortNotLocked);
  EXPECT_EQ(gfxCopyBits(source, unlocked, &all, &all, kGfxModeCopy), kGfxErrPortNotLocked);
  // The refused copy leaves the locked source's drawCount at 0.
  EXPECT_EQ(CheckPort(source)->drawCount, 0);
}

// Origin and extent: logical coordinates onto device pixels.
TEST_F(GfxPortStretchTest, OriginMovesAndExtentScalesDrawing) {
  GfxPort* port = NewLockedPort(8, 8, 24);
  gfxSetPort(port);
  Fill(port, {0, 0, 8, 8}, Rgb(0, 0, 0));
  auto& record = *CheckPort(port);
  EXPECT_FALSE(record.scaled);
  // Scales are 16.16 fixed point: 0x10000 is 1.0, and 0x20000 after the extent below is 2.0.
  EXPECT_EQ(record.xScale, 0x10000);

  ASSERT_EQ(gfxSetOrigin(10, 20), 0);
  Point origin{};
  ASSERT_EQ(gfxGetOrigin(&origin), 0);
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 20);
  // With the origin at (10,20), logical (10,20) is device (0,0), so only pixel (0,0) turns white.
  Fill(port, {10, 20, 11, 21}, Rgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(PixelAt(port, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(port, 1, 1), 0u);

  Point point{11, 22};
  // Going to global subtracts the origin, so (11,22) becomes (1,2); going back to local adds it
  // again.
  ASSERT_EQ(gfxLocalToGlobal(&point), 0);
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 2);
  ASSERT_EQ(gfxGlobalToLocal(&point), 0);
  EXPECT_EQ(point.x, 11);
  EXPECT_EQ(point.y, 22);

  ASSERT_EQ(gfxSetOrigin(0, 0), 0);
  ASSERT_EQ(gfxSetPortExtent(4, 4), 0);  // each logical pixel covers 2 x 2
  point = {3, 1};
  ASSERT_EQ(gfxLocalToGlobal(&point), 0);
  // At scale 2, logical (3,1) becomes device (6,2).
  EXPECT_EQ(point.x, 6);
  EXPECT_EQ(point.y, 2);
  EXPECT_TRUE(record.scaled);
  EXPECT_EQ(record.xScale, 0x20000);
  // Logical {2,2,3,3} covers device pixels 4..5 in each axis, so (3,3) and (6,6) stay black.
  Fill(port, {2, 2, 3, 3}, Rgb(0xFF, 0, 0));
  EXPECT_EQ(PixelAt(port, 4, 4), 0xFF0000u);
  EXPECT_EQ(PixelAt(port, 5, 5), 0xFF0000u);
  EXPECT_EQ(PixelAt(port, 3, 3), 0u);
  EXPECT_EQ(PixelAt(port, 6, 6), 0u);

  // An extent of (0,0) switches scaling off again.
  ASSERT_EQ(gfxSetPortExtent(0, 0), 0);
  EXPECT_FALSE(record.scaled);
}

TEST_F(GfxPortStretchTest, PortDcIsGivenBackOncePerGet) {
  GfxPort* port = NewLockedPort(4, 4, 24);
  // Each gfxGetPortDC raises drawCount by one and each gfxRestorePortState lowers it by one. A
  // second restore has nothing to give back and fails.
  HDC dc = gfxGetPortDC(port);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(CheckPort(port)->drawCount, 1);
  EXPECT_EQ(gfxRestorePortState(port), 0);
  EXPECT_EQ(CheckPort(port)->drawCount, 0);
  EXPECT_EQ(gfxRestorePortState(port), kGfxErrPortNotLocked);
  EXPECT_EQ(CheckPort(port)->drawCount, 0);
  GfxPort* unlocked = gfxCreateMemoryPort(4, 4, 24, nullptr);
  // An unlocked port gets no device context.
  EXPECT_EQ(gfxGetPortDC(unlocked), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrPortNotLocked);
}

// Shutdown disposes the ports still open before the palettes they hold;
// under AddressSanitizer the other order shows as a use after free.
TEST_F(GfxPortTest, ShutdownDisposesPortsLeftOpenBeforeTheirPalettes) {
  StartOn(640, 480, 8);
  const PaletteEntry grey[2] = {{128, 128, 128, 0}, {64, 64, 64, 0}};
  GfxPalette* palette = gfxNewPalette(2, grey);
  ASSERT_NE(palette, nullptr);
  GfxPort* port = gfxCreateMemoryPort(16, 16, 8, palette);
  ASSERT_NE(port, nullptr);
  // gfxTerm runs with the palette and the port still open; afterwards the port's handle is
  // refused.
  gfxTerm();
  EXPECT_EQ(gfxLockPort(port), kGfxErrBadPort);
}

TEST_F(GfxPortTest, DisplayChangesReachDisplayPortsButNotMemoryPixels) {
  StartOn(640, 480, 16);
  PortRecord* display = NewDisplayPort();
  ASSERT_NE(display, nullptr);
  // HandleOf turns the display record into the handle that the API calls take.
  ASSERT_EQ(gfxLockPort(HandleOf(display)), 0);
  GfxPort* memory = NewLockedPort(4, 4, 16);
  struct Case {
    std::uint32_t colors;
    std::uint16_t depth;
  };
  // Colour counts 2^24, 2^8 and 2^16 choose depths 24, 8 and 16. The last argument to Set is 1
  // only for the 8-bit mode.
  for (const Case& c : {Case{1u << 24, 24}, Case{1u << 8, 8}, Case{1u << 16, 16}}) {
    SCOPED_TRACE(c.depth);
    GfxDisplayMode mode{};
    mode.Set(800, 600, c.colors, c.depth == 8 ? 1 : 0);
    ASSERT_EQ(gfxSetDisplayMode(&mode), 1);
    // The display port's depth follows each mode change.
    EXPECT_EQ(display->depth, c.depth);
    // The memory port's pixels are still 5-5-5 words, and it says so.
    EXPECT_EQ(CheckPort(memory)->depth, 16);
    Fill(memory, {1, 1, 2, 2}, Rgb(0xF8, 0x00, 0x08));
    // 0xF8, 0x00, 0x08 in 5-5-5 form is 31<<10 | 0<<5 | 1 = 0x7C01.
    EXPECT_EQ(PixelAt(memory, 1, 1), 0x7C01u);
  }
  gfxSetPort(nullptr);
  EXPECT_EQ(gfxUnlockPort(HandleOf(display)), 0);
  EXPECT_EQ(gfxDisposePort(HandleOf(display)), 0);
}

}  // namespace
}  // namespace vorlak::gfx
