// SFXE water records and ambient sprite sets. A first byte of 'S' makes
// the rest a sprite set: its kind, its count, then the random numbers the
// sprites draw (two bytes each, zeros once the input ends), stepped over
// the view's pixels. Anything else is an SFXE record: read and checked,
// then every frame drawn as a wave and as a ripple between bare pixels
// smaller than the view, so that runs reaching outside them show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ambient/everglades.h"
#include "water/sfxe_record.h"
#include "water/water_frames.h"
#include "platform/byte_fields.h"

namespace {

constexpr Rect kView{0, 0, 608, 392};

struct Plane {
  Plane(int width, int height) : width(width), height(height), pixels(static_cast<std::size_t>(width) * height) {}
  game::PortPixels View() {
    return game::PortPixels(reinterpret_cast<std::uint8_t*>(pixels.data()), width * 2, 16,
                            Rect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)});
  }
  int width;
  int height;
  std::vector<std::uint16_t> pixels;
};

void RunSprites(const std::uint8_t* data, std::size_t size) {
  const std::int16_t kind = size > 1 ? data[1] & 1 : 0;
  const std::int16_t count = size > 2 ? static_cast<std::int8_t>(data[2]) : 1;
  std::size_t at = 3;
  game::Everglades flies(kView, kind, count, [&]() -> std::uint32_t {
    if (at + 1 >= size) return 0;
    const std::uint32_t draw = platform::LoadBigEndianU16(data + at);
    at += 2;
    return draw;
  });
  Plane view(608, 392);
  for (std::size_t i = 0; i < view.pixels.size(); ++i) view.pixels[i] = static_cast<std::uint16_t>(i * 2654435761u);
  for (int step = 0; step < 64; ++step) flies.MoveAndDraw(view.View());
}

void RunWater(const std::uint8_t* data, std::size_t size) {
  const std::optional<game::SfxeRecord> record = game::SfxeRecord::Read(data, size, nullptr);
  if (!record.has_value()) return;
  Plane buffer(160, 120);
  Plane card(160, 120);
  const Rect bounds{0, 0, 160, 120};
  const std::uint16_t frames = record->FrameCount() < 32 ? record->FrameCount() : 32;
  for (std::uint16_t frame = 0; frame < frames; ++frame) {
    game::DrawWaveFrame(*record, frame, buffer.View(), card.View());
    game::DrawRippleFrame(*record, frame, Point{static_cast<std::int16_t>(frame * 7 % 200 - 20), 60}, bounds,
                          buffer.View(), card.View());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'S') {
    RunSprites(data, size);
  } else {
    RunWater(data, size);
  }
  return 0;
}
