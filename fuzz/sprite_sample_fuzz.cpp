// Sprite samples from a file: the input is a key sample and an override
// sample (a big-endian 32-bit length, that many bytes of key sample, the
// rest the override sample), shown in a sprite world as a movie's samples
// are: the key sample's sprites built from their atoms and images, the
// override's properties applied, the frame composed. The image
// decompressors are the imaging tests' stand-ins and the block handles a
// table of the target's own; only the samples' bytes may be read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "default_colour_tables.h"
#include "imaging/codec_test_support.h"
#include "platform/byte_fields.h"
#include "sprite/sprite_media.h"
#include "sprite/table_block_calls.h"

namespace {

using namespace cincore;
namespace img = movielib::imaging;

// The stand-ins, with the library's default colour table for an indexed
// description that brings none (as the library's own translation does).
class SpriteCodecs final : public img::test_support::CodecServices {
 public:
  std::uint8_t* MakeColorTranslation(int depth, std::span<const std::uint8_t> table) override {
    if (table.size() > 10) return CodecServices::MakeColorTranslation(depth, table);
    const std::span<const std::uint8_t> stored = StoredColourTable(depth);
    if (stored.size() <= 10) return nullptr;
    std::vector<std::uint8_t> copy(stored.begin(), stored.end());
    copy[0] = copy[1] = 0;
    return CodecServices::MakeColorTranslation(depth, copy);
  }
};

SpriteCodecs& Codecs() {
  static SpriteCodecs services = [] {
    SpriteCodecs s;
    img::test_support::FakeCodec raw{1000, CIN_FOUR_CC('r', 'a', 'w', ' ')};
    raw.bandHeight = 120;
    img::test_support::FakeCodec blit{1001, CIN_FOUR_CC('b', 'l', 'i', 't')};
    blit.bandHeight = 120;
    s.codecs = {raw, blit};
    return s;
  }();
  return services;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScopedTableBlockCalls blocks;
  const img::ScopedImagingServices scope(Codecs());
  SpriteMediaWorld world;
  if (world.Make(160, 120) != 0) __builtin_trap();
  std::span<const std::uint8_t> key(data, size);
  std::span<const std::uint8_t> override;
  if (size >= 4) {
    const std::size_t length = platform::LoadBigEndianU32(data) % (size - 3);
    key = std::span<const std::uint8_t>(data + 4, length);
    override = std::span<const std::uint8_t>(data + 4 + length, size - 4 - length);
  }
  if (key.empty()) return 0;
  ShowSpriteSampleBytes(world, key, override);
  // The same key sample again with no override gives every property back.
  ShowSpriteSampleBytes(world, key, {});
  return 0;
}
