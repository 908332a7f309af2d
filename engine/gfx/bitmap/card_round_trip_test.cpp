// A card-sized picture takes the road every card image takes: written by
// our bitmap writer, stored in an archive, loaded through the resource
// manager, decoded, drawn into a window port, and shown on the desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/port/port_test_support.h"
#include "mem/mem.h"
#include "platform/testing/desktop.h"
#include "res/res.h"
#include "win/kernel.h"
#include "win/user.h"

namespace bmpw {
// Test names and failure messages show the coding, not the option bytes.
void PrintTo(const WriteOptions& options, std::ostream* out) {
  *out << (options.rows == RowCoding::kRunLength ? "run-length rows" : "plain rows") << ", LZ " << options.lzBits;
}
}  // namespace bmpw

namespace vorlak::gfx {
namespace {

constexpr char kClassName[] = "VorlakCardTestWindow";
// 608 by 392 fits inside the 640 by 480 passed to StartOn, so the whole window lies on the
// desktop.
constexpr std::uint16_t kCardWidth = 608;
constexpr std::uint16_t kCardHeight = 392;
// The card is stored under this four-character type and later found by it.
constexpr ResType kBitmapType = ResTypeFromText("tBMP");
constexpr std::uint16_t kCardId = 128;

// Smooth shading with noise and a hard-edged panel: long matches, short
// matches and literals for the LZ coder, runs and literals for the rows.
std::vector<std::uint16_t> CardPixels() {
  // One 16-bit word per pixel, row by row, for comparison with what the window shows.
  std::vector<std::uint16_t> pixels;
  pixels.reserve(std::size_t{kCardWidth} * kCardHeight);
  std::uint32_t seed = 2024;
  for (int y = 0; y < kCardHeight; ++y) {
    for (int x = 0; x < kCardWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The panel spans x 401 to 559 and y 61 to 299, with full red and a green checkerboard of 8
      // by 8 cells.
      const bool panel = x > 400 && x < 560 && y > 60 && y < 300;
      // Outside the panel, red ramps across the card and green ramps down it, each from 0 to 30;
      // for example, x = 607 gives 607 * 31 / 608 = 30.
      const unsigned red = panel ? 31u : (static_cast<unsigned>(x) * 31u / kCardWidth);
      const unsigned green = panel ? ((x / 8 + y / 8) % 2 != 0 ? 20u : 4u) : (static_cast<unsigned>(y) * 31u / kCardHeight);
      // Every third diagonal takes the top 5 bits of the seed as noise, and the rest is a flat 12.
      const unsigned blue = (x + y) % 3 == 0 ? (seed >> 27) : 12u;
      // Components are 5 bits each at bits 10, 5 and 0, the layout the desktop check unpacks.
      pixels.push_back(static_cast<std::uint16_t>((red << 10) | (green << 5) | blue));
    }
  }
  return pixels;
}

std::vector<std::uint8_t> EncodeCard(const std::vector<std::uint16_t>& pixels, const bmpw::WriteOptions& options) {
  bmpw::Image image;
  image.width = kCardWidth;
  image.height = kCardHeight;
  image.bitsPerPixel = 16;
  for (const std::uint16_t pixel : pixels) {
    // Low byte first, the order in which the decoder writes 16-bit pixels.
    image.pixels.push_back(static_cast<std::uint8_t>(pixel & 0xFF));
    image.pixels.push_back(static_cast<std::uint8_t>(pixel >> 8));
  }
  const auto record = bmpw::EncodeBitmap(image, options);
  // EXPECT rather than ASSERT because the function returns a value; after a failed encode, an
  // empty record is handed on.
  EXPECT_TRUE(record.has_value());
  return record.value_or(std::vector<std::uint8_t>{});
}

class CardRoundTripTest : public test_support::GfxPortTest, public ::testing::WithParamInterface<bmpw::WriteOptions> {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 16);
    ASSERT_EQ(resInit(), 0);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kCardWidth, kCardHeight, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    // Leaves no update region, so no paint message is queued for the window after its creation.
    ValidateRect(window_, nullptr);
  }

  void TearDown() override {
    // Ports are disposed while the window they draw into still exists, and the resource manager is
    // shut down after that.
    DisposeAllPorts();
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    resTerm();
    GfxPortTest::TearDown();
  }

  static FileSpec ArchiveSpec() { return FileSpec("R:\\CARDS.VLK"); }

  void StoreInArchive(const std::vector<std::uint8_t>& record) {
    // Removes any archive left by an earlier parameter run before a new one is created.
    fileDelete(ArchiveSpec());
    ASSERT_EQ(resCreateArchive(ArchiveSpec()), 0);
    const ResArchive archive = resOpenArchive(ArchiveSpec(), 0);
    ASSERT_NE(archive, 0);
    // resAdd works on the current archive, so this archive is made current first.
    resSetCurrentArchive(archive);
    const ResRef ref = resAdd(kBitmapType, kCardId, "card");
    ASSERT_NE(ref, 0u);
    ASSERT_EQ(resWrite(ref, record.data(), static_cast<std::uint32_t>(record.size()), 0), 0);
    ASSERT_EQ(resCloseArchive(archive, 0, 0), 0);
  }

  // Loads the card from the reopened archive and draws it at the window
  // port's top-left corner.
  void DrawCardFromArchive() {
    const ResArchive archive = resOpenArchive(ArchiveSpec(), 1);
    ASSERT_NE(archive, 0);
    const ResRef ref = resFindById(kBitmapType, kCardId, 0);
    ASSERT_NE(ref, 0u);
    // The loaded record lives in a memory handle, and gfxDecodeBitmap works on that handle before
    // any drawing.
    const MemHandle data = resLoad(ref, 1);
    ASSERT_NE(data, 0);
    ASSERT_EQ(gfxDecodeBitmap(data), 0);
    const Rect whole{0, 0, static_cast<std::int16_t>(kCardWidth), static_cast<std::int16_t>(kCardHeight)};
    GfxPort* port = gfxCreateWindowPort(&whole, window_, nullptr);
    ASSERT_NE(port, nullptr);
    // The port is locked and made current because gfxDrawBitmap takes no port and draws into the
    // current one.
    ASSERT_EQ(gfxLockPort(port), 0);
    gfxSetPort(port);
    // The handle is locked only while drawing, then unlocked before the resource is released.
    const void* bitmap = memLock(data);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(gfxDrawBitmap(bitmap, 0, 0, kGfxModeCopy), 0);
    memUnlock(data);
    EXPECT_EQ(resRelease(ref, 1), 0);
    EXPECT_EQ(resCloseArchive(archive, 0, 1), 0);
    // Kept so WindowPixels can read back from this port; DisposeAllPorts frees it in TearDown.
    windowPort_ = port;
  }

  // The window's pixels as the engine reads them back through a port.
  std::vector<std::uint16_t> WindowPixels() {
    // An offscreen port of the card's size receives a copy of the window port, so the pixels are
    // read back through the engine's own copy path.
    GfxPort* reader = NewLockedPort(static_cast<std::int16_t>(kCardWidth), static_cast<std::int16_t>(kCardHeight));
    const Rect whole{0, 0, static_cast<std::int16_t>(kCardWidth), static_cast<std::int16_t>(kCardHeight)};
    EXPECT_EQ(gfxCopyBits(reader, windowPort_, &whole, &whole, kGfxModeCopy), 0);
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < kCardHeight; ++y)
      for (int x = 0; x < kCardWidth; ++x) pixels.push_back(static_cast<std::uint16_t>(PixelAt(reader, x, y)));
    return pixels;
  }

  static void TakeMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  HWND window_ = nullptr;
  GfxPort* windowPort_ = nullptr;
};

TEST_P(CardRoundTripTest, ComesBackPixelExactInTheWindowAndOnTheDesktop) {
  const std::vector<std::uint16_t> card = CardPixels();
  StoreInArchive(EncodeCard(card, GetParam()));
  DrawCardFromArchive();
  ASSERT_NE(windowPort_, nullptr);

  const std::vector<std::uint16_t> drawn = WindowPixels();
  ASSERT_EQ(drawn.size(), card.size());
  std::size_t differing = 0;
  // Counting mismatches gives one failure line instead of one for each of the 238,336 pixels.
  for (std::size_t i = 0; i < card.size(); ++i) differing += drawn[i] != card[i];
  EXPECT_EQ(differing, 0u);

  TakeMessages();  // the next look at the queue presents what changed
  platform::test_hooks::PresentedFrame frame;
  ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
  ASSERT_EQ(frame.width, kCardWidth);
  ASSERT_EQ(frame.height, kCardHeight);
  // The desktop shows 8 bits a component; the card's 5 are their top bits.
  differing = 0;
  for (std::size_t i = 0; i < card.size(); ++i) {
    const std::uint32_t shown = frame.pixels[i];
    // Keeps the top 5 bits of each 8-bit component, with red in bits 16 to 23, green in 8 to 15
    // and blue in 0 to 7; a shown 0xF8 or 0xFF both give 31.
    const std::uint16_t asCard = static_cast<std::uint16_t>(((shown >> 19) & 0x1F) << 10 |
                                                            ((shown >> 11) & 0x1F) << 5 | ((shown >> 3) & 0x1F));
    differing += asCard != card[i];
  }
  EXPECT_EQ(differing, 0u);
}

// All other options keep their defaults.
bmpw::WriteOptions Coding(bmpw::RowCoding rows, unsigned lzBits) {
  bmpw::WriteOptions options;
  options.rows = rows;
  options.lzBits = lzBits;
  return options;
}

std::string CodingName(const ::testing::TestParamInfo<bmpw::WriteOptions>& info) {
  const bool runLength = info.param.rows == bmpw::RowCoding::kRunLength;
  const std::string rows = runLength ? "RunLengthRows" : "PlainRows";
  // For example, plain rows with 12-bit LZ give PlainRowsLz12, while run-length rows with lzBits 0
  // give just RunLengthRows.
  return info.param.lzBits == 0 ? rows : rows + "Lz" + std::to_string(info.param.lzBits);
}

// Four codings: plain and run-length rows, each with and without LZ, using LZ widths of 12 and 10.
INSTANTIATE_TEST_SUITE_P(Codings, CardRoundTripTest,
                         ::testing::Values(Coding(bmpw::RowCoding::kPlain, 12), Coding(bmpw::RowCoding::kRunLength, 0),
                                           Coding(bmpw::RowCoding::kRunLength, 10),
                                           Coding(bmpw::RowCoding::kPlain, 0)),
                         CodingName);

}  // namespace
}  // namespace vorlak::gfx
