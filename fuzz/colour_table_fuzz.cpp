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

namespace {

using movielib::imaging::kColourLookupBytes;
using Lookup = std::array<std::uint8_t, kColourLookupBytes>;

void Build(Lookup& lookup, const std::vector<std::uint32_t>& colours) {
  movielib::imaging::BuildInverseColorTable(lookup, colours);
  movielib::imaging::BuildDitherPlanes(lookup, colours);
}

std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// The inverse table of a 6 x 6 x 6 colour cube, made once.
const Lookup& CubeLookup() {
  static const std::unique_ptr<Lookup> lookup = [] {
    std::vector<std::uint32_t> cube;
    for (std::uint32_t r = 0; r < 6; ++r)
      for (std::uint32_t g = 0; g < 6; ++g)
        for (std::uint32_t b = 0; b < 6; ++b) cube.push_back((r * 51) << 16 | (g * 51) << 8 | b * 51);
    auto made = std::make_unique<Lookup>();
    Build(*made, cube);
    return made;
  }();
  return *lookup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace movielib::imaging;
  // A copy of exactly the input's size.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const ColourTableView table(bytes);
  if (table.EntryCount() * ColourTableView::kEntryBytes + ColourTableView::kHeaderBytes > bytes.size() &&
      table.EntryCount() != 0) {
    __builtin_trap();
  }

  // The inverse table and its dither planes cost a fixed 16384 cells each,
  // whatever the table holds: ten times the rest of an input. They are built
  // from the input's colours for one input in 32, picked by a hash of
  // its bytes: inputs that reach new code there join the corpus, but what a
  // mutation makes of them is picked as rarely as any other input, so the
  // fuzzer stays above a thousand inputs a second. The others translate
  // through the cube's table.
  const Lookup* lookup = &CubeLookup();
  std::unique_ptr<Lookup> own;
  if (Fnv1a(data, size) % 32 == 0) {
    std::vector<std::uint32_t> colours;
    table.ForEachColour(256, [&](unsigned, const ColourTableEntry& e) {
      colours.push_back((std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue);
    });
    own = std::make_unique<Lookup>();
    Build(*own, colours);
    lookup = own.get();
  }

  for (int mode = 0; mode <= 17; ++mode) {
    for (int depth : {2, 4, 8, 34, 36, 40}) {
      Services().FreeMemory(
          BuildColorTranslation(static_cast<DisplayMode>(mode), table, depth, lookup->data(), nullptr));
    }
  }
  return 0;
}
