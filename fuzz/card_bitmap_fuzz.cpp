// Card pictures in the card compression: a record is refused by its layout
// or expanded inside its block (ASan sees every byte outside), and the
// expansion leaves the header, apart from the compression bit, and the
// colour-table block as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/card_picture_expansion.h"

namespace {

constexpr std::size_t kMaxBlockBytes = std::size_t{512} << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<game::CardPictureLayout> layout = game::ReadCardPictureLayout({data, size});
  if (!layout) return 0;
  // Large working sizes are believed, but a fuzzer need not fill them: a
  // whole 608 x 392 card fits, and each input stays cheap.
  if (layout->BlockSize() > kMaxBlockBytes) return 0;
  std::vector<std::uint8_t> block(layout->BlockSize());
  std::memcpy(block.data(), data, size);
  const int result = game::ExpandCardPictureBlock(block, *layout);
  if (result != 0 && result != 1) __builtin_trap();
  if (!std::equal(data, data + 6, block.begin()) || block[7] != data[7]) __builtin_trap();
  if (block[6] != (data[6] & ~0x04)) __builtin_trap();
  if (!std::equal(data + 8, data + layout->OutputOffset(), block.begin() + 8)) __builtin_trap();
  return 0;
}
