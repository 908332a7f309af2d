// The sprite world with the real registry, the raw decompressor for sprite
// images and the 'blit' decompressor for composing: frames against frames
// painted with plain loops, layer order, tiles, and the limits on sizes.
#include "sprite/sprite_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datahandler/data_handler_test_support.h"
#include "sprite/block_calls.h"
#include "sprite/sprite_test_support.h"

namespace cincore::test_support {
namespace {

// Each test builds a sprite world over two 8-bit offscreens of one size. It then checks the
// destination's bytes against PaintFrame, a plain-loop painter fed the PaintedSprite twins that
// the test keeps in step with every sprite.
class SpriteWorldTest : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {RAWDCMP_COMPONENT, BLITDCMP_COMPONENT}; }

  // The world is disposed before the destination and layer offscreens it was made over are freed,
  // and the base tear-down runs last.
  void TearDown() override {
    DisposeSpriteWorld(world_);
    destination_.reset();
    layer_.reset();
    DataHandlerWorld::TearDown();
  }

  // Destination and layer share depth and size because NewSpriteWorld answers kSpriteErrMismatch
  // otherwise. The background asked for is white, whose palette index the first test reads back.
  // An ASSERT failure here returns from this helper only, not from the test.
  void MakeWorld(std::int32_t width, std::int32_t height) {
    destination_ = NewOffscreen(8, width, height);
    layer_ = NewOffscreen(8, width, height);
    ASSERT_TRUE(destination_ && layer_);
    ASSERT_EQ(NewSpriteWorld(&world_, destination_.get(), layer_.get(), 1, {0xFFFF, 0xFFFF, 0xFFFF}), 0);
  }

  // Builds an 8-bit raw image description of the given size in a block from the current block
  // calls, and returns its handle for NewSprite or kSpriteImageDescription; nothing here disposes
  // it.
  BlockHandle Description(std::uint16_t width, std::uint16_t height) {
    const std::vector<std::uint8_t> bytes = RawDescription8(width, height);
    BlockCalls& calls = CurrentBlockCalls();
    const BlockHandle handle = calls.New(static_cast<std::uint32_t>(bytes.size()));
    BlockAccess access(handle);
    std::memcpy(access.bytes(), bytes.data(), bytes.size());
    return handle;
  }

  // A sprite of a new image; the painted twin follows what the test sets.
  Sprite* Add(PaintedSprite& painted, std::uint8_t base) {
    // The image is exactly the painted size, so the sprite draws one pixel per pixel until a
    // matrix scales it.
    painted.imageWidth = static_cast<std::uint16_t>(painted.width);
    painted.imageHeight = static_cast<std::uint16_t>(painted.height);
    painted.pixels = SpritePixels(painted.imageWidth, painted.imageHeight, base);
    // images_ holds each image for the whole test because the sprite is given a pointer into it.
    // When images_ grows, its inner vectors are moved and their buffers keep their addresses.
    images_.push_back(painted.pixels);
    // SpritePoint takes top before left.
    const SpritePoint at{static_cast<std::int16_t>(painted.top), static_cast<std::int16_t>(painted.left)};
    Sprite* sprite = nullptr;
    // Failure is only an EXPECT, so a null sprite can be returned and the test goes on.
    EXPECT_EQ(NewSprite(&sprite, world_, Description(painted.imageWidth, painted.imageHeight),
                        {images_.back().data(), static_cast<std::uint32_t>(images_.back().size())}, &at,
                        painted.visible ? 1 : 0, painted.layer),
              0);
    return sprite;
  }

  // Copies only width bytes of each row, dropping any padding up to rowBytes, so the result lines
  // up with PaintFrame's width-by-height bytes.
  std::vector<std::uint8_t> Frame() const {
    std::vector<std::uint8_t> frame;
    for (std::int32_t y = 0; y < destination_->height(); ++y) {
      const std::uint8_t* row = destination_->pixels() + static_cast<std::size_t>(y) * destination_->rowBytes();
      frame.insert(frame.end(), row, row + destination_->width());
    }
    return frame;
  }

  std::unique_ptr<Offscreen> destination_;
  std::unique_ptr<Offscreen> layer_;
  SpriteWorld* world_ = nullptr;
  // Pixel buffers handed to sprites, one per Add call.
  std::vector<std::vector<std::uint8_t>> images_;
};

TEST_F(SpriteWorldTest, ComposesSpritesInLayerOrderAsTheyMoveAndChange) {
  constexpr std::int32_t kW = 120;
  constexpr std::int32_t kH = 70;
  MakeWorld(kW, kH);
  const std::uint8_t white = SpriteWorldBackgroundIndex(world_);
  EXPECT_EQ(SpriteWorldColours()[white], (std::array<std::uint8_t, 3>{255, 255, 255}));

  // The fields run left, top, width, height, image width, image height, pixels, layer, visible. A
  // lower layer number is nearer the front.
  std::vector<PaintedSprite> painted(4);
  painted[0] = {10, 5, 30, 20, 0, 0, {}, 2, true};
  painted[1] = {25, 12, 40, 25, 0, 0, {}, 1, true};   // in front of the first
  painted[2] = {30, 15, 10, 10, 0, 0, {}, 1, true};   // same layer as the second, made later: in front of it
  painted[3] = {0, 0, 50, 50, 0, 0, {}, 9, false};    // behind all, hidden
  std::vector<Sprite*> sprites;
  for (std::size_t i = 0; i < painted.size(); ++i) sprites.push_back(Add(painted[i], static_cast<std::uint8_t>(20 + 40 * i)));
  // Nothing reaches the destination until Idle composes the world.
  ASSERT_EQ(SpriteWorldIdle(world_), 0);
  EXPECT_EQ(Frame(), PaintFrame(kW, kH, white, painted));

  struct Step {
    const char* what;
    std::size_t sprite;
    std::int32_t property;
  };
  const Step steps[] = {
      {"move the first partly off the right edge", 0, kSpriteLocation},
      {"show the hidden one", 3, kSpriteVisible},
      {"bring it to the front", 3, kSpriteLayer},
      {"move the third by its matrix", 2, kSpriteMatrix},
      {"hide the second", 1, kSpriteVisible},
  };
  // Each step changes one property of one sprite and the same field of its twin. The world must
  // then be dirty before Idle, clean after it, and match the painter.
  for (const Step& step : steps) {
    PaintedSprite& p = painted[step.sprite];
    Sprite* s = sprites[step.sprite];
    switch (step.property) {
      case kSpriteLocation: {
        // At left 108 the 30-pixel-wide sprite reaches x = 137, so its last 18 columns fall past
        // the 120-pixel world.
        p.left = kW - 12;
        p.top = 40;
        const SpritePoint at{static_cast<std::int16_t>(p.top), static_cast<std::int16_t>(p.left)};
        ASSERT_EQ(SetSpriteProperty(s, kSpriteLocation, &at), 0);
        break;
      }
      case kSpriteVisible: {
        // Toggles the field: the hidden fourth sprite is shown and the second is hidden. A shown
        // sprite must need drawing and a hidden one erasing.
        p.visible = !p.visible;
        const std::int32_t visible = p.visible ? 1 : 0;
        ASSERT_EQ(SetSpriteProperty(s, kSpriteVisible, &visible), 0);
        EXPECT_EQ(GetSpriteState(s).needsDraw, p.visible) << step.what;
        EXPECT_EQ(GetSpriteState(s).needsErase, !p.visible) << step.what;
        break;
      }
      case kSpriteLayer: {
        // -5 is below the other sprites' layers of 1 and 2, so this sprite comes to the front of
        // all of them.
        p.layer = -5;
        ASSERT_EQ(SetSpriteProperty(s, kSpriteLayer, &p.layer), 0);
        break;
      }
      case kSpriteMatrix: {
        // Translation is 16.16 fixed point, so tx = 90 << 16 puts the left at 90 and ty = 3 << 16
        // puts the top at 3, as the twin now says.
        movielib::core::Matrix m;
        movielib::core::SetIdentityMatrix(&m);
        p.left = 90;
        p.top = 3;
        m.tx = p.left << 16;
        m.ty = p.top << 16;
        ASSERT_EQ(SetSpriteProperty(s, kSpriteMatrix, &m), 0);
        break;
      }
    }
    // A property change marks the world dirty, and only Idle clears it.
    EXPECT_TRUE(SpriteWorldIsDirty(world_));
    ASSERT_EQ(SpriteWorldIdle(world_), 0) << step.what;
    EXPECT_FALSE(SpriteWorldIsDirty(world_));
    EXPECT_EQ(Frame(), PaintFrame(kW, kH, white, painted)) << step.what;
  }

  // A matrix that doubles the size.
  movielib::core::Matrix twice;
  movielib::core::SetIdentityMatrix(&twice);
  // 0x20000 is 2.0 in 16.16, so the 10 by 10 image is drawn 20 by 20 at (4, 30).
  twice.a = twice.d = 0x20000;
  twice.tx = 4 << 16;
  twice.ty = 30 << 16;
  ASSERT_EQ(SetSpriteProperty(sprites[2], kSpriteMatrix, &twice), 0);
  painted[2].left = 4;
  painted[2].top = 30;
  painted[2].width = 20;
  painted[2].height = 20;
  ASSERT_EQ(SpriteWorldIdle(world_), 0);
  EXPECT_EQ(Frame(), PaintFrame(kW, kH, white, painted));

  // The handles in sprites are left as they are, so sprites[1] below is still the second sprite
  // even though painted has dropped the first.
  DisposeSprite(sprites[0]);
  painted.erase(painted.begin());
  ASSERT_EQ(SpriteWorldIdle(world_), 0);
  EXPECT_EQ(Frame(), PaintFrame(kW, kH, white, painted)) << "a disposed sprite's tiles are composed again";

  std::int32_t junk = 0;
  EXPECT_EQ(SetSpriteProperty(sprites[1], 7, &junk), kSpriteErrBadProperty);
  EXPECT_EQ(SetSpriteProperty(sprites[1], kSpriteVisible, nullptr), kSpriteErrParameter);
  EXPECT_EQ(SetSpriteProperty(nullptr, kSpriteVisible, &junk), kSpriteErrParameter);
}

TEST_F(SpriteWorldTest, LayerOrderKeepsCreationOrderAmongEqualLayers) {
  MakeWorld(64, 64);
  PaintedSprite p{0, 0, 4, 4, 0, 0, {}, 3, true};
  Sprite* a = Add(p, 1);
  Sprite* b = Add(p, 2);
  p.layer = 7;
  Sprite* c = Add(p, 3);
  // The list runs from back to front: the higher layer 7 first, then sprites of equal layer in the
  // order they were made.
  EXPECT_EQ(SpritesInLayerOrder(world_), (std::vector<Sprite*>{c, a, b}));
  const std::int16_t top = 32767;
  // The extreme 16-bit layers move b to the very back and then to the very front.
  ASSERT_EQ(SetSpriteProperty(b, kSpriteLayer, &top), 0);
  EXPECT_EQ(SpritesInLayerOrder(world_), (std::vector<Sprite*>{b, c, a}));
  const std::int16_t bottom = -32768;
  ASSERT_EQ(SetSpriteProperty(b, kSpriteLayer, &bottom), 0);
  EXPECT_EQ(SpritesInLayerOrder(world_), (std::vector<Sprite*>{c, a, b}));

  std::vector<std::uint16_t> order;
  const std::int16_t layers[] = {0, 5, 0, -1, 5};
  // Indexes come back to front: layer 5 at indexes 1 and 4, then layer 0 at 0 and 2, then -1 at 3,
  // with ties kept in index order.
  OrderByLayer(layers, &order);
  EXPECT_EQ(order, (std::vector<std::uint16_t>{1, 4, 0, 2, 3}));
}

TEST_F(SpriteWorldTest, TilesCoverEveryPixelASpriteTouches) {
  MakeWorld(600, 40);
  // 32 tiles of 16 pixels would cover only 512 of the 600 columns, while 32 tiles of 32 pixels
  // cover 1024, so the shift is 5.
  EXPECT_EQ(SpriteWorldTileShift(world_), 5) << "32 tiles of 32 pixels span 600";
  ASSERT_EQ(SpriteWorldIdle(world_), 0);
  struct Case {
    const char* what;
    std::int16_t left, top;
    std::uint16_t width, height;
    std::uint32_t columns, rows;
  };
  // Bit 31 stands for tile 0 in both masks. Left 31 width 2 touches pixels 31 and 32, tiles 0 and
  // 1, giving 0xC0000000. Pixels 590 to 689 fall in tiles 18 to 21, bits 13 to 10, giving
  // 0x00003C00, uncut at the world's edge of 600. The part left of 0 adds no tile.
  const Case cases[] = {
      {"inside one tile", 2, 2, 4, 4, 0x80000000u, 0x80000000u},
      {"two pixels across a tile edge", 31, 0, 2, 1, 0xC0000000u, 0x80000000u},
      {"from the left of the world", -10, 0, 20, 1, 0x80000000u, 0x80000000u},
      {"past the world's right edge", 590, 0, 100, 1, 0x00003C00u, 0x80000000u},
      {"at the last tile row", 0, 39, 1, 1, 0x80000000u, 0x40000000u},
  };
  for (const Case& k : cases) {
    PaintedSprite p{k.left, k.top, k.width, k.height, 0, 0, {}, 0, true};
    Sprite* s = Add(p, 1);
    const SpriteState state = GetSpriteState(s);
    EXPECT_EQ(state.columnMask, k.columns) << k.what;
    EXPECT_EQ(state.rowMask, k.rows) << k.what;
    // Only the first two tile rows occur in these cases, so the row mask picks invalid row 0 or 1.
    const std::size_t row = k.rows == 0x80000000u ? 0 : 1;
    // Adding a sprite invalidates at least every column tile it covers in its row.
    EXPECT_EQ(SpriteWorldInvalidTiles(world_)[row] & state.columnMask, state.columnMask) << k.what;
    // Disposing and idling clears the invalid tiles before the next case.
    DisposeSprite(s);
    ASSERT_EQ(SpriteWorldIdle(world_), 0);
  }
}

TEST_F(SpriteWorldTest, RefusesMismatchedPixmapsAndOversizedImages) {
  auto a = NewOffscreen(8, 40, 30);
  auto b = NewOffscreen(8, 40, 31);
  auto c = NewOffscreen(16, 40, 30);
  SpriteWorld* world = nullptr;
  // A layer one row taller, a layer of another depth, a missing layer and 0 as the fourth argument
  // are each refused.
  EXPECT_EQ(NewSpriteWorld(&world, a.get(), b.get(), 1, {}), kSpriteErrMismatch);
  EXPECT_EQ(NewSpriteWorld(&world, a.get(), c.get(), 1, {}), kSpriteErrMismatch);
  EXPECT_EQ(NewSpriteWorld(&world, a.get(), nullptr, 1, {}), kSpriteErrParameter);
  EXPECT_EQ(NewSpriteWorld(&world, a.get(), a.get(), 0, {}), kSpriteErrParameter);

  // Row bytes are the row padded to 32 bits.
  EXPECT_EQ(OffscreenRowBytes(600, 8), 600u);
  // Five one-bit pixels fit in 32 bits, 4 bytes. Three 16-bit pixels are 48 bits, padded to 64,
  // which is 8 bytes. 33 one-bit pixels also pad to 64 bits.
  EXPECT_EQ(OffscreenRowBytes(5, 1), 4u);
  EXPECT_EQ(OffscreenRowBytes(3, 16), 8u);
  EXPECT_EQ(OffscreenRowBytes(33, 1), 8u);
  EXPECT_EQ(a->rowBytes(), 40u);
  // Sizes are worked out in 64 bits.
  EXPECT_EQ(NewOffscreen(32, 32767, 32767), nullptr);
  // 65535 × 65535 × 4 bytes is about 17.2 billion, more than four times what 32 bits can count.
  EXPECT_GT(ImageBytes(0xFFFF, 0xFFFF, 32), kLargestOffscreenBytes);
  // 3 × 2 pixels × 4 bits is 24 bits, 3 bytes, with no row padding in this count.
  EXPECT_EQ(ImageBytes(3, 2, 4), 3u);

  MakeWorld(40, 30);
  PaintedSprite p{0, 0, 4, 4, 0, 0, {}, 0, true};
  Sprite* s = Add(p, 1);
  // A description claiming an image of 32767 x 32767 x 32 bits is not
  // decoded: nothing that large is made.
  BlockHandle huge = Description(32767, 32767);
  {
    BlockAccess access(huge);
    // Byte 82 of the description takes the depth 32 as a big-endian 16-bit value, leaving the
    // width and height at 32767.
    platform::StoreBigEndianU16(access.bytes() + 82, 32);
  }
  // Setting the description and the data both succeed; the size is refused only when Idle decodes.
  ASSERT_EQ(SetSpriteProperty(s, kSpriteImageDescription, &huge), 0);
  std::vector<std::uint8_t> other(16, 1);
  const SpriteImageData data{other.data(), 16};
  ASSERT_EQ(SetSpriteProperty(s, kSpriteImageData, &data), 0);
  // 32767 × 32767 × 4 is 4,294,705,156 bytes, the size NewOffscreen refused above, so Idle reports
  // no memory.
  EXPECT_EQ(SpriteWorldIdle(world_), kSpriteErrNoMemory);
}

}  // namespace
}  // namespace cincore::test_support
