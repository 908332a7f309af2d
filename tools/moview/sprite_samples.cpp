/*
 * Builds sprite samples as atom containers. SpriteKeySample nests every sprite's properties and
 * image list under its 'sp' atom, and SpriteOverrideSample writes only the properties each
 * override sets. PatternImage makes the indexed images, and SpriteTrack wraps samples into a
 * track. SampleSpriteFrames and SampleSpriteMovie chain these into a ready-made animation of key
 * and override samples.
 */
#include "sprite_samples.h"

#include "byte_writer.h"
#include "sprite/atom_container_bytes.h"

namespace moview {
namespace {

using cincore::AtomNode;
using cincore::AtomType;

constexpr std::uint16_t kSprite = AtomType('s', 'p');

// A leaf atom of the given type with id 1, holding the value as two big-endian bytes.
AtomNode Value16(std::uint16_t type, std::int32_t value) { return {type, 1, cincore::BigEndian16(value), {}}; }

AtomNode Location(std::int16_t top, std::int16_t left) {
  Bytes data = cincore::BigEndian16(top);
  const Bytes h = cincore::BigEndian16(left);
  data.insert(data.end(), h.begin(), h.end());
  return {1, 1, data, {}};
}

}  // namespace

Bytes SpriteImageBytes(const SpriteImage& image) {
  Bytes bytes = ImageDescription("raw ", image.width, image.height, 8, "sprite");
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  return bytes;
}

Bytes SpriteKeySample(const std::vector<KeySprite>& sprites) {
  std::vector<AtomNode> root;
  for (const KeySprite& s : sprites) {
    AtomNode sprite{kSprite, s.id, {}, {}};
    sprite.children.push_back(Location(s.top, s.left));
    // Properties are typed 5 for visibility, 6 for layer and 100 for image index, and every key
    // sprite writes all three.
    sprite.children.push_back(Value16(5, s.visible ? 1 : 0));
    sprite.children.push_back(Value16(6, s.layer));
    sprite.children.push_back(Value16(100, s.imageIndex));
    AtomNode list{AtomType('i', 'c'), 1, {}, {}};
    // Image atoms are numbered from 1 in list order, matching the 1-based image index. A sprite
    // with no images gets no 'ic' atom.
    for (std::size_t i = 0; i < s.images.size(); ++i) {
      list.children.push_back(AtomNode{AtomType('i', 'm'), static_cast<std::int16_t>(i + 1), {},
                                        {AtomNode{AtomType('s', 'd'), 1, SpriteImageBytes(s.images[i]), {}}}});
    }
    if (!list.children.empty()) sprite.children.push_back(list);
    root.push_back(sprite);
  }
  return cincore::AtomContainerBytes(root);
}

Bytes SpriteOverrideSample(const std::vector<SpriteOverride>& overrides) {
  std::vector<AtomNode> root;
  for (const SpriteOverride& o : overrides) {
    AtomNode sprite{kSprite, o.id, {}, {}};
    if (o.location) sprite.children.push_back(Location(o.location->first, o.location->second));
    if (o.visible) sprite.children.push_back(Value16(5, *o.visible ? 1 : 0));
    if (o.layer) sprite.children.push_back(Value16(6, *o.layer));
    if (o.imageIndex) sprite.children.push_back(Value16(100, *o.imageIndex));
    // A container's atom always has children or data: an override that
    // changes nothing holds an empty location list.
    if (sprite.children.empty()) continue;
    root.push_back(sprite);
  }
  return cincore::AtomContainerBytes(root);
}

SpriteImage PatternImage(std::uint16_t width, std::uint16_t height, std::uint8_t base, std::uint32_t n) {
  SpriteImage image{width, height, Bytes(std::size_t{width} * height)};
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
      image.pixels[y * width + x] = static_cast<std::uint8_t>(base + ((x / 4 + y / 4 + n) % 2) * 7 + (x + y + n) % 5);
  return image;
}

Track SpriteTrack(std::uint16_t width, std::uint16_t height, const std::vector<SpriteFrame>& frames,
                  std::uint32_t step) {
  Track track;
  track.kind = "sprt";
  // Width and height are in 16.16 fixed point, and the sync table records which samples are keys.
  track.width = width << 16;
  track.height = height << 16;
  track.timeScale = 600;
  track.descriptions.push_back(PlainDescription("sprt", {}));
  track.writeSyncTable = true;
  for (const SpriteFrame& frame : frames) track.samples.push_back(Sample{frame.sample, step, frame.key, 1});
  return track;
}

std::vector<SpriteFrame> SampleSpriteFrames(std::uint32_t keys) {
  std::vector<SpriteFrame> frames;
  for (std::uint32_t k = 0; k < keys; ++k) {
    // Each key group shifts the colour bases by 40, and sums past 255 wrap.
    const auto base = static_cast<std::uint8_t>(40 * k);
    // Fields in order are id, top, left, visible, layer, image index and images. Sprite 1 starts
    // in front, and sprite 3 starts on its second image.
    std::vector<KeySprite> sprites = {
        {1, 10, 10, true, 3, 1, {PatternImage(40, 30, static_cast<std::uint8_t>(base + 20), 0),
                                 PatternImage(40, 30, static_cast<std::uint8_t>(base + 20), 1)}},
        {2, 40, 30, true, 2, 1, {PatternImage(50, 40, static_cast<std::uint8_t>(base + 60), 0),
                                 PatternImage(50, 40, static_cast<std::uint8_t>(base + 60), 1)}},
        {3, 70, 90, true, 1, 2, {PatternImage(30, 30, static_cast<std::uint8_t>(base + 100), 0),
                                 PatternImage(30, 30, static_cast<std::uint8_t>(base + 100), 1)}},
    };
    frames.push_back({SpriteKeySample(sprites), true});
    for (std::int16_t i = 1; i < 8; ++i) {
      std::vector<SpriteOverride> o(3);
      o[0].id = 1;
      // Sprite 1 moves 6 down and 12 right each step, showing image 2 on odd steps and image 1 on
      // even ones.
      o[0].location = std::pair<std::int16_t, std::int16_t>{static_cast<std::int16_t>(10 + 6 * i),
                                                            static_cast<std::int16_t>(10 + 12 * i)};
      o[0].imageIndex = static_cast<std::int16_t>(1 + i % 2);
      o[1].id = 2;
      // Before step 3, sprite 2 sets nothing, so SpriteOverrideSample drops it from that sample.
      if (i >= 3) o[1].layer = 0;  // comes to the front
      o[2].id = 3;
      // Only step 5 carries a visibility (false). Sprite 3 also moves 8 left each step.
      if (i == 5) o[2].visible = false;
      o[2].location = std::pair<std::int16_t, std::int16_t>{70, static_cast<std::int16_t>(90 - 8 * i)};
      frames.push_back({SpriteOverrideSample(o), false});
    }
  }
  return frames;
}

Movie SampleSpriteMovie(std::uint32_t keys) {
  Movie movie;
  // Each sample lasts 100 of 600 units, so a key group of eight samples runs 800 units.
  movie.tracks.push_back(SpriteTrack(160, 120, SampleSpriteFrames(keys), 100));
  return movie;
}

}  // namespace moview
