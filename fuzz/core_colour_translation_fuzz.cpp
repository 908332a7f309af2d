// A colour table from a movie, for any source depth and display mode: the
// core picks the table and the builder and never reads past the bytes it
// was given. The first byte picks the depth, the second the display mode;
// the same bytes also stand for a settings text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "colour_translation.h"
#include "library_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr int kDepths[] = {1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40};
  const int depth = kDepths[data[0] % std::size(kDepths)];
  const int mode = data[1] % 18;
  const std::span<const std::uint8_t> table(data + 2, size - 2);
  std::uint8_t* translation = cincore::MakeColorTranslation(depth, mode, table);
  cincore::DisposeColorTranslation(translation);

  const std::string_view text(reinterpret_cast<const char*>(data), size < 3 ? size : 3);
  if (cincore::RegionCodeOf(text) >= 22) std::abort();
  if (cincore::IgnoresDataReferences(text) && text.size() != 2) std::abort();
  return 0;
}
