// The sprite medium's world: reading a sample into a container, building
// the key sample's sprites, applying an override sample's properties.
#include <cstring>
#include <vector>

#include "cincore/movie_calls.h"
#include "datahandler/data_handler_layer.h"
#include "platform/byte_fields.h"
#include "sprite/block_calls.h"
#include "sprite/sprite_media.h"

namespace cincore {
namespace {

// Loads sprite samples into SpriteMediaWorld's two atom containers and turns them into sprites of
// its world. ApplySpriteSample finds the key sample of the wanted sample, reads it into
// keyContainer only when the key changes and the sample itself into overrideContainer only when
// that changes; ShowContainers then builds the key's sprites with BuildSprites, applies override
// properties with ApplyOverrides and composes the world. ShowSpriteSampleBytes takes the same path
// from bytes in memory. Containers stay locked between calls: Empty unlocks one before removing
// its children and each filler locks it again. A failed read or build clears the world.
constexpr std::uint32_t kDescriptionBytes = 86;

// Unlocks as many times as the container is locked, stopping if an unlock fails, then removes the
// root's children; a null container is skipped.
void Empty(AtomContainer container) {
  if (container == 0) return;
  while (CurrentBlockCalls().IsLocked(container))
    if (UnlockContainer(container) != 0) break;
  RemoveChildren(container, 0);
}

// The atom of a property for a sprite: its own, else one among the root's
// children (which serves every sprite without its own); 0 when neither is
// a leaf of the size.
AtomOffset PropertyAtom(AtomContainer c, AtomOffset sprite, std::uint16_t type, std::int32_t size) {
  // Only index 1 of the type counts, and the size must match exactly, so a 2-byte location or a
  // 4-byte visible atom is treated as absent.
  const AtomOffset atom = FindChildByIndex(c, sprite, type, 1, nullptr);
  std::int32_t actual = 0;
  const std::uint8_t* data = nullptr;
  if (atom == 0 || GetAtomDataPtr(c, atom, &actual, &data) != 0 || actual != size) return 0;
  return atom;
}

// Expects an atom PropertyAtom already checked; if the call fails, the pointer stays null.
const std::uint8_t* PropertyData(AtomContainer c, AtomOffset atom) {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  GetAtomDataPtr(c, atom, &size, &data);
  return data;
}

struct SpriteProperties {
  SpritePoint location;
  std::int32_t visible = 0;
  std::int16_t layer = 0;
  std::int16_t imageIndex = 0;
};

// All four properties are required: one missing or of the wrong size fails the whole key sample
// with kAtomErrNotLeaf. Each value is a big-endian 16-bit word; the location is two words, the
// first being the top as the tests write it.
std::int32_t ReadKeyProperties(AtomContainer c, AtomOffset sprite, SpriteProperties* out) {
  const AtomOffset location = PropertyAtom(c, sprite, kLocationAtom, 4);
  const AtomOffset visible = PropertyAtom(c, sprite, kVisibleAtom, 2);
  const AtomOffset layer = PropertyAtom(c, sprite, kLayerAtom, 2);
  const AtomOffset index = PropertyAtom(c, sprite, kImageIndexAtom, 2);
  if (location == 0 || visible == 0 || layer == 0 || index == 0) return kAtomErrNotLeaf;
  const std::uint8_t* at = PropertyData(c, location);
  out->location = {static_cast<std::int16_t>(platform::LoadBigEndianU16(at)),
                   static_cast<std::int16_t>(platform::LoadBigEndianU16(at + 2))};
  // Read as a signed 16-bit value before widening, so 0xFFFF becomes -1, not 65535.
  out->visible = static_cast<std::int16_t>(platform::LoadBigEndianU16(PropertyData(c, visible)));
  out->layer = static_cast<std::int16_t>(platform::LoadBigEndianU16(PropertyData(c, layer)));
  out->imageIndex = static_cast<std::int16_t>(platform::LoadBigEndianU16(PropertyData(c, index)));
  return 0;
}

// The images of a sprite: its own 'ic', else the root's, else the one under
// the root's 'de'.
AtomOffset ImageList(AtomContainer c, AtomOffset sprite) {
  if (const AtomOffset list = FindChildByIndex(c, sprite, kImageListAtom, 1, nullptr)) return list;
  const AtomOffset shared = FindChildByIndex(c, 0, kSharedAtom, 1, nullptr);
  if (shared == 0) return 0;
  const AtomOffset list = FindChildByIndex(c, shared, kImageListAtom, 1, nullptr);
  // A climb out of 'de' may land on a list that is not its own.
  return list != 0 && CountChildrenOfType(c, shared, kImageListAtom) > 0 ? list : 0;
}

std::vector<SpriteImageData> Images(AtomContainer c, AtomOffset list) {
  // Slot 0 stays empty so the image numbers in a sample index the vector directly.
  std::vector<SpriteImageData> images(1);
  const std::int32_t count = CountChildrenOfType(c, list, kImageAtom);
  for (std::int32_t j = 1; j <= count; ++j) {
    SpriteImageData image;
    const AtomOffset im = FindChildByIndex(c, list, kImageAtom, j, nullptr);
    // An 'im' with no 'sd', or with data that cannot be read, still fills its slot with an empty
    // image, keeping later images at their numbers.
    const AtomOffset sd = im != 0 && CountChildrenOfType(c, im, kImageDataAtom) > 0
                              ? FindChildByIndex(c, im, kImageDataAtom, 1, nullptr)
                              : 0;
    std::int32_t size = 0;
    if (sd != 0 && GetAtomDataPtr(c, sd, &size, &image.bytes) == 0) image.size = static_cast<std::uint32_t>(size);
    images.push_back(image);
  }
  return images;
}

// An image that brings its own description: the description (its size its
// first long, at least a whole description and within the image) in a new
// handle, and the compressed bytes after it.
bool SplitImage(SpriteImageData image, BlockHandle* description, SpriteImageData* data) {
  // Example: a 200-byte image whose first long is 86 gives an 86-byte description handle and 114
  // bytes of data from byte 86; a first long of 80 or 300 fails.
  if (image.bytes == nullptr || image.size < kDescriptionBytes) return false;
  const std::uint32_t size = platform::LoadBigEndianU32(image.bytes);
  if (size < kDescriptionBytes || size > image.size) return false;
  BlockCalls& calls = CurrentBlockCalls();
  const BlockHandle handle = calls.New(size);
  // On success the caller owns the new handle; each failure path returns without leaving a handle
  // behind.
  if (handle == 0) return false;
  {
    const BlockAccess access(handle);
    if (!access.ok()) {
      calls.Dispose(handle);
      return false;
    }
    std::memcpy(access.bytes(), image.bytes, size);
  }
  *description = handle;
  *data = {image.bytes + size, image.size - size};
  return true;
}

SpriteImageData ImageAt(const SpriteTableEntry& entry, std::int32_t index) {
  // Index 0, a negative index or one past the list gives an empty image rather than an error.
  if (index < 1 || static_cast<std::size_t>(index) >= entry.images.size()) return {};
  return entry.images[static_cast<std::size_t>(index)];
}

// Sets the image of a sprite from its list: with a description of its own
// the image is bare, else it carries its description.
void ShowImage(const SpriteTableEntry& entry, std::int32_t index) {
  SpriteImageData image = ImageAt(entry, index);
  // A sprite with its own description got it once at build, so only the data changes; otherwise
  // the description is split off and both are set. A failed split leaves the sprite's image as it
  // was.
  if (!entry.ownDescription) {
    BlockHandle description = 0;
    if (!SplitImage(image, &description, &image)) return;
    SetSpriteProperty(entry.sprite, kSpriteImageDescription, &description);
  }
  SetSpriteProperty(entry.sprite, kSpriteImageData, &image);
}

std::int32_t BuildSprites(SpriteMediaWorld& w) {
  const AtomContainer c = w.keyContainer;
  // Sprites are the 'sp' atoms at the root; their count sizes the table (slot 0 unused) and each
  // entry's id is read from its atom.
  const std::int32_t count = CountChildrenOfType(c, 0, kSpriteAtom);
  w.sprites.assign(static_cast<std::size_t>(count) + 1, {});
  for (std::int32_t i = 1; i <= count; ++i) {
    SpriteTableEntry& entry = w.sprites[static_cast<std::size_t>(i)];
    const AtomOffset sprite = FindChildByIndex(c, 0, kSpriteAtom, i, &entry.id);
    SpriteProperties p;
    // One sprite with missing properties ends the build; sprites already made stay in the world
    // until ShowContainers clears it.
    if (const std::int32_t error = ReadKeyProperties(c, sprite, &p); error != 0) return error;
    const AtomOffset list = ImageList(c, sprite);
    // With no image list anywhere the entry keeps a null sprite, which ApplyOverrides skips, and
    // the build goes on.
    if (list == 0) continue;
    entry.images = Images(c, list);
    BlockHandle description = 0;
    SpriteImageData image = ImageAt(entry, p.imageIndex);
    const AtomOffset own = FindChildByIndex(c, sprite, kDescriptionAtom, 1, nullptr);
    if (own != 0) {
      // An empty handle that CopyAtomData fills with atom 3's data; this sprite's images are then
      // bare compressed bytes.
      description = CurrentBlockCalls().New(0);
      if (description == 0 || CopyAtomData(c, own, description) != 0) return kAtomErrNotLeaf;
      entry.ownDescription = true;
    } else if (!SplitImage(image, &description, &image)) {
      description = 0;
      image = {};
    }
    if (const std::int32_t error = NewSprite(&entry.sprite, w.world, description, image, &p.location, p.visible,
                                             p.layer);
        error != 0)
      return error;
  }
  return 0;
}

// Each sprite's properties from the override sample where it has them;
// where the previous one had them and this one has not, the key sample's.
void ApplyOverrides(SpriteMediaWorld& w, bool hasOverride) {
  // Flags record what the previous override sample set. Example: sample 3 sets sprite 2's layer to
  // 9 and the layer flag; sample 4 has no layer for sprite 2, so the flag clears and the key's
  // layer is set back. A property neither overridden now nor before is left alone; with
  // hasOverride false every flagged property returns to its key value.
  const AtomContainer key = w.keyContainer;
  const AtomContainer over = w.overrideContainer;
  for (std::size_t i = 1; i < w.sprites.size(); ++i) {
    SpriteTableEntry& entry = w.sprites[i];
    if (entry.sprite == nullptr) continue;
    const AtomOffset keySprite = FindChildByID(key, 0, kSpriteAtom, entry.id, nullptr);
    const AtomOffset overSprite = hasOverride ? FindChildByID(over, 0, kSpriteAtom, entry.id, nullptr) : 0;
    struct Property {
      std::uint16_t atom;
      std::int32_t size;
      std::uint32_t flag;
    };
    for (const Property& property : {Property{kLocationAtom, 4, kOverridesLocation},
                                     Property{kImageIndexAtom, 2, kOverridesImage},
                                     Property{kVisibleAtom, 2, kOverridesVisible},
                                     Property{kLayerAtom, 2, kOverridesLayer}}) {
      AtomContainer from = over;
      AtomOffset atom = overSprite != 0 ? PropertyAtom(over, overSprite, property.atom, property.size) : 0;
      if (atom != 0) {
        entry.overrides |= property.flag;
      } else if ((entry.overrides & property.flag) != 0) {
        entry.overrides &= ~property.flag;
        from = key;
        // The key may lack the property too; the flag is still cleared, but nothing is set.
        atom = keySprite != 0 ? PropertyAtom(key, keySprite, property.atom, property.size) : 0;
      }
      if (atom == 0) continue;
      const std::uint8_t* data = PropertyData(from, atom);
      const auto value = static_cast<std::int16_t>(platform::LoadBigEndianU16(data));
      switch (property.atom) {
        case kLocationAtom: {
          const SpritePoint at{value, static_cast<std::int16_t>(platform::LoadBigEndianU16(data + 2))};
          SetSpriteProperty(entry.sprite, kSpriteLocation, &at);
          break;
        }
        case kImageIndexAtom:
          // Image index 0 is skipped, leaving the current image shown.
          if (value != 0) ShowImage(entry, value);
          break;
        case kVisibleAtom: {
          const std::int32_t visible = value;
          SetSpriteProperty(entry.sprite, kSpriteVisible, &visible);
          break;
        }
        case kLayerAtom:
          SetSpriteProperty(entry.sprite, kSpriteLayer, &value);
          break;
      }
    }
  }
}

// The containers now held, shown: a new key sample's sprites built, the
// override sample's properties applied, the world composed.
std::int32_t ShowContainers(SpriteMediaWorld& w, bool newKey, bool newCurrent, bool hasOverride) {
  // All sprites go before a build so none from the previous key survive; a failed build clears
  // containers and entries, so the next call reads the key again.
  if (newKey) {
    DisposeAllSprites(w.world);
    if (const std::int32_t built = BuildSprites(w); built != 0) {
      w.Clear();
      return built;
    }
  }
  // Sprites just built have zero flags, so after a new key only the override sample's own
  // properties are set.
  if (newCurrent) ApplyOverrides(w, hasOverride);
  // The world is composed even when nothing changed, and its result is returned.
  return SpriteWorldIdle(w.world);
}

std::int32_t ReadSampleInto(SpriteMedia& media, std::int32_t i, AtomContainer container) {
  // The row at EntryCount is the end row with no sample data, so it is refused like an index below
  // 1.
  if (i < 1 || i >= media.EntryCount()) return kCoreErrBadMedia;
  const SpriteSampleRecord& record = media.Record(i);
  std::vector<std::uint8_t> bytes;
  // An allocation failure becomes kCoreErrNoMemory instead of an exception.
  try {
    bytes.assign(record.size, 0);
  } catch (const std::bad_alloc&) {
    return kCoreErrNoMemory;
  }
  // Preloaded bytes are copied; otherwise they are read from the file at the entry's offset. A
  // zero-size sample skips the read and fills the container from no bytes.
  if (record.preloaded != nullptr)
    std::memcpy(bytes.data(), record.preloaded, record.size);
  else if (record.size > 0 &&
           !ReadMovieData(media.dataHandlerRecord, bytes.data(), media.Entry(i).offset, record.size))
    return kCoreErrBadMedia;
  if (const std::int32_t error = FillAtomContainer(container, bytes); error != 0) return error;
  // A container that fills without error can still fail the validity check.
  return IsValidAtomContainer(container) ? 0 : kAtomErrInvalidContainer;
}

}  // namespace

SpriteMediaWorld::~SpriteMediaWorld() {
  // Disposes the world first, then empties and disposes each container that was made.
  DisposeSpriteWorld(world);
  for (AtomContainer c : {keyContainer, overrideContainer}) {
    if (c == 0) continue;
    Empty(c);
    DisposeAtomContainer(c);
  }
}

std::int32_t SpriteMediaWorld::Make(std::int32_t width, std::int32_t height) {
  // A failure returns at once, leaving what was already made to the destructor.
  if (const std::int32_t error = NewAtomContainer(&keyContainer); error != 0) return error;
  if (const std::int32_t error = NewAtomContainer(&overrideContainer); error != 0) return error;
  LockContainer(keyContainer);
  LockContainer(overrideContainer);
  // Both 8-bit offscreens take the given size; they become the world's destination and layer.
  destination = NewOffscreen(8, width, height);
  layer = NewOffscreen(8, width, height);
  if (!destination || !layer) return kCoreErrNoMemory;
  // The world's background is given by its creator; this world has none of
  // its own beyond the colour, so any non-null value does.
  return NewSpriteWorld(&world, destination.get(), layer.get(), 1, background);
}

// Relocks both containers after emptying, restoring the state Make set up; keyEntry 0 makes the
// next ApplySpriteSample read its key sample again.
void SpriteMediaWorld::Clear() {
  DisposeAllSprites(world);
  sprites.clear();
  keyEntry = currentEntry = 0;
  Empty(keyContainer);
  Empty(overrideContainer);
  LockContainer(keyContainer);
  LockContainer(overrideContainer);
}

std::int32_t ApplySpriteSample(SpriteMedia& media, std::int32_t s) {
  SpriteMediaWorld& w = media.mediaWorld;
  // An out-of-range s changes nothing and reports success.
  if (s < 1 || s > media.EntryCount()) return 0;
  const SampleEntry& entry = media.Entry(s);
  // Blank: the end row, a row flagged not displayable or end, or a sample with description 0.
  const bool blank = s == media.EntryCount() || (entry.flags & (kSampleNotDisplayable | kSampleEnd)) != 0 ||
                     media.Record(s).descriptionIndex == 0;
  if (blank) {
    // Clears only when sprites are shown or a key is held, then still composes so the window shows
    // the empty world.
    if (SpriteCount(w.world) > 0 || w.keyEntry != 0) w.Clear();
    return SpriteWorldIdle(w.world);
  }
  const std::int32_t k = media.KeySampleOf(s);
  // Example: showing sample 7 after sample 6 under key 5 gives newKey false and newCurrent true,
  // so only sample 7 is read and applied; showing sample 7 twice reads nothing.
  const bool newKey = k != w.keyEntry;
  const bool newCurrent = newKey || s != w.currentEntry;
  std::int32_t error = 0;
  if (newKey) {
    Empty(w.keyContainer);
    error = ReadSampleInto(media, k, w.keyContainer);
    LockContainer(w.keyContainer);
    // On failure keyEntry becomes 0, so the key sample is read again on the next call.
    w.keyEntry = error == 0 ? k : 0;
  }
  if (error == 0 && newCurrent) {
    Empty(w.overrideContainer);
    // When s is its own key sample the override container stays empty and ShowContainers gets
    // hasOverride false.
    if (s != k) error = ReadSampleInto(media, s, w.overrideContainer);
    LockContainer(w.overrideContainer);
    w.currentEntry = s;
  }
  if (error != 0) {
    w.Clear();
    return error;
  }
  return ShowContainers(w, newKey, newCurrent, s != k);
}

std::int32_t ShowSpriteSampleBytes(SpriteMediaWorld& w, std::span<const std::uint8_t> key,
                                   std::span<const std::uint8_t> override) {
  // Clear leaves keyEntry and currentEntry at 0, so a later ApplySpriteSample reads its samples
  // afresh rather than reusing these containers.
  w.Clear();
  Empty(w.keyContainer);
  std::int32_t error = FillAtomContainer(w.keyContainer, key);
  if (error == 0 && !IsValidAtomContainer(w.keyContainer)) error = kAtomErrInvalidContainer;
  LockContainer(w.keyContainer);
  // An empty override span shows the key sample alone.
  if (error == 0 && !override.empty()) {
    Empty(w.overrideContainer);
    error = FillAtomContainer(w.overrideContainer, override);
    if (error == 0 && !IsValidAtomContainer(w.overrideContainer)) error = kAtomErrInvalidContainer;
    LockContainer(w.overrideContainer);
  }
  if (error != 0) {
    w.Clear();
    return error;
  }
  return ShowContainers(w, true, true, !override.empty());
}

}  // namespace cincore
