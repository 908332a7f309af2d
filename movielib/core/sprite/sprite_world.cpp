/*
 * Keeps sprites over an 8-bit destination and redraws only the parts of the picture that changed.
 * Each sprite holds its description handle, an image shared through the world, a box in world
 * pixels worked out from its matrix, and row and column tile masks. Creating, disposing or
 * changing a sprite ORs the tile masks of its old and new places into the world's invalid grid and
 * marks the world dirty, and changes to membership or layer rebuild the layer order.
 * SpriteWorldIdle decodes each needed image once, then Compose refills the runs of invalid tiles
 * in the sprite layer with the background index and paints sprites clipped to each run, and the
 * layer's blit session writes the layer into the destination. Images are matched by byte pointer
 * and size, belong to the world, and are dropped when the last sprite goes.
 */
#include "sprite/sprite_world.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "core/math/rect_math.h"
#include "default_colour_tables.h"
#include "imaging/decompression_session.h"
#include "platform/byte_fields.h"
#include "sprite/block_calls.h"

namespace cincore {
namespace {

namespace img = movielib::imaging;
using movielib::core::Matrix;

// The shortest stored description accepted: the width at 32, the height at 34 and the depth at 82
// all lie inside it.
constexpr std::uint32_t kDescriptionBytes = 86;
// Used both as the vector size and as the length field stored in the first four bytes.
constexpr std::uint32_t kBlitDescriptionBytes = 102;

// Lets unique_ptr free a session through the imaging library's dispose call instead of delete.
struct SessionDeleter {
  void operator()(img::DecompressionSession* s) const { img::DisposeDecompressionSession(s); }
};
using Session = std::unique_ptr<img::DecompressionSession, SessionDeleter>;

// One image the world's sprites show, decoded once.
struct SpriteImage {
  // The compressed bytes; Register reuses an image only when both the pointer and the size match.
  SpriteImageData data;
  std::vector<std::uint8_t> pixels;  // 8 bits a pixel, rows padded to 32 bits
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The row stride DrawSprite reads with; the pixel buffer may be longer than rowBytes times
  // height.
  std::uint32_t rowBytes = 0;
  // Set only after a successful decode; Compose skips sprites whose image is not decoded.
  bool decoded = false;
  std::int32_t error = 0;  // a failed decode is not tried again
};

// The stored description's size in pixels, 0 x 0 without a readable one.
void DescriptionSize(BlockHandle description, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  // A zero handle leaves the sprite 0 x 0, so its box is empty and it covers no tiles.
  if (description == 0) return;
  const BlockAccess access(description);
  if (!access.ok() || access.size() < kDescriptionBytes) return;
  *width = static_cast<std::int16_t>(platform::LoadBigEndianU16(access.bytes() + 32));
  *height = static_cast<std::int16_t>(platform::LoadBigEndianU16(access.bytes() + 34));
}

}  // namespace

// One sprite; it lives in its world's sprites vector and is reached elsewhere only through raw
// pointers.
struct Sprite {
  SpriteWorld* world = nullptr;
  BlockHandle description = 0;
  // Shared and owned by world->images; null when the image data had no bytes, and such a sprite is
  // never decoded or drawn.
  SpriteImage* image = nullptr;
  std::int32_t width = 0;  // of the description
  std::int32_t height = 0;
  // Tile masks from SpanMask, with tile t at bit 31 - t; kept in step with box by PlaceSprite.
  std::uint32_t columnMask = 0;
  std::uint32_t rowMask = 0;
  // Mirrors the integer parts of the matrix translation in both directions.
  SpritePoint location;
  // Its translation is 16.16 fixed point; when the matrix is not scaled, only its integer part
  // places the box.
  Matrix matrix{};
  std::int32_t visible = 0;
  bool scaled = false;
  RECT box{};  // where it lies in the world
  std::int16_t layer = 0;
  // Both flags are set by property changes and cleared by every idle pass; needsDraw also forces a
  // decode.
  bool needsErase = false;
  bool needsDraw = false;
};

// The shared state: sprites, their layer order, the invalid tile grid, the two blit sessions and
// the decoded images.
class SpriteWorld {
 public:
  Offscreen* destination = nullptr;
  Offscreen* layer = nullptr;
  std::uintptr_t background = 0;
  std::array<std::uint16_t, 3> colour{};
  // The palette index nearest colour; Compose fills invalid tiles with it before painting sprites.
  std::uint8_t backgroundIndex = 0;
  std::vector<std::unique_ptr<Sprite>> sprites;  // in creation order
  std::vector<std::uint16_t> order;              // indexes into sprites, highest layer first
  // Set by Invalidate and cleared at the end of each idle pass; a clean world makes
  // SpriteWorldIdle return 0 at once.
  bool dirty = false;
  // One word per tile row, with tile column t at bit 31 - t as in the sprite masks.
  std::array<std::uint32_t, 32> invalid{};
  // Tiles are 1 << tileShift pixels square.
  std::int32_t tileShift = 4;
  // masks[n] has its low n + 1 bits set, for example masks[2] == 0b111, a span of three tiles.
  std::array<std::uint32_t, 32> masks{};
  Session layerSession;
  Session destinationSession;
  std::vector<std::unique_ptr<SpriteImage>> images;

  // Must run after any change to the set of sprites or to a layer, because Compose and the idle
  // pass reach sprites only through order.
  void Sort() {
    std::vector<std::int16_t> layers(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) layers[i] = sprites[i]->layer;
    OrderByLayer(layers, &order);
  }

  // The tiles covering [from, to) along one axis, as a mask with tile t at
  // bit 31 - t. Tiles beyond the grid are left out, so no span is ever
  // longer than the 32-entry mask table.
  std::uint32_t SpanMask(std::int32_t from, std::int32_t to) const {
    // An empty span, or one wholly left of or above zero, covers no tiles.
    if (to <= from || to <= 0) return 0;
    const std::int32_t first = std::max(from, 0) >> tileShift;
    // Example with tileShift 4: from 20 to 50 gives first 1 and last 3, so masks[2] shifted by 28
    // sets bits 30, 29 and 28, which are tiles 1 to 3.
    const std::int32_t last = std::min((to - 1) >> tileShift, 31);
    // True when the span starts past tile 31, beyond the grid.
    if (first > last) return 0;
    return masks[static_cast<std::size_t>(last - first)] << (31 - last);
  }

  // Reads the box, so it must follow every change of the box; PlaceSprite calls it.
  void ComputeMasks(Sprite& s) const {
    s.columnMask = SpanMask(s.box.left, s.box.right);
    s.rowMask = SpanMask(s.box.top, s.box.bottom);
  }

  // Callers invalidate both before and after a change, so the old place is recomposed to
  // background and the new place is drawn.
  void Invalidate(const Sprite& s) {
    for (int r = 0; r < 32; ++r)
      if ((s.rowMask & (1u << (31 - r))) != 0) invalid[static_cast<std::size_t>(r)] |= s.columnMask;
    dirty = true;
  }

  // Lets the idle pass decode an unchanged sprite that an invalid tile made by another sprite will
  // show.
  bool Touches(const Sprite& s) const {
    for (int r = 0; r < 32; ++r)
      if ((s.rowMask & (1u << (31 - r))) != 0 && (invalid[static_cast<std::size_t>(r)] & s.columnMask) != 0)
        return true;
    return false;
  }

  // Gives one decode to every sprite that shows the same bytes; a null pointer gives no image at
  // all.
  SpriteImage* Register(SpriteImageData data) {
    if (data.bytes == nullptr) return nullptr;
    for (const auto& image : images)
      if (image->data.bytes == data.bytes && image->data.size == data.size) return image.get();
    images.push_back(std::make_unique<SpriteImage>());
    images.back()->data = data;
    return images.back().get();
  }

  std::int32_t Decode(SpriteImage& image, BlockHandle description);
  void Compose();
  void DrawSprite(const Sprite& s, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
};

namespace {

// Works out the box from the matrix and the description size, then the tile masks.
void PlaceSprite(Sprite& s) {
  s.scaled = (movielib::core::GetMatrixType(&s.matrix) & movielib::core::kMatrixScaled) != 0;
  if (s.scaled) {
    // The whole description rectangle goes through the matrix, translation included.
    RECT r{0, 0, s.width, s.height};
    movielib::core::MapRectThroughMatrix(&s.matrix, &r);
    s.box = r;
  } else {
    // An arithmetic shift keeps the integer part, for example tx 0x000A8000 gives left 10.
    const std::int32_t left = s.matrix.tx >> 16;
    const std::int32_t top = s.matrix.ty >> 16;
    s.box = RECT{left, top, left + s.width, top + s.height};
  }
  s.world->ComputeMasks(s);
}

// A 'blit' description of a pixmap: its pixels as they lie.
std::vector<std::uint8_t> BlitDescription(const Offscreen& p) {
  std::vector<std::uint8_t> d(kBlitDescriptionBytes, 0);
  platform::StoreBigEndianU32(&d[0], kBlitDescriptionBytes);
  // The codec type in file order, as every description stores it.
  std::memcpy(&d[4], "blit", 4);
  // Width and height are stored as 16 bits.
  platform::StoreBigEndianU16(&d[32], static_cast<std::uint16_t>(p.width()));
  platform::StoreBigEndianU16(&d[34], static_cast<std::uint16_t>(p.height()));
  platform::StoreBigEndianU32(&d[36], 0x00480000);
  platform::StoreBigEndianU32(&d[40], 0x00480000);
  // The data size is the pixmap's whole byte count.
  platform::StoreBigEndianU32(&d[44], p.byteCount());
  platform::StoreBigEndianU16(&d[48], 1);
  platform::StoreBigEndianU16(&d[82], static_cast<std::uint16_t>(p.depth()));
  platform::StoreBigEndianU16(&d[84], 0);  // the default table of the depth
  return d;
}

// The session decodes p's own pixels; it is kept only when preparing it succeeds and the output is
// plain, and otherwise *out is left alone.
std::int32_t MakeBlitSession(const Offscreen& p, Session* out) {
  std::int16_t error = 0;
  Session session(img::NewDecompressionSession(BlitDescription(p), &error));
  // The creation error in error is dropped here, and every failure is reported as
  // kSpriteErrNoBlit.
  if (!session) return kSpriteErrNoBlit;
  if (img::PrepareDecompressionSession(session.get(), true, img::kScaleSame, true, true) != 0 ||
      session->outputMode != img::kOutputPlain)
    return kSpriteErrNoBlit;
  *out = std::move(session);
  return 0;
}

// The colour has 16 bits per channel; the high byte is compared with the 8-bit table by squared
// distance, at most 3 x 255 squared, so it fits 32 bits. Strict < keeps the lowest index on ties.
std::uint8_t NearestIndex(const std::array<std::uint16_t, 3>& colour) {
  const auto& colours = SpriteWorldColours();
  std::uint8_t best = 0;
  std::int32_t bestDistance = 0x7FFFFFFF;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::int32_t distance = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const std::int32_t d = static_cast<std::int32_t>(colours[i][c]) - (colour[c] >> 8);
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

// Built once from the stored 8-bit colour table. Bytes 8 and 9 of its 10-byte header hold the last
// entry, and each 8-byte entry is an index followed by 16-bit red, green and blue, whose high
// bytes are kept. A table shorter than the header, and any index it does not list, leave black.
const std::array<std::array<std::uint8_t, 3>, 256>& SpriteWorldColours() {
  static const auto colours = [] {
    std::array<std::array<std::uint8_t, 3>, 256> out{};
    const std::span<const std::uint8_t> table = StoredColourTable(8);
    if (table.size() < 10) return out;
    const std::size_t last = platform::LoadBigEndianU16(table.data() + 8);
    for (std::size_t i = 0; i <= last && 10 + 8 * i + 8 <= table.size(); ++i) {
      const std::uint8_t* e = table.data() + 10 + 8 * i;
      // The index is masked to 0..255, so a listed index above 255 overwrites a lower one.
      const std::size_t index = platform::LoadBigEndianU16(e) & 0xFF;
      out[index] = {e[2], e[4], e[6]};
    }
    return out;
  }();
  return colours;
}

// Stable sort keeps equal layers in index order; for example layers {0, 5, 0} give order {1, 0,
// 2}.
void OrderByLayer(std::span<const std::int16_t> layers, std::vector<std::uint16_t>* order) {
  order->resize(layers.size());
  std::iota(order->begin(), order->end(), std::uint16_t{0});
  std::stable_sort(order->begin(), order->end(),
                   [&](std::uint16_t a, std::uint16_t b) { return layers[a] > layers[b]; });
}

std::int32_t NewSpriteWorld(SpriteWorld** out, Offscreen* destination, Offscreen* spriteLayer,
                            std::uintptr_t background, const std::array<std::uint16_t, 3>& colour) {
  // Checked before *out is cleared.
  if (out == nullptr || destination == nullptr || spriteLayer == nullptr || background == 0)
    return kSpriteErrParameter;
  *out = nullptr;
  if (destination->depth() != spriteLayer->depth() || destination->width() != spriteLayer->width() ||
      destination->height() != spriteLayer->height())
    return kSpriteErrMismatch;
  // Only 8-bit worlds are composed; other depths report kSpriteErrNoBlit.
  if (destination->depth() != 8) return kSpriteErrNoBlit;
  auto world = std::make_unique<SpriteWorld>();
  world->destination = destination;
  world->layer = spriteLayer;
  world->background = background;
  world->colour = colour;
  world->backgroundIndex = NearestIndex(colour);
  // On an early return the unique_ptr frees the half-made world and *out stays null.
  if (const std::int32_t error = MakeBlitSession(*destination, &world->destinationSession); error != 0) return error;
  if (const std::int32_t error = MakeBlitSession(*spriteLayer, &world->layerSession); error != 0) return error;
  // Tiles of 16 pixels, doubled until 32 of them span the world both ways.
  world->tileShift = 4;
  // Example: 640 x 480 gives extent 640; 32 << 4 is 512, which is less than 640, so the shift
  // rises to 5, and 32 tiles of 32 pixels cover 1024.
  const std::int32_t extent = std::max(destination->width(), destination->height());
  while ((std::int64_t{32} << world->tileShift) < extent) ++world->tileShift;
  for (std::size_t i = 0; i < 32; ++i) world->masks[i] = static_cast<std::uint32_t>((std::uint64_t{2} << i) - 1);
  // The first pass composes the whole world.
  world->invalid.fill(0xFFFFFFFFu);
  world->dirty = true;
  *out = world.release();
  return 0;
}

void DisposeSpriteWorld(SpriteWorld* world) {
  if (world == nullptr) return;
  // Disposes the description handles with the sprites; deleting the world then frees the sessions
  // and images through their unique_ptrs.
  DisposeAllSprites(world);
  delete world;
}

std::int32_t NewSprite(Sprite** out, SpriteWorld* world, BlockHandle description, SpriteImageData image,
                       const SpritePoint* location, std::int32_t visible, std::int16_t layer) {
  if (out != nullptr) *out = nullptr;
  if (out == nullptr || world == nullptr || location == nullptr) return kSpriteErrParameter;
  // Caps the count so every index fits the uint16 entries of order.
  if (world->sprites.size() >= 0xFFFF) return kSpriteErrNoMemory;
  auto sprite = std::make_unique<Sprite>();
  sprite->world = world;
  sprite->location = *location;
  movielib::core::SetIdentityMatrix(&sprite->matrix);
  // The location becomes a 16.16 translation; shifting as unsigned avoids signed overflow, so h =
  // -3 gives 0xFFFD0000, which is -3.0.
  sprite->matrix.tx = static_cast<std::int32_t>(static_cast<std::uint32_t>(location->h) << 16);
  sprite->matrix.ty = static_cast<std::int32_t>(static_cast<std::uint32_t>(location->v) << 16);
  sprite->image = world->Register(image);
  sprite->description = description;
  DescriptionSize(description, &sprite->width, &sprite->height);
  sprite->visible = visible;
  sprite->layer = layer;
  sprite->needsDraw = true;
  Sprite* made = sprite.get();
  world->sprites.push_back(std::move(sprite));
  // Sort comes before the sprite is placed and invalidated, so order already includes it.
  world->Sort();
  PlaceSprite(*made);
  world->Invalidate(*made);
  *out = made;
  return 0;
}

void DisposeSprite(Sprite* sprite) {
  if (sprite == nullptr) return;
  SpriteWorld* world = sprite->world;
  // Marks its tiles first, so Compose repaints background where it was.
  world->Invalidate(*sprite);
  if (sprite->description != 0) CurrentBlockCalls().Dispose(sprite->description);
  auto& sprites = world->sprites;
  // The sprite must be in its world's list; erasing it destroys the Sprite, and the pointer must
  // not be used after this.
  sprites.erase(std::find_if(sprites.begin(), sprites.end(), [&](const auto& s) { return s.get() == sprite; }));
  // Indexes after the erased one shift down, so order is rebuilt.
  world->Sort();
  // Images point into the sample the sprites came from: with the last
  // sprite gone they may be gone too.
  if (sprites.empty()) world->images.clear();
}

void DisposeAllSprites(SpriteWorld* world) {
  if (world == nullptr) return;
  while (!world->sprites.empty()) DisposeSprite(world->sprites.front().get());
}

std::int32_t SetSpriteProperty(Sprite* sprite, std::int32_t property, const void* value) {
  if (sprite == nullptr || value == nullptr) return kSpriteErrParameter;
  SpriteWorld& world = *sprite->world;
  // Each case that moves or resizes the sprite invalidates its old tiles first; after the switch,
  // PlaceSprite and Invalidate mark the new ones.
  switch (property) {
    case kSpriteLocation: {
      world.Invalidate(*sprite);
      std::memcpy(&sprite->location, value, sizeof sprite->location);
      // Replaces only the translation, so the scale and rotation of the matrix stay.
      sprite->matrix.tx = static_cast<std::int32_t>(static_cast<std::uint32_t>(sprite->location.h) << 16);
      sprite->matrix.ty = static_cast<std::int32_t>(static_cast<std::uint32_t>(sprite->location.v) << 16);
      sprite->needsErase = sprite->needsDraw = true;
      break;
    }
    case kSpriteMatrix:
      world.Invalidate(*sprite);
      std::memcpy(&sprite->matrix, value, sizeof sprite->matrix);
      // SpritePoint is {v, h}, so the vertical part from ty comes first.
      sprite->location = {static_cast<std::int16_t>(sprite->matrix.ty >> 16),
                          static_cast<std::int16_t>(sprite->matrix.tx >> 16)};
      sprite->needsDraw = true;
      break;
    case kSpriteImageDescription: {
      world.Invalidate(*sprite);
      BlockHandle description;
      std::memcpy(&description, value, sizeof description);
      // Setting the handle the sprite already holds keeps it and does not dispose it.
      if (sprite->description != 0 && sprite->description != description)
        CurrentBlockCalls().Dispose(sprite->description);
      sprite->description = description;
      DescriptionSize(description, &sprite->width, &sprite->height);
      sprite->needsErase = sprite->needsDraw = true;
      break;
    }
    case kSpriteImageData: {
      SpriteImageData data;
      std::memcpy(&data, value, sizeof data);
      world.Invalidate(*sprite);
      sprite->needsDraw = true;
      // May return an existing image; the old image stays in the world's list.
      sprite->image = world.Register(data);
      break;
    }
    case kSpriteVisible: {
      std::int32_t visible;
      std::memcpy(&visible, value, sizeof visible);
      sprite->visible = visible;
      // Position is unchanged, so the Invalidate after the switch still marks the tiles to redraw.
      if (visible != 0) sprite->needsDraw = true;
      else sprite->needsErase = true;
      break;
    }
    case kSpriteLayer: {
      std::int16_t layer;
      std::memcpy(&layer, value, sizeof layer);
      sprite->layer = layer;
      sprite->needsDraw = true;
      world.Sort();
      break;
    }
    default:
      // Returns before placing, so the sprite and the grid are left unchanged.
      return kSpriteErrBadProperty;
  }
  PlaceSprite(*sprite);
  world.Invalidate(*sprite);
  return 0;
}

// Decodes through the description of whichever sprite first needs the shared image.
std::int32_t SpriteWorld::Decode(SpriteImage& image, BlockHandle description) {
  // Cached: 0 once decoded, otherwise the stored error, so a failed decode is never retried.
  if (image.decoded || image.error != 0) return image.error;
  std::vector<std::uint8_t> stored;
  {
    const BlockAccess access(description);
    if (!access.ok() || access.size() < kDescriptionBytes) return image.error = kSpriteErrParameter;
    // Copies the description so the block access ends before decoding starts.
    stored.assign(access.bytes(), access.bytes() + access.size());
  }
  const std::int32_t width = static_cast<std::int16_t>(platform::LoadBigEndianU16(&stored[32]));
  const std::int32_t height = static_cast<std::int16_t>(platform::LoadBigEndianU16(&stored[34]));
  const std::int32_t depth = static_cast<std::int16_t>(platform::LoadBigEndianU16(&stored[82]));
  // Rejects images whose byte size is zero, which includes negative sizes read as signed 16 bits,
  // and images larger than the largest offscreen.
  if (ImageBytes(width, height, depth) == 0 || ImageBytes(width, height, depth) > kLargestOffscreenBytes)
    return image.error = kSpriteErrNoMemory;
  std::int16_t made = 0;
  Session session(img::NewDecompressionSession(stored, &made));
  // The creation error, or kSpriteErrNoMemory when creation reported none.
  if (!session) return image.error = made != 0 ? made : kSpriteErrNoMemory;
  if (const std::int32_t error = img::PrepareDecompressionSession(session.get(), true, img::kScaleSame, true, true);
      error != 0)
    return image.error = error;
  const std::int64_t bufferBytes = img::GetDecompressorBufferSize(session.get());
  const std::uint32_t rowBytes = OffscreenRowBytes(width, 8);
  // DrawSprite reads height rows of rowBytes as 8-bit indexes, so a different depth or a smaller
  // buffer is refused.
  if (img::SessionImageDepth(session.get()) != 8 || bufferBytes < std::int64_t{rowBytes} * height)
    return image.error = kSpriteErrNoBlit;
  image.pixels.assign(static_cast<std::size_t>(bufferBytes), 0);
  if (const std::int32_t error =
          img::DecompressFrameToBuffer(session.get(), image.data.bytes, image.data.size, image.pixels.data());
      error != 0) {
    // On failure the pixels are cleared and the error is cached.
    image.pixels.clear();
    return image.error = error;
  }
  image.width = width;
  image.height = height;
  image.rowBytes = rowBytes;
  image.decoded = true;
  return 0;
}

// Paints the part of the sprite inside the span [x0, x1) x [y0, y1) into the layer; the image must
// be decoded.
void SpriteWorld::DrawSprite(const Sprite& s, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  const SpriteImage& image = *s.image;
  const std::int32_t left = std::max(x0, static_cast<std::int32_t>(s.box.left));
  const std::int32_t right = std::min(x1, static_cast<std::int32_t>(s.box.right));
  const std::int32_t top = std::max(y0, static_cast<std::int32_t>(s.box.top));
  const std::int32_t bottom = std::min(y1, static_cast<std::int32_t>(s.box.bottom));
  if (left >= right || top >= bottom) return;
  const std::int64_t boxWidth = s.box.right - s.box.left;
  const std::int64_t boxHeight = s.box.bottom - s.box.top;
  for (std::int32_t y = top; y < bottom; ++y) {
    std::uint8_t* row = layer->pixels() + static_cast<std::size_t>(y) * layer->rowBytes();
    // Maps each layer pixel back into the image; for example box height 20, image height 10 and
    // offset 7 give row 7 * 10 / 20 = 3.
    const std::int64_t sy = (y - s.box.top) * std::int64_t{image.height} / boxHeight;
    const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(sy) * image.rowBytes;
    // When unscaled and the box is as wide as the image, the row is copied straight.
    if (!s.scaled && boxWidth == image.width) {
      std::memcpy(row + left, source + (left - s.box.left), static_cast<std::size_t>(right - left));
      continue;
    }
    for (std::int32_t x = left; x < right; ++x)
      row[x] = source[(x - s.box.left) * std::int64_t{image.width} / boxWidth];
  }
}

void SpriteWorld::Compose() {
  const std::int32_t width = layer->width();
  const std::int32_t height = layer->height();
  const std::int32_t tile = 1 << tileShift;
  // One pass for each tile row of the invalid grid.
  for (std::int32_t r = 0; r < 32; ++r) {
    std::uint32_t columns = invalid[static_cast<std::size_t>(r)];
    const std::int32_t y0 = r << tileShift;
    // Tile rows below the layer are skipped.
    if (columns == 0 || y0 >= height) continue;
    const std::int32_t y1 = std::min(height, y0 + tile);
    // Each run of neighbouring invalid tiles is composed as one span.
    while (columns != 0) {
      // first is the leftmost invalid tile and run the count of invalid tiles next to it; for
      // example 0x70000000 gives first 1 and run 3.
      const std::int32_t first = std::countl_zero(columns);
      const std::int32_t run = std::countl_one(columns << first);
      // Clears the run; the test avoids shifting by 32 when the run reaches the last column.
      columns = run + first >= 32 ? 0 : columns & (0xFFFFFFFFu >> (run + first));
      const std::int32_t x0 = first << tileShift;
      // Later runs lie further right, so nothing more in this row falls inside the layer.
      if (x0 >= width) break;
      const std::int32_t x1 = std::min(width, (first + run) << tileShift);
      for (std::int32_t y = y0; y < y1; ++y)
        std::memset(layer->pixels() + static_cast<std::size_t>(y) * layer->rowBytes() + x0, backgroundIndex,
                    static_cast<std::size_t>(x1 - x0));
      // Painted from the highest layer down: the lowest layer ends in front.
      for (const std::uint16_t index : order) {
        const Sprite& s = *sprites[index];
        // Hidden sprites, sprites without an image and sprites with undecoded images are skipped,
        // so failed decodes show background.
        if (s.visible != 0 && s.image != nullptr && s.image->decoded) DrawSprite(s, x0, y0, x1, y1);
      }
    }
  }
}

std::int32_t SpriteWorldIdle(SpriteWorld* world) {
  if (world == nullptr || !world->dirty) return 0;
  std::int32_t result = 0;
  for (const std::uint16_t index : world->order) {
    Sprite& s = *world->sprites[index];
    // Only sprites that changed or that lie on invalid tiles are decoded.
    if ((s.needsDraw || world->Touches(s)) && s.visible != 0 && s.image != nullptr) {
      const std::int32_t error = world->Decode(*s.image, s.description);
      // Keeps the first error but goes on with the other sprites.
      if (result == 0) result = error;
    }
    // Flags are cleared even when decoding failed.
    s.needsDraw = false;
    s.needsErase = false;
  }
  world->Compose();
  // Writes the composed layer's bytes through the layer's blit session into the destination's
  // pixels.
  if (const std::int32_t error = img::DecompressFrameToBuffer(world->layerSession.get(), world->layer->pixels(),
                                                              world->layer->byteCount(),
                                                              world->destination->pixels());
      error != 0 && result == 0)
    result = error;
  // The grid and the dirty flag are reset after every pass that runs, whatever result holds.
  world->invalid.fill(0);
  world->dirty = false;
  return result;
}

// s must not be null; the fields are copied as they are.
SpriteState GetSpriteState(const Sprite* s) {
  return {s->location, s->visible, s->layer, s->needsDraw, s->needsErase, s->columnMask, s->rowMask};
}

// Highest layer first, the same order Compose paints in.
std::vector<Sprite*> SpritesInLayerOrder(const SpriteWorld* world) {
  std::vector<Sprite*> out;
  for (const std::uint16_t index : world->order) out.push_back(world->sprites[index].get());
  return out;
}

std::int32_t SpriteCount(const SpriteWorld* world) { return static_cast<std::int32_t>(world->sprites.size()); }
std::int32_t SpriteWorldTileShift(const SpriteWorld* world) { return world->tileShift; }
bool SpriteWorldIsDirty(const SpriteWorld* world) { return world->dirty; }
// Returns a copy of the grid, one word per tile row.
std::array<std::uint32_t, 32> SpriteWorldInvalidTiles(const SpriteWorld* world) { return world->invalid; }
std::uint8_t SpriteWorldBackgroundIndex(const SpriteWorld* world) { return world->backgroundIndex; }

}  // namespace cincore
