/*
 * Picks the colour table a translation is built from and hands it, with a checked display mode, to
 * the imaging builders. Depths 2, 4 and 8 read the id in the table's first two bytes and may swap
 * in a default table; grey depths always do; any other depth gets the display's shared lookup.
 * Disposal frees everything except that shared lookup. The window hook only passes palette changes
 * on.
 */
#include "colour_translation.h"

#include <memory>

#include "default_colour_tables.h"
#include "imaging/colour_maps.h"
#include "imaging/display_info.h"
#include "imaging/imaging_services.h"
#include "imaging/palette_tracking.h"
#include "memory_exports.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

using movielib::imaging::ColourTableView;
using movielib::imaging::DisplayMode;

// A fetched default table must be freed with FreeMemory, and must outlive the builder call,
// because `table` then points into it.
struct FreeBlock {
  void operator()(void* block) const { FreeMemory(block); }
};
using DefaultTable = std::unique_ptr<std::uint8_t, FreeBlock>;

std::uint8_t* SharedTranslation() {
  movielib::imaging::DisplayInfo* display = movielib::imaging::CurrentDisplay();
  return display != nullptr ? display->colourLookup.get() : nullptr;
}

// A table shorter than two bytes, an empty one included, answers -1, so its depth's default table
// is used.
std::int16_t TableId(std::span<const std::uint8_t> table) {
  if (table.size() < 2) return -1;
  return static_cast<std::int16_t>(platform::LoadBigEndianU16(table.data()));
}

}  // namespace

std::uint8_t* MakeColorTranslation(int depth, int displayMode, std::span<const std::uint8_t> table,
                                   std::uint8_t* refill) {
  DefaultTable fetched;
  auto useDefault = [&](int id) {
    fetched.reset(static_cast<std::uint8_t*>(GetDefaultColorTable(id)));
    table = fetched ? std::span<const std::uint8_t>(fetched.get(), DefaultColourTableBytes(id))
                    : std::span<const std::uint8_t>();
  };
  switch (depth) {
    case 2:
    case 4:
    case 8: {
      const std::int16_t id = TableId(table);
      // For example, depth 8 with id 4 builds from the default table of depth 4. An id of 0 or
      // below -1 keeps the caller's table.
      if (id >= 1) {
        useDefault(id);
      } else if (id == -1) {
        useDefault(depth);
      }
      break;
    }
    case 34:
    case 36:
    case 40:
      useDefault(depth);
      break;
    default:
      return SharedTranslation();
  }
  // `useDefault` leaves the span empty when no default exists for the id, so id 5 gives null.
  if (table.empty()) return nullptr;

  int mode = displayMode;
  if (mode == 0) {
    const movielib::imaging::DisplayInfo* display = movielib::imaging::CurrentDisplay();
    mode = display != nullptr ? movielib::imaging::ModeNumber(display->mode) : 0;
  }
  // With mode 0 and no current display, mode stays 0 and is refused here.
  if (mode < 1 || mode > 16 || mode == 10) return nullptr;
  return movielib::imaging::BuildColorTranslation(static_cast<DisplayMode>(mode), ColourTableView(table), depth,
                                                  SharedTranslation(), refill);
}

void DisposeColorTranslation(std::uint8_t* translation) {
  // Freed by the table that the builders allocated it from.
  if (translation != nullptr && translation != SharedTranslation())
    movielib::imaging::Services().FreeMemory(translation);
}

void VidWindowHook(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_PALETTECHANGED) movielib::imaging::NoteSystemPaletteChanged();
}

}  // namespace cincore
