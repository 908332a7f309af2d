// Colour tables from movie files, read by every translation builder of every
// display mode and image depth, and their colours made into an inverse
// colour table with its dither planes. Only the bytes given may be read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/colour_maps.h"
#include "imaging/imaging_services.h"
#include "imaging/inverse_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::imaging;
  // A copy of exactly the input's size.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const ColourTableView table(bytes);
  if (table.EntryCount() * ColourTableView::kEntryBytes + ColourTableView::kHeaderBytes > bytes.size() &&
      table.EntryCount() != 0) {
    __builtin_trap();
  }

  auto lookup = std::make_unique<std::array<std::uint8_t, kColourLookupBytes>>();
  std::vector<std::uint32_t> colours;
  table.ForEachColour(256, [&](unsigned, const ColourTableEntry& e) {
    colours.push_back((std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue);
  });
  BuildInverseColorTable(*lookup, colours);
  BuildDitherPlanes(*lookup, colours);

  for (int mode = 0; mode <= 17; ++mode) {
    for (int depth : {2, 4, 8, 34, 36, 40}) {
      Services().FreeMemory(
          BuildColorTranslation(static_cast<DisplayMode>(mode), table, depth, lookup->data(), nullptr));
    }
  }
  return 0;
}
