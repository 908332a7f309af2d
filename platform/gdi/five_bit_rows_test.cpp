#include "gdi/five_bit_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/surface.h"
#include "gdi/xrgb.h"

namespace platform::gdi {
namespace {

// Every 16-bit value converts as the surface of its masks gives its colour,
// on the widest instructions the machine has and on the plain ones alike;
// runs of every length up to past a vector's width and the whole range
// from odd starts, so the vector loops' ends are crossed too.
TEST(FiveBitRows, EveryValueConvertsAsItsColourOnEveryInstructionSet) {
  struct Layout {
    const char* name;
    std::uint32_t red, green, blue;
    void (*convert)(const std::uint8_t*, int, std::uint32_t*, RowInstructions);
  };
  const Layout layouts[] = {{"5-6-5", 0xF800, 0x07E0, 0x001F, FiveSixFiveRow},
                            {"5-5-5", 0x7C00, 0x03E0, 0x001F, FiveFiveFiveRow}};
  constexpr int kValues = 1 << 16;
  std::vector<std::uint8_t> raw(kValues * 2);
  for (int value = 0; value < kValues; ++value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(&raw[static_cast<std::size_t>(value) * 2], &v, 2);
  }
  for (const Layout& layout : layouts) {
    Surface surface = MakeSurface(1, 1, 16, 4);
    SetRgbMasks(surface, layout.red, layout.green, layout.blue);
    for (const RowInstructions instructions : {RowInstructions::kWidest, RowInstructions::kPlain}) {
      struct Run {
        int start, count;
      };
      std::vector<Run> runs{{0, kValues}, {1, kValues - 1}, {7, kValues - 9}};
      for (int count = 0; count <= 40; ++count) runs.push_back(Run{3 + count * 997, count});
      for (const Run& run : runs) {
        SCOPED_TRACE(::testing::Message() << layout.name << (instructions == RowInstructions::kPlain ? " plain" : "")
                                          << ", " << run.count << " from " << run.start);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(run.count) + 1, 0xDEADBEEFu);
        layout.convert(raw.data() + static_cast<std::size_t>(run.start) * 2, run.count, out.data(), instructions);
        for (int i = 0; i < run.count; ++i) {
          const auto value = static_cast<std::uint32_t>(run.start + i);
          ASSERT_EQ(out[static_cast<std::size_t>(i)], ToXrgb(surface.RawToRgb(value))) << "value " << value;
        }
        EXPECT_EQ(out.back(), 0xDEADBEEFu) << "written past the run";
      }
    }
  }
}

}  // namespace
}  // namespace platform::gdi
