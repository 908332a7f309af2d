// The sprite medium of a movie: its samples are atom containers. A key
// sample describes every sprite with its images and properties; the
// samples after it override some properties of the key sample's sprites.
// The medium's world turns the sample at the movie's time into sprites of
// a sprite world, and its task draws the composed frame into the movie's
// window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/media_loaders.h"
#include "movie/media_record.h"
#include "sprite/atom_container.h"
#include "sprite/sprite_world.h"

namespace cincore {

// Atoms of a sprite sample.
inline constexpr std::uint16_t kSpriteAtom = AtomType('s', 'p');
inline constexpr std::uint16_t kImageListAtom = AtomType('i', 'c');
inline constexpr std::uint16_t kImageAtom = AtomType('i', 'm');
inline constexpr std::uint16_t kImageDataAtom = AtomType('s', 'd');
inline constexpr std::uint16_t kSharedAtom = AtomType('d', 'e');
inline constexpr std::uint16_t kLocationAtom = 1;
inline constexpr std::uint16_t kDescriptionAtom = 3;
inline constexpr std::uint16_t kVisibleAtom = 5;
inline constexpr std::uint16_t kLayerAtom = 6;
inline constexpr std::uint16_t kImageIndexAtom = 100;

// Set in a sprite's override flags while the current override sample
// overrides that property.
inline constexpr std::uint32_t kOverridesLocation = 0x1;
inline constexpr std::uint32_t kOverridesImage = 0x2;
inline constexpr std::uint32_t kOverridesVisible = 0x4;
inline constexpr std::uint32_t kOverridesLayer = 0x8;

struct SpriteSampleRecord {
  std::uint32_t size = 0;
  std::uint16_t descriptionIndex = 0;  // 0: a blank sample
  const std::uint8_t* preloaded = nullptr;  // in the medium's preload block, or null
};

struct SpriteTableEntry {
  Sprite* sprite = nullptr;
  std::int16_t id = 0;
  std::vector<SpriteImageData> images;  // 1-based: slot 0 unused
  bool ownDescription = false;          // the sprite has atom 3: images are bare
  std::uint32_t overrides = 0;
};

// The key and override samples now applied, in containers of their own,
// and the world their sprites live in.
class SpriteMediaWorld {
 public:
  SpriteMediaWorld() = default;
  ~SpriteMediaWorld();
  SpriteMediaWorld(const SpriteMediaWorld&) = delete;
  SpriteMediaWorld& operator=(const SpriteMediaWorld&) = delete;

  // 0, or the error of a container, a pixmap or the world.
  std::int32_t Make(std::int32_t width, std::int32_t height);
  // Every sprite gone, both containers emptied.
  void Clear();

  std::int32_t keyEntry = 0;      // the key sample now in keyContainer, 0 none
  std::int32_t currentEntry = 0;  // the sample whose overrides are applied
  AtomContainer keyContainer = 0;
  AtomContainer overrideContainer = 0;
  std::vector<SpriteTableEntry> sprites;  // slot 0 unused
  SpriteWorld* world = nullptr;
  std::unique_ptr<Offscreen> destination;
  std::unique_ptr<Offscreen> layer;
  std::array<std::uint16_t, 3> background{0xFFFF, 0xFFFF, 0xFFFF};
};

class SpriteMedia final : public VisualMedia {
 public:
  SpriteMedia() : VisualMedia(MediaKind::kSprite) {}

  std::int32_t duration = 0;
  std::uint32_t dataHandlerRecord = 0;
  std::vector<SpriteSampleRecord> records;  // one per table row
  std::uint32_t displayableCount = 0;
  std::int32_t status = 0;
  std::vector<std::uint8_t> frameSummary;
  std::int32_t mediaTimeScale = 0;
  std::uint32_t maxSampleSize = 0;
  std::int32_t lastFailedKeySample = 0;
  std::int32_t drawnSample = 0;  // the sample whose frame the window shows
  RECT lastDisplayRect{};
  std::uint16_t language = 0;
  std::uint16_t descriptionCount = 0;
  std::uint16_t paletteSequence = 0;
  std::int32_t width = 0;  // 16.16
  std::int32_t height = 0;
  std::vector<std::uint8_t> preloadBlock;
  SpriteMediaWorld mediaWorld;

  std::int32_t GetStatus() override { return status; }
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  std::int32_t GetTimeScale() override { return mediaTimeScale; }
  std::int16_t GetLanguage() override { return static_cast<std::int16_t>(language); }
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;
  void Task() override;

  std::int32_t EntryCount() const { return static_cast<std::int32_t>(samples.size()); }
  const SampleEntry& Entry(std::int32_t i) const { return samples[static_cast<std::size_t>(i - 1)]; }
  const SpriteSampleRecord& Record(std::int32_t i) const { return records[static_cast<std::size_t>(i - 1)]; }
  // The nearest key (sync) sample at or before i, not below 1.
  std::int32_t KeySampleOf(std::int32_t i) const;
};

// The loader (media_loaders.h).
std::int32_t SpriteMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);

// The movie's frame routines: stepping, numbering and counting the shown
// samples, and stepping by key samples as video does (media/key_samples.h).
std::int32_t SpriteMediaStepSamples(const SpriteMedia& media, std::int32_t t, std::int32_t n);
std::int32_t SpriteMediaGetFrameNumber(const SpriteMedia& media, std::int32_t t);
std::int32_t SpriteMediaCountFrames(SpriteMedia& media, std::int32_t start, std::int32_t duration);
std::int32_t SpriteMediaStepKeyFrames(const SpriteMedia& media, std::int32_t t, std::int32_t n);

// Makes the world show sample s (1-based; the end row clears it): 0 or the
// error of reading or building.
std::int32_t ApplySpriteSample(SpriteMedia& media, std::int32_t s);
// The same for a key sample's and an override sample's bytes (none: the
// key sample alone), as stored: 0 or the error of the containers or of
// building.
std::int32_t ShowSpriteSampleBytes(SpriteMediaWorld& w, std::span<const std::uint8_t> key,
                                   std::span<const std::uint8_t> override);

}  // namespace cincore
