/*
 * Tests that preparing a decompression session picks a surface component, keeps it and records the
 * choice in the settings file, and that decoding into video memory is bracketed by the access
 * procedure's begin and end write queries at the window's place on the screen. The fixture brings
 * up the display and a window class for each test, and `services` is the fake the imaging code
 * calls while `scoped` is alive. Each test fills `services` first, then makes a session, prepares
 * it, decodes a frame where the test needs one, and reads back what the fake saw and what the
 * frame buffer holds.
 */
#include "imaging/surface_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codec_test_support.h"
#include "imaging/display_info.h"
#include "imaging/frame_buffer_test_support.h"
#include "win/user.h"

namespace movielib::imaging {
namespace {

using test_support::CodecServices;
using test_support::FakeCodec;
using test_support::FakeSurface;
using test_support::FrameBuffer;
using test_support::StoredDescription;

constexpr std::uint32_t kB555 = CIN_FOUR_CC('B', '5', '5', '5');
constexpr std::uint32_t kUyvy = CIN_FOUR_CC('U', 'Y', 'V', 'Y');

class SurfaceAccessTest : public ::testing::Test {
 protected:
  // InitDisplay must succeed before any session is made. The class registered here lets Window
  // create popups, and TearDown unregisters it before releasing the display.
  void SetUp() override {
    ASSERT_TRUE(InitDisplay());
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SurfaceAccessTest";
    RegisterClassA(&windowClass);
  }
  void TearDown() override {
    UnregisterClassA("SurfaceAccessTest", nullptr);
    ReleaseDisplay();
  }

  // A WS_POPUP window has no border or caption, so its client origin is its (x, y) on the screen.
  // The tests add the viewport origin to that to find where an image lands.
  HWND Window(int x, int y, int width, int height) {
    return CreateWindowExA(0, "SurfaceAccessTest", "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           nullptr, nullptr);
  }

  // `services` is declared before `scoped`, so it is built first and destroyed last, and it
  // outlives the scope that hands it to the imaging code.
  CodecServices services;
  ScopedImagingServices scoped{services};
};

// Owns one session for a block: the constructor lets NewDecompressionSession fill `error`, and the
// destructor disposes the session when the block ends. The checks made after the block rely on
// that to see every surface and codec closed.
struct Session {
  std::int16_t error = 0;
  DecompressionSession* session = nullptr;
  explicit Session(std::span<const std::uint8_t> stored) : session(NewDecompressionSession(stored, &error)) {}
  ~Session() { DisposeDecompressionSession(session); }
};

TEST_F(SurfaceAccessTest, AScaledImageTakesTheFirstSurfaceThatServesItsKind) {
  CurrentDisplay()->hardwareStretch = 1;
  const FrameBufferAccessProc access = &FrameBuffer::Access;
  const FakeCodec straight{.id = 1000, .outputKind = kCodecOutputDirect, .depth = 16, .flags = kCodecWritesVideoMemory};
  const FakeCodec bands{.id = 1000, .outputKind = kCodecOutputScreen, .depth = 16};
  const FakeCodec plain{.id = 1000, .depth = 16};
  struct Case {
    const char* what;
    std::vector<FakeSurface> surfaces;
    FakeCodec codec;
    int scaleClass;
    bool offscreen;
    int outputMode;
    int pixelFormat;
    ComponentId surface;  // 0: none kept
    std::string name;     // the settings' "Surface Component"; empty: not written
    std::string stretch;
  };
  // A surface of another kind is still named in the settings but not kept, since it serves neither
  // codec's output. With kScaleSame nothing is written and no surface is kept. A component that
  // fills its texts to the last byte is expected to leave 79 and 81 characters in the settings.
  const Case cases[] = {
      {"no surface", {}, plain, kScaleDouble, false, kOutputPlain, 6, 0, "None", "Not directly supported"},
      {"a 5-5-5 surface written straight",
       {{.id = 2000, .subtype = kB555, .access = access}},
       straight,
       kScaleDouble,
       false,
       kOutputDirect,
       6,
       2000,
       "Surface 2000",
       "Stretches 2000"},
      {"a UYVY surface through bands",
       {{.id = 2000, .subtype = kUyvy, .access = access}},
       bands,
       kScaleHalf,
       true,
       kOutputScreen,
       22,
       2000,
       "Surface 2000",
       "Stretches 2000"},
      {"a surface of another kind",
       {{.id = 2000, .subtype = CIN_FOUR_CC('Y', 'U', 'Y', '2'), .access = access}},
       plain,
       kScaleDouble,
       false,
       kOutputPlain,
       6,
       0,
       "Surface 2000",
       "Stretches 2000"},
      {"the first hands out no access",
       {{.id = 2000, .subtype = kB555}, {.id = 2001, .subtype = kB555, .access = access}},
       straight,
       kScaleOther,
       false,
       kOutputDirect,
       6,
       2001,
       "Surface 2001",
       "Stretches 2001"},
      {"texts without an end",
       {{.id = 2000, .subtype = kB555, .access = access, .fillsWholeTexts = true}},
       straight,
       kScaleDouble,
       false,
       kOutputDirect,
       6,
       2000,
       std::string(79, 'N'),
       std::string(81, 'D')},
      {"the image's own size",
       {{.id = 2000, .subtype = kB555, .access = access}},
       plain,
       kScaleSame,
       false,
       kOutputPlain,
       6,
       0,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settings and surface infos are cleared for each case, so the checks see only this case's
    // prepare.
    services.surfaces = c.surfaces;
    services.codecs = {c.codec};
    services.settings.clear();
    services.surfaceInfos.clear();
    {
      Session s(StoredDescription("raw ", 64, 48, 16));
      ASSERT_NE(s.session, nullptr);
      ASSERT_EQ(PrepareDecompressionSession(s.session, false, c.scaleClass, c.offscreen, false), 0);
      EXPECT_EQ(s.session->outputMode, c.outputMode);
      EXPECT_EQ(s.session->params.pixelFormat, c.pixelFormat);
      // The expected component id is recovered from the kept instance by dividing by
      // CodecServices::kInstanceStep; 0 means no surface is held.
      EXPECT_EQ(s.session->surface / CodecServices::kInstanceStep, c.surface);
      EXPECT_EQ(services.openSurfaces, c.surface != 0 ? 1 : 0);
      // An empty expected name is checked as "(unset)", the value the test expects for a key that
      // was never written.
      const std::string written = c.name.empty() ? "(unset)" : c.name;
      EXPECT_EQ(services.Setting("Cinevo for Windows 32", "Surface Component"), written);
      EXPECT_EQ(services.Setting("Cinevo for Windows 32", "Video Hardware Stretch"),
                c.stretch.empty() ? "(unset)" : c.stretch);
      if (c.surface == 0) continue;
      // The surface was told the image's size and kept; the decoder writes
      // the whole image to it.
      ASSERT_FALSE(services.surfaceInfos.empty());
      EXPECT_EQ(services.surfaceInfos.back().image.right, 64);
      EXPECT_EQ(services.surfaceInfos.back().image.bottom, 48);
      EXPECT_FALSE(services.surfaceInfos.back().withScreen);
      // The destination is the whole 64 x 48 image.
      EXPECT_EQ(s.session->params.destRect[2], 64);
      EXPECT_EQ(s.session->params.destRect[3], 48);
      if (c.outputMode == kOutputScreen) {
        // 64 pixels x 2 bytes at depth 16 gives 128 row bytes for the band buffer.
        EXPECT_EQ(s.session->pixelMap.rowBytes, 128);
        EXPECT_GE(s.session->params.bandRows, 1);
      }
      // A second prepare keeps the surface it has.
      const ComponentInstance kept = s.session->surface;
      ASSERT_EQ(PrepareDecompressionSession(s.session, false, c.scaleClass, c.offscreen, false), 0);
      EXPECT_EQ(s.session->surface, kept);
      EXPECT_EQ(services.openSurfaces, 1);
    }
    // Leaving the block disposed the session, which must have closed every surface and codec it
    // opened.
    EXPECT_EQ(services.openSurfaces, 0);
    EXPECT_EQ(services.openCodecs, 0);
  }
}

// A codec that writes display-format bands and keeps a change mask, on a
// screen written straight through the client's component: the changed
// bytes reach the screen at the window's place, held to the screen, between
// queries 3 and 4.
TEST_F(SurfaceAccessTest, AMaskedImageReachesTheScreenWhereItsMaskSays) {
  FrameBuffer::Attach(*CurrentDisplay());
  services.client.access = &FrameBuffer::Access;
  services.codecs = {
      {.id = 1000, .outputKind = kCodecOutputScreen, .depth = 16, .flags = kCodecWritesVideoMemory, .masked = true}};
  constexpr int kWidth = 400;
  constexpr int kHeight = 200;  // three bands of 81 rows and less
  constexpr POINT kViewport{6, 4};
  // At (-50, -30) the image's top-left part lies off the screen, so the copy must be held to the
  // frame buffer's edges.
  const POINT places[] = {{100, 90}, {300, 350}, {-50, -30}};
  for (const POINT& place : places) {
    SCOPED_TRACE(::testing::Message() << place.x << "," << place.y);
    FrameBuffer::Clear();
    Session s(StoredDescription("raw ", kWidth, kHeight, 16));
    ASSERT_NE(s.session, nullptr);
    ASSERT_EQ(PrepareDecompressionSession(s.session, false, kScaleSame, false, false), 0);
    ASSERT_TRUE(s.session->direct);
    ASSERT_EQ(s.session->outputMode, kOutputScreen);
    // Fewer band rows than image rows means the masked copy has more than one band to place.
    ASSERT_LT(s.session->params.bandRows, kHeight);
    HWND window = Window(place.x, place.y, kWidth + 20, kHeight + 20);
    HDC dc = GetDC(window);
    SetViewportOrgEx(dc, kViewport.x, kViewport.y, nullptr);
    GrownBuffer image;
    GrownBuffer mask;
    bool pending = false;
    const std::uint8_t sample[1] = {};
    EXPECT_EQ(DecompressFrame(s.session, dc, sample, 1, image, mask, kWidth, kHeight, &pending, false), 0);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    ASSERT_EQ(FrameBuffer::Queries().size(), 2u);
    EXPECT_EQ(FrameBuffer::Queries()[0].first, kQueryBeginWrite);
    EXPECT_EQ(FrameBuffer::Queries()[1].first, kQueryEndWrite);
    // The end query carries the same value as its begin.
    EXPECT_EQ(FrameBuffer::Queries()[0].second, FrameBuffer::Queries()[1].second);
    // For (100, 90) with viewport (6, 4), the image's first byte lands at screen pixel (106, 94).
    const int left = place.x + kViewport.x;
    const int top = place.y + kViewport.y;
    for (int sy = 0; sy < FrameBuffer::kHeight; ++sy) {
      for (int sx = 0; sx < FrameBuffer::kWidth; ++sx) {
        for (int b = 0; b < 2; ++b) {
          const int row = sy - top;
          const int i = (sx - left) * 2 + b;
          const bool inImage = row >= 0 && row < kHeight && i >= 0 && i < kWidth * 2;
          // Only image bytes whose index in the row is a multiple of 3 are expected to reach the
          // screen, as (row + index) mod 256. For example, row 0 byte 3 is 3. Every other byte
          // must still hold 0xEE.
          const std::uint8_t expected =
              inImage && i % 3 == 0 ? static_cast<std::uint8_t>(row + i) : static_cast<std::uint8_t>(0xEE);
          ASSERT_EQ(FrameBuffer::ByteAt((static_cast<std::size_t>(sy) * FrameBuffer::kWidth + sx) * 2 + b), expected)
              << sx << "," << sy << " byte " << b;
        }
      }
    }
  }
}

TEST_F(SurfaceAccessTest, ADecodeStraightIntoVideoMemoryIsBracketedAndToldWhere) {
  FrameBuffer::Attach(*CurrentDisplay());
  services.client.access = &FrameBuffer::Access;
  // A nonzero client instance lets the check at the end tell that the client's component, not a
  // session surface, was told where the image goes.
  services.client.instance = 77;
  services.codecs = {{.id = 1000, .outputKind = kCodecOutputDirect, .depth = 16, .flags = kCodecWritesVideoMemory}};
  Session s(StoredDescription("raw ", 64, 48, 16));
  ASSERT_NE(s.session, nullptr);
  ASSERT_EQ(PrepareDecompressionSession(s.session, false, kScaleSame, false, false), 0);
  ASSERT_EQ(s.session->outputMode, kOutputDirect);
  HWND window = Window(100, 80, 120, 90);
  HDC dc = GetDC(window);
  SetViewportOrgEx(dc, 5, 7, nullptr);
  GrownBuffer image;
  GrownBuffer mask;
  // `pending` starts true so the check after the decode shows the decode cleared it.
  bool pending = true;
  const std::uint8_t sample[1] = {};
  services.surfaceInfos.clear();
  EXPECT_EQ(DecompressFrame(s.session, dc, sample, 1, image, mask, 64, 48, &pending, false), 0);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  EXPECT_FALSE(pending);
  EXPECT_EQ(services.decodes.size(), 1u);
  // (100 + 5, 80 + 7) is the client origin plus the viewport, and adding 64 x 48 gives the far
  // corner (169, 135).
  const std::int32_t where[4] = {105, 87, 169, 135};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.session->params.destRect[k], where[k]) << k;
  ASSERT_EQ(services.surfaceInfos.size(), 1u);
  EXPECT_EQ(services.surfaceInfos[0].instance, 77u);
  EXPECT_TRUE(services.surfaceInfos[0].withScreen);
  EXPECT_EQ(services.surfaceInfos[0].screen.left, 105);
  EXPECT_EQ(services.surfaceInfos[0].screen.bottom, 135);
  ASSERT_EQ(FrameBuffer::Queries().size(), 2u);
  EXPECT_EQ(FrameBuffer::Queries()[0].first, kQueryBeginWrite);
  EXPECT_EQ(FrameBuffer::Queries()[1].first, kQueryEndWrite);
  // The pixel map takes the frame buffer's row bytes, 2 bytes per pixel across its full width.
  EXPECT_EQ(s.session->pixelMap.rowBytes, FrameBuffer::kWidth * 2);
}

}  // namespace
}  // namespace movielib::imaging
